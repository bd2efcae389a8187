#include "zodiac/day_filter.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "zodiac/check.h"

namespace zodiac {

const std::int32_t kBoundSpanDays[kBoundSpans] = {
    1,    2,    3,    4,    5,    6,    8,    10,   12,   14,   16,   20,
    24,   28,   32,   40,   48,   56,   64,   80,   96,   112,  128,  160,
    192,  224,  256,  320,  384,  448,  512,  640,  768,  896,  1024, 1280,
    1536, 1792, 2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192, 10240,
};

Stretch widened_stretch(double lower_rad, double upper_rad, double tolerance) {
  Stretch s;
  if (lower_rad == upper_rad) {
    s.whole = true;
    return s;
  }
  double angle = 0, lower = lower_rad, upper = upper_rad;
  arc_contains(angle, lower, upper, tolerance);  // leaves the limits as it tests them
  s.lower = lower;
  s.upper = upper;
  s.empty = lower == upper;
  return s;
}

namespace {

// Rounding allowance on a distance in radians: the stretch is normalised with
// the single-precision turn, 1.7e-7 above the double one.
constexpr double kDistanceSlack = 1e-6;

// How far a body at `lon` (outside st) is from it: forward to the start of
// the stretch, and back to its end, radians less the rounding allowance.
void distances(const Stretch& st, double lon, double& ahead, double& behind) {
  ahead = st.lower - lon;
  if (ahead < 0) ahead += kav::kTwoPi;
  behind = lon - st.upper;
  if (behind < 0) behind += kav::kTwoPi;
  ahead -= kDistanceSlack;
  behind -= kDistanceSlack;
}


// Days after a day on which a body `ahead` radians before the start of its
// stretch and `behind` radians past its end certainly stays out. Spans add
// up: within a + b days a body moves forward at most F(a) + F(b), back at
// most R(a) + R(b); so the longest tabulated span over which the body moves
// less than both distances is taken, then the longest that fits in what is
// left, and so on. F and R grow with the span, so the spans that fit are a
// prefix of the table, found by halving, and shrink as the distances do.
std::int32_t days_out(const DayFilter& f, int s, double ahead, double behind) {
  const double* const F = f.forward_rad[s];
  const double* const R = f.backward_rad[s];
  std::int32_t k = 0;
  int n = kBoundSpans;  // spans [0, n) may fit
  for (;;) {
    int lo = 0, hi = n;  // the first span that does not fit lies in [lo, hi]
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (F[mid] < ahead && R[mid] < behind)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == 0) return k;
    const int i = lo - 1;
    k += kBoundSpanDays[i];
    ahead -= F[i];
    behind -= R[i];
    n = lo;
  }
}

// A body found outside its stretch at `lon` (radians), whose true place on
// `day` is within `error` of it: false when it may yet be inside (within the
// error, or within reach later in the day); else true, with the first day it
// may be inside recorded. Without error or reach the finding stands.
bool ruled_out(DayFilter& f, int s, double day, double lon, double error) {
  if (f.stretch[s].empty) {
    f.next_day[s] = HUGE_VAL;
    return true;
  }
  double ahead, behind;
  distances(f.stretch[s], lon, ahead, behind);
  ahead -= error;
  behind -= error;
  if ((error > 0 || f.reach_rad[s] > 0) && std::min(ahead, behind) <= f.reach_rad[s]) return false;
  f.next_day[s] = day + days_out(f, s, ahead, behind) + 1;
  return true;
}

// Is `lon` (radians, [0, 2 pi)) on the stretch as normalised?
bool on_stretch(const Stretch& st, double lon) {
  return st.lower <= st.upper ? lon >= st.lower && lon <= st.upper : lon >= st.lower || lon <= st.upper;
}


// The slots tested (whole circles never are), in the order in which they are
// best tested: every day tested pays for the first body, whatever the others
// do, so the cheapest goes first (of equals, the one that passes over most
// days); the others by days passed over per cost. Returns how many.
int order_slots(const DayFilter& f, const double (&cost)[kSlots], std::int32_t (&order)[kSlots]) {
  int n = 0;
  for (const std::int32_t slot : kav::kClassicComputeOrder)  // ties keep it
    if (!f.stretch[slot - 1].whole) order[n++] = slot;
  std::stable_sort(order, order + n, [&](std::int32_t a, std::int32_t b) {
    return f.passed[a - 1] / cost[a - 1] > f.passed[b - 1] / cost[b - 1];
  });
  std::int32_t* cheapest =
      std::min_element(order, order + n, [&](std::int32_t a, std::int32_t b) { return cost[a - 1] < cost[b - 1]; });
  std::rotate(order, cheapest, cheapest + (n > 0 ? 1 : 0));
  return n;
}

}  // namespace

