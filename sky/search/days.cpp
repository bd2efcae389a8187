#include "sky/search/days.h"

#include <limits>

namespace sky {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The first day from `day` on that every filter of the chain may pass.
double chain_next(const Chain& chain, double day) {
  double next = day;
  for (const DayFilter* f : chain.filters) next = std::max(next, f->next(day));
  return next;
}

bool chain_passes(Chain& chain, double day) {
  for (DayFilter* f : chain.filters)
    if (!f->may_pass(day)) return false;
  return true;
}

}  // namespace

void each_day(double first, double last, std::span<Chain> chains, int owners, double progress_days,
              const std::function<void(double day)>& progress,
              const std::function<void(double day, std::span<const char> passed)>& judge) {
  // Each chain's next day as last computed: it stays right until the day
  // passes it or the chain is tested (its filters' candidates move only
  // then), so the chains not due are not asked again.
  std::vector<double> at(chains.size(), -kNever);
  std::vector<char> passed(static_cast<std::size_t>(owners), 0);
  double next_progress = first;
  double day = first;
  while (day <= last) {
    double next = kNever;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (at[i] < day) at[i] = chain_next(chains[i], day);
      next = std::min(next, at[i]);
    }
    if (next > day) {
      day = next;
      continue;
    }
    if (day >= next_progress) {
      progress(day);
      next_progress = day + progress_days;
    }
    bool any = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (at[i] != day) continue;
      at[i] = -kNever;
      if (!chain_passes(chains[i], day)) continue;
      passed[chains[i].owner] = 1;
      any = true;
    }
    if (any) {
      judge(day, passed);
      for (const Chain& chain : chains) passed[chain.owner] = 0;
    }
    day += 1.0;
  }
}

}  // namespace sky
