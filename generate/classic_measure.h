// Measuring the classic theory's motion bounds and the errors of its quick
// estimates (classic/filter.h), for the maker of their table and the test
// that measures them again.
#pragma once

#include "common/bodies.h"
#include "zodiac/day_filter.h"

namespace generate {

// Over the whole days first_day .. last_day: raises bound (by slot, degrees)
// to the largest displacements of ephemeris::geocentric_longitude within
// 1 .. kBoundSpanDays[i] days, and estimate_error (by slot, degrees) to the
// largest distance of ephemeris::estimated_longitude from it (-1 for a body
// without an estimate). The lunar series must be loaded. About 60 MB for the
// 50-century span.
void measure_classic_motion(double first_day, double last_day, zodiac::MotionBound (&bound)[kav::kSlots],
                            double (&estimate_error)[kav::kSlots]);

}  // namespace generate
