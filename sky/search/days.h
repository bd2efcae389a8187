// The day loop: a discrete search over whole days that knows nothing of
// what it searches for. It is given filters that pass over days on which
// what they watch certainly fails, grouped into chains (a chain passes a day
// when each of its filters may pass it), and a judge for the days some chain
// may pass.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace sky {

// A filter of the day loop. Days are day numbers (the dates' noons, JD), in
// steps of one. A filter watches a span of days; outside it every day
// passes, inside it the filter keeps the next day worth testing (so that the
// loop asks it without a call).
class DayFilter {
 public:
  virtual ~DayFilter() = default;
  // The first day from `day` on that it may pass (`day` itself when it may).
  double next(double day) const {
    if (!watches(day)) return day;
    return std::min(std::max(day, candidate_), last_ + 1.0);
  }
  // Tests `day`, on which next(day) == day: may what it watches hold there?
  // Afterwards next() tells the next day worth testing.
  virtual bool may_pass(double day) = 0;

 protected:
  bool watches(double day) const { return watching_ && day >= first_ && day <= last_; }
  void watch(double first, double last) {
    watching_ = true;
    first_ = first;
    last_ = last;
  }
  void set_candidate(double day) { candidate_ = day; }

 private:
  bool watching_ = false;
  double first_ = 0, last_ = 0;  // the days watched
  double candidate_ = 0;         // the next day worth testing among them
};

// Filters that all must pass a day; one chain of no filters passes every day.
struct Chain {
  int owner = 0;  // whose day it is when the chain passes: the caller's index (a variant)
  std::vector<DayFilter*> filters;
};

// Every day from first to last that some chain may pass, in order: tested,
// then judged by judge(day, passed), passed[owner] being 1 for the owners
// of which some chain passed the day (owners: the size of passed, indices 0
// .. owners - 1). progress(day) now and then: on the first day tested, then
// on the first tested at least progress_days after the last report. No
// allocation per day.
void each_day(double first, double last, std::span<Chain> chains, int owners, double progress_days,
              const std::function<void(double day)>& progress,
              const std::function<void(double day, std::span<const char> passed)>& judge);

}  // namespace sky
