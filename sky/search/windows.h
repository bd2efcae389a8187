// Whole-day windows for the search over the local civil day (any time of
// the day): when, within a day, do all of a variant's conditions hold?
#pragma once

#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/zodiacs.h"
#include "sky/search/condition.h"

namespace sky {

// The first stretch of whole minutes of a day during which every condition holds.
// first_ut, last_ut: JD (UT) of its first and last minute; equal for a
// window of one minute.
struct Window {
  bool found = false;
  double first_ut = 0, last_ut = 0;
};

// The first window of the day: the minutes day_start_ut + k / 1440 (JD, UT;
// k = 0 .. the day's length in minutes, so 00:00 and 24:00 local both
// count) at which each condition holds with tolerance_rad (radians)
// (Condition::holds_at), the test of the search at one instant: a date that
// fits at a minute of its day has a window, and one that fits at its tested
// instant has the window that holds it, unless an earlier one came first.
// Positions from sky_positions with the request (J2000 frame), at TT = UT +
// Delta T. At most kMaxConditions conditions.
//
// Each condition's angle moves continuously and no faster than its
// rate_rad_per_minute: a span of the day whose two ends leave an angle no
// room to reach its arc's limits is decided whole; a span that may hold a
// crossing is split where the motion, taken as uniform, crosses the limit
// (the first such limit), or in the middle after a few splits, down to
// adjacent minutes. The ends of the day decide most dates (2 positions); a
// crossing costs about 3 to 6 more (the topocentric Moon's motion is less
// uniform). A condition with an empty widened arc never holds; with every
// arc widened to the whole circle the whole day fits, and no position is
// computed. evaluations (may be null) gets the positions computed added.
Window fitting_window(const Conditions& conditions, double tolerance_rad, const PositionRequest& request,
                      const DeltaT& delta_t, double day_start_ut, double day_end_ut,
                      long* evaluations = nullptr);

// Every window of the day, in order: the same scan over the whole day, with
// the positions in a zodiac's frame (zodiac_positions with a request from
// zodiac_request; the fixed frames are J2000's); the conditions' arcs in that
// frame. At most kMax are kept; `count` counts them all.
//
// best_ut: for each window, the minute at which the least widening of the
// arcs lets every condition hold (the needed tolerance, with the arcs
// unwidened), found from the positions the scan computed, each angle taken
// as moving uniformly between the two nearest the window's ends: an angle's
// needed tolerance is then a V in time and their largest is convex, so the
// least is found to the minute without another position. (Arcs widened to
// the whole circle do not count; with every one whole, the window's first
// minute.)
struct Windows {
  static constexpr int kMax = 8;
  int count = 0;
  double first_ut[kMax] = {}, last_ut[kMax] = {}, best_ut[kMax] = {};
};
Windows fitting_windows(const Conditions& conditions, double tolerance_rad, const Zodiac& zodiac,
                        const PositionRequest& request, const DeltaT& delta_t, double day_start_ut,
                        double day_end_ut, long* evaluations = nullptr);

}  // namespace sky
