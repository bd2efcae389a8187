// Module day_filter: which days can a horoscope fit at all? Both searches
// (kavex's classic theory and kav_sky's sky ephemeris) pass over the days on
// which some body is certainly outside its widened stretch, and examine only
// the others. The filter knows nothing of the ephemeris: the caller gives
// the longitudes and the bounds on how fast its bodies move.
//
// A body outside its widened stretch on day D stays outside on the days
// D + 1 .. D + k when within k days it can neither move forward as far as
// the stretch's start (distance a) nor back as far as its end (distance b):
// the bounds F(k) and R(k), the largest forward and backward displacement of
// the body within any k consecutive days of the span measured, say so when
// F(k) < a and R(k) < b. The Sun and the Moon never move back (R = 0), the
// planets only a few degrees in a retrograde loop: a body just past its
// stretch must go round the circle. The day D + k + 1, for the largest
// tabulated k with both, is the first on which it may be inside.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zodiac/slots.h"
#include "zodiac/verdict.h"

namespace zodiac {

// Spans of days over which motion is bounded: increasing, the first 1.
inline constexpr int kBoundSpans = 48;
extern const std::int32_t kBoundSpanDays[kBoundSpans];

// A body's motion, degrees, longitudes followed across the turn: forward[i]
// is the largest forward displacement from a day t to any day t + 1 ..
// t + kBoundSpanDays[i], backward[i] the largest backward one (0 for a body
// that never moves back); both non-decreasing in i.
struct MotionBound {
  double forward[kBoundSpans];
  double backward[kBoundSpans];
};

// A stretch as arc_contains tests it: widened by the tolerance and
// normalised (radians, [0, 2 pi_single)), or the whole circle, or nothing
// (limits that meet after widening).
struct Stretch {
  bool whole = false;
  bool empty = false;
  double lower = 0, upper = 0;
};
// lower_rad, upper_rad: limits from longitude_of_cs; tolerance: radians.
Stretch widened_stretch(double lower_rad, double upper_rad, double tolerance);

// Working state of the filter over a run. Slots are SlotIndex - 1.
struct DayFilter {
  Stretch stretch[kSlots];
  double lower_rad[kSlots], upper_rad[kSlots];  // as prepared, for arc_contains
  double tolerance = 0;                         // radians
  double forward_rad[kSlots][kBoundSpans];      // F(k) with the margin, radians
  double backward_rad[kSlots][kBoundSpans];     // R(k) with the margin, radians
  double reach_rad[kSlots];                     // see set_reach; 0 at start
  double estimate_rad[kSlots];                  // see set_estimate_error; -1 (none) at start
  double next_day[kSlots];                      // first day each may be inside
  double passed[kSlots];                        // days passed over, on average, when tested
  std::int32_t order[kSlots];                   // slots tested, most telling first
  std::int32_t estimate_order[kSlots];          // the same slots, by their estimates' cost
  int count = 0;                                // how many (whole-circle bodies are never tested)
};

// Starts the filter on the prepared horoscope.
// bounds:  by slot, each body's measured motion (degrees).
// margin:  factor >= 1 on the bounds (room for what the measurement missed).
// cost:    by slot, the relative cost of a body's longitude (the Sun, or the
//          first planet, also pays for the Earth: give it in its figure).
// The cheapest body is tested first (every day tested pays for it), the
// others in the order of most days passed over per cost: the share of the
// circle outside the widened stretch times the days a body in the middle of
// that gap stays out, over the cost.
void start_filter(DayFilter& f, const Prepared& p, double tolerance,
                  const MotionBound (&bounds)[kSlots], double margin,
                  const double (&cost)[kSlots], double first_day);

// For a search over whole days rather than instants (kav_sky --any-time):
// reach_deg[s] is how far body s can move from the instant tested to any
// other instant of the same day (degrees, by slot, before the margin); a body
// within that distance of its stretch may be inside that day. The bounds
// given to start_filter must then bound the motion from the instant tested
// on a day to any instant of the days after it.
void set_reach(DayFilter& f, const double (&reach_deg)[kSlots], double margin);

// For a caller that has a cheap estimate of a body's longitude beside the
// exact one: error_deg[s] is how far the estimate of body s can be from its
// exact longitude on any day the filter is used on (degrees, by slot, before
// the margin; negative: body s has no estimate). A body whose estimate lies
// further than that outside its widened stretch is certainly outside, and
// the days it stays out are counted from the distances less the error. cost:
// by slot, the relative cost of an estimate; the estimates are tried in the
// order start_filter gives the exact longitudes, by these costs.
void set_estimate_error(DayFilter& f, const double (&error_deg)[kSlots], double margin,
                        const double (&cost)[kSlots]);

// Leaves a body out of the tests (slot: SlotIndex): it no longer rules any
// day out, as when its bounds do not hold; the day's examination decides.
void leave_out(DayFilter& f, std::int32_t slot);

// The first day, from the last one tested on, on which every body may fit.
double next_candidate(const DayFilter& f);

// Tests one body on `day` at `lon_rad` (radians, [0, 2 pi)); when outside,
// records the first day it may be inside again and returns false.
bool body_may_fit(DayFilter& f, std::int32_t slot, double day, double lon_rad);

// Tests one body on `day` by its estimate `est_rad` (radians, [0, 2 pi); NaN:
// none): false, with the first day it may be inside recorded, when the body
// is certainly outside; true when it may be inside (or has no estimate).
bool estimate_may_fit(DayFilter& f, std::int32_t slot, double day, double est_rad);

// May every body fit on `day`? Tests the bodies in the filter's order and
// stops at the first one outside. longitude(slot) gives a body's longitude on
// the day, radians, [0, 2 pi); it is asked only for the bodies tested.
template <class Longitude>
bool may_fit(DayFilter& f, double day, Longitude&& longitude) {
  for (int i = 0; i < f.count; ++i) {
    const std::int32_t slot = f.order[i];
    if (!body_may_fit(f, slot, day, longitude(slot))) return false;
  }
  return true;
}

// May every body fit on `day` by the bodies' estimates (estimate(slot),
// radians, asked only for bodies that have one)? For a caller whose own
// examination of a day costs little more than the exact longitudes would.
template <class Estimate>
bool estimates_may_fit(DayFilter& f, double day, Estimate&& estimate) {
  for (int i = 0; i < f.count; ++i) {
    const std::int32_t slot = f.estimate_order[i];
    if (f.estimate_rad[slot - 1] >= 0 && !estimate_may_fit(f, slot, day, estimate(slot))) return false;
  }
  return true;
}

// The same, first by the estimates, then by the exact longitudes: a day on
// which some estimate already says "outside" costs no exact longitude.
template <class Estimate, class Longitude>
bool may_fit(DayFilter& f, double day, Estimate&& estimate, Longitude&& longitude) {
  return estimates_may_fit(f, day, estimate) && may_fit(f, day, longitude);
}

}  // namespace zodiac
