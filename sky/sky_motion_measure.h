// Measuring how far the bodies' sky longitudes move, for the day filter's
// bounds (sky/sky_motion.h): the tool that measured them and the test that
// measures them again use these same routines.
#pragma once

#include <array>

#include "sky/sky_ephemeris.h"

namespace sky {

// Largest |change| of each body's longitude (degrees, the shorter way round)
// between consecutive whole days first_tt, first_tt + 1, ... <= last_tt (JD,
// TT), with the request's observer. Body order; maxima only grow (pass zeros
// to start).
void measure_daily_change(const PositionRequest& request, double first_tt, double last_tt,
                          std::array<double, kBodies>& max_change);

// Largest |change| between any two instants of one day: for every day from
// first_tt (JD, TT) to last_tt, the longitudes at steps_per_day + 1 evenly
// spaced instants from the day's start to its end; the span of each body's
// longitudes within the day (largest minus smallest, unwrapped from the
// first). Body order; maxima only grow.
void measure_within_day(const PositionRequest& request, double first_tt, double last_tt,
                        int steps_per_day, std::array<double, kBodies>& max_change);

}  // namespace sky