void start_filter(DayFilter& f, const Prepared& p, double tolerance,
                  const MotionBound (&bounds)[kSlots], double margin,
                  const double (&cost)[kSlots], double first_day) {
  f.tolerance = tolerance;
  for (int s = 0; s < kSlots; ++s) {
    f.lower_rad[s] = p.lower_rad[s];
    f.upper_rad[s] = p.upper_rad[s];
    f.stretch[s] = widened_stretch(p.lower_rad[s], p.upper_rad[s], tolerance);
    f.next_day[s] = first_day;
    f.reach_rad[s] = 0;
    f.estimate_rad[s] = -1;
    for (int i = 0; i < kBoundSpans; ++i) {
      f.forward_rad[s][i] = bounds[s].forward[i] * margin * kav::kDegToRad;
      f.backward_rad[s][i] = bounds[s].backward[i] * margin * kav::kDegToRad;
    }
    const Stretch& st = f.stretch[s];
    if (st.whole) {
      f.passed[s] = 0;
    } else if (st.empty) {
      f.passed[s] = HUGE_VAL;
    } else {
      const double width = st.upper > st.lower ? st.upper - st.lower : kav::kTwoPi - (st.lower - st.upper);
      const double gap = std::max(0.0, kav::kTwoPi - width);
      const double half = 0.5 * gap;
      std::int32_t k = 0;
      for (int i = 0; i < kBoundSpans && f.forward_rad[s][i] < half && f.backward_rad[s][i] < half; ++i)
        k = kBoundSpanDays[i];
      f.passed[s] = gap / kav::kTwoPi * (k + 1);
    }
  }
  f.count = order_slots(f, cost, f.order);
  std::copy(f.order, f.order + kSlots, f.estimate_order);
}

void set_reach(DayFilter& f, const double (&reach_deg)[kSlots], double margin) {
  for (int s = 0; s < kSlots; ++s) f.reach_rad[s] = reach_deg[s] * margin * kav::kDegToRad;
}

void set_estimate_error(DayFilter& f, const double (&error_deg)[kSlots], double margin,
                        const double (&cost)[kSlots]) {
  for (int s = 0; s < kSlots; ++s)
    f.estimate_rad[s] = error_deg[s] >= 0 ? error_deg[s] * margin * kav::kDegToRad : -1;
  order_slots(f, cost, f.estimate_order);
}

void leave_out(DayFilter& f, std::int32_t slot) {
  // Both orders hold the same slots; its next day stays at the first day.
  const int n = f.count;
  auto drop = [&](std::int32_t* order) { return static_cast<int>(std::remove(order, order + n, slot) - order); };
  f.count = drop(f.order);
  drop(f.estimate_order);
}

double next_candidate(const DayFilter& f) { return *std::max_element(f.next_day, f.next_day + kSlots); }

bool body_may_fit(DayFilter& f, std::int32_t slot, double day, double lon_rad) {
  const int s = slot - 1;
  double a = lon_rad, lower = f.lower_rad[s], upper = f.upper_rad[s];
  if (arc_contains(a, lower, upper, f.tolerance) != 0) return true;
  return !ruled_out(f, s, day, lon_rad, 0.0);
}

bool estimate_may_fit(DayFilter& f, std::int32_t slot, double day, double est_rad) {
  const int s = slot - 1;
  const Stretch& st = f.stretch[s];
  const double error = f.estimate_rad[s];
  if (!(error >= 0) || std::isnan(est_rad) || st.whole) return true;
  if (!st.empty && on_stretch(st, est_rad)) return true;
  return !ruled_out(f, s, day, est_rad, error);
}

}  // namespace zodiac
