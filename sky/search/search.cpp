#include "sky/search/search.h"

#include <optional>
#include <vector>

#include "sky/search/days.h"
#include "sky/search/filters.h"
#include "sky/search/judge.h"

namespace sky {

void search(const Context& c, Sink& sink, bool every_day) {
  const double first_day = c.first_jd0 + 0.5, last_day = c.last_jd0 + 0.5;
  const double span = last_day - first_day + 1.0;
  const int n = static_cast<int>(c.variants.size());
  // Each variant's chains: one a theory, of the filters of its conditions;
  // for every day, one chain of no filter a variant.
  std::optional<StretchFilters> stretches;
  if (!every_day) stretches.emplace(c, first_day, last_day);
  std::vector<Chain> chains;
  for (int v = 0; v < n; ++v) {
    if (every_day) {
      chains.push_back({v, {}});
      continue;
    }
    if (c.sky) chains.push_back({v, {stretches->sky(v)}});
    if (c.classic) chains.push_back({v, {stretches->classic(v)}});
  }
  constexpr double kProgressEvery = 20000.0;  // days between progress reports
  auto progress = [&](double day) { sink.progress((day - first_day) / span, day - first_day); };
  DateJudge judge(c);
  DateRecord r;
  each_day(first_day, last_day, chains, n, kProgressEvery, progress, [&](double day, std::span<const char> passed) {
    judge.begin(day - 0.5);
    for (int v = 0; v < n; ++v)
      if (passed[v] && judge.judge(v, r)) sink.date(r);
  });
  sink.progress(1.0, span);
}

}  // namespace sky
