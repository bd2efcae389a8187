#include "sky/search/candidates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "calendar/date.h"
#include "io/stop.h"

namespace sky {
namespace {

// A ranking key of a value as written with `decimals`: missing (NaN) last.
// No comparison ever sees a NaN (the programs trap invalid operations).
std::int64_t key(double v, double scale) {
  if (std::isnan(v)) return std::numeric_limits<std::int64_t>::max();
  return std::llround(v * scale);
}

bool ranks_before(const Candidate& a, const Candidate& b) {
  const std::int64_t na = key(a.best.needed_deg, 1000), nb = key(b.best.needed_deg, 1000);
  if (na != nb) return na < nb;
  const std::int64_t da = key(a.best.avg_distance, 100), db = key(b.best.avg_distance, 100);
  if (da != db) return da < db;
  const auto first = [](const Candidate& c) { return std::tie(c.first_year, c.first_month, c.first_day); };
  if (first(a) != first(b)) return first(a) < first(b);
  return a.variant < b.variant;
}

}  // namespace

CandidateGrouper::CandidateGrouper(int variants)
    : open_(static_cast<std::size_t>(std::max(variants, 1)), -1),
      open_day_(static_cast<std::size_t>(std::max(variants, 1)), 0.0) {}

int CandidateGrouper::add(const DateFit& d) {
  if (d.variant < 0 || d.variant >= static_cast<int>(open_.size()))
    io::fail_line("candidates: variant " + std::to_string(d.variant) + " of " + std::to_string(open_.size()) +
                  " (a program fault)");
  const double day = calendar::calendar_to_jd(d.year, d.month, d.day);
  int& id = open_[d.variant];
  if (id >= 0 && !(day > open_day_[d.variant]))
    io::fail_line("candidates: dates out of order (a program fault)");
  if (id >= 0 && day == open_day_[d.variant] + 1.0) {
    Candidate& c = runs_[id];
    c.last_year = d.year;
    c.last_month = d.month;
    c.last_day = d.day;
    ++c.days;
    // The least needed tolerance; the earliest of equals (NaN never wins).
    if (!std::isnan(d.needed_deg) && (std::isnan(c.best.needed_deg) || d.needed_deg < c.best.needed_deg))
      c.best = d;
  } else {
    id = static_cast<int>(runs_.size());
    Candidate c;
    c.variant = d.variant;
    c.first_year = c.last_year = d.year;
    c.first_month = c.last_month = d.month;
    c.first_day = c.last_day = d.day;
    c.days = 1;
    c.best = d;
    runs_.push_back(c);
  }
  open_day_[d.variant] = day;
  Candidate& c = runs_[id];
  c.sky = d.sky >= 0;
  c.classic = d.classic >= 0;
  c.sky_days += d.sky == 1;
  c.classic_days += d.classic == 1;
  return id;
}

const std::vector<Candidate>& CandidateGrouper::finish() {
  std::fill(open_.begin(), open_.end(), -1);
  std::vector<int> order(runs_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ranks_before(runs_[a], runs_[b]); });
  std::vector<Candidate> ranked;
  ranked.reserve(runs_.size());
  ranks_.assign(runs_.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) {
    ranked.push_back(runs_[order[r]]);
    ranked.back().rank = static_cast<int>(r + 1);
    ranks_[order[r]] = static_cast<int>(r + 1);
  }
  runs_ = std::move(ranked);
  return runs_;
}

DateFit date_fit(const DateRecord& r) {
  DateFit fit;
  fit.year = r.year;
  fit.month = r.month;
  fit.day = r.day;
  fit.jd_ut = r.best_jd_ut;
  fit.variant = r.variant;
  fit.needed_deg = r.needed_deg;
  fit.avg_distance = r.avg_distance;
  fit.sky = r.sky;
  fit.classic = r.classic;
  return fit;
}

}  // namespace sky
