// Measuring how far the bodies' sky longitudes move, for the day filter's
// bounds (sky/ephemeris/motion.h, generate/tables/sky_motion.inc) and the whole-day windows
// (sky/search/windows.h): the tool that measured them and the test that measures
// them again use these same routines.
#pragma once

#include <array>

#include "sky/ephemeris/ephemeris.h"
#include "zodiac/day_filter.h"

namespace sky {

// The day filter's tables: zodiac::measure_motion over the longitudes at the
// whole days first_tt, first_tt + 1, ... <= last_tt (JD, TT), by slot
// (SlotIndex - 1), degrees. Works in blocks of 2^20 days that overlap by the
// longest span (zodiac::kBoundSpanDays), which gives the same tables as one
// pass over all days in about 60 MB. progress (may be null) gets the share
// done. Bounds only grow.
void measure_motion_bounds(const PositionRequest& request, double first_tt, double last_tt,
                           zodiac::MotionBound (&bound)[kav::kSlots],
                           void (*progress)(double share) = nullptr);

// Largest forward and backward change between consecutive instants
// first_tt, first_tt + step_days, ... <= last_tt (degrees, Body order;
// backward as a positive number, 0 for a body that never moved back).
// Maxima only grow.
void measure_steps(const PositionRequest& request, double first_tt, double last_tt,
                   double step_days, std::array<double, kav::kBodies>& max_forward,
                   std::array<double, kav::kBodies>& max_backward);

// Largest |topocentric - geocentric| longitude (degrees, Body order) at the
// instants first_tt, first_tt + step_days, ... <= last_tt. The two requests
// must differ only in the topocentric flag. Maxima only grow.
void measure_parallax(const PositionRequest& geocentric, const PositionRequest& topocentric,
                      double first_tt, double last_tt, double step_days,
                      std::array<double, kav::kBodies>& max_difference);

// Largest distance (degrees, by slot) between the classic theory's quick
// estimate (ephemeris::estimated_longitude at the instant taken as its day,
// TT; the lunar series loaded) and the sky longitude by each of the
// requests, at the instants first_tt, first_tt + step_days, ... <= last_tt
// (JD, TT). Maxima only grow.
void measure_estimate_error(const PositionRequest* requests, int n_requests, double first_tt, double last_tt,
                            double step_days, double (&max_error)[kav::kSlots]);

}  // namespace sky
