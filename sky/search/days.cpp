#include "sky/search/days.h"

#include <algorithm>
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

void each_day(double first, double last, std::span<Chain> chains, int owners,
              const std::function<void(double day)>& progress,
              const std::function<void(double day, std::span<const char> passed)>& judge) {
  std::vector<char> due(chains.size()), passed(static_cast<std::size_t>(owners));
  double day = first;
  while (day <= last) {
    double next = kNever;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      const double n = chain_next(chains[i], day);
      due[i] = n == day;
      next = std::min(next, n);
    }
    if (next > day) {
      day = next;
      continue;
    }
    progress(day);
    std::fill(passed.begin(), passed.end(), 0);
    bool any = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (!due[i] || !chain_passes(chains[i], day)) continue;
      passed[chains[i].owner] = 1;
      any = true;
    }
    if (any) judge(day, passed);
    day += 1.0;
  }
}

}  // namespace sky
