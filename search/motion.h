// How far each body's classic geocentric longitude can move within k days,
// for the day filter of kavex (zodiac/day_filter.h).
#pragma once

#include <cstdint>

#include "search/span.h"
#include "zodiac/day_filter.h"
#include "zodiac/slots.h"

namespace search {

// Measured over every whole day from 625500 to 2451545 (the 50-century
// span), by slot; degrees. Made by tools/measure_classic_motion; the test
// MotionBounds measures them again. They hold for whole days of that span
// only.
extern const zodiac::MotionBound kClassicMotion[kav::kSlots];
inline constexpr double kClassicMotionFirstDay = kSpan50.first_day;
inline constexpr double kClassicMotionLastDay = kSpan50.last_day;

// Factor on the bounds in the filter. The table holds the largest motion
// over every whole day of the span, and the filter is used on whole days of
// the span only, so nothing is missed: the factor only covers the rounding
// of the measured differences (longitudes followed across the turn add up to
// 2.4e7 degrees for the Moon: parts in 1e10), a million times over.
inline constexpr double kMotionMargin = 1.001;

// Relative cost of each body's longitude (by slot) in the filter's order,
// measured with valgrind --tool=callgrind on the day loop: the Sun costs the
// Earth's position (about 4,900 instructions), a planet its own and the
// Earth's, the Moon's series about 23,400 (4.8 Earths). With the Sun first
// (the cheapest), a full 25-century search of twelve random horoscopes costs
// 0.5 to 0.75 of what it costs with the slow planets first.
extern const double kClassicCost[kav::kSlots];

// How far ephemeris::estimated_longitude can be from geocentric_longitude,
// degrees, by slot (-1 would be a body without one); measured over the
// same days as kClassicMotion by tools/measure_classic_motion, and again by
// the test MotionBounds.
extern const double kClassicEstimateError[kav::kSlots];

// Relative cost of each body's estimate (by slot), measured likewise: the
// Sun's (the Earth's estimate, about 400 instructions, with its test, about
// 100) is 1; a planet's adds its own estimate and a direction to the Earth's,
// which the Sun's has left (1.2); the Moon's thirteen terms cost 2.2.
extern const double kClassicEstimateCost[kav::kSlots];

// The lunar series the Moon's rows of these tables were measured with (its
// fingerprint, ephemeris::lunar_series_fingerprint).
extern const std::uint64_t kClassicSeries;

// Do the Moon's rows hold for the lunar series now loaded? With another
// series the filter leaves the Moon out (the other bodies do not depend on
// the series).
bool lunar_tables_apply();

// Measures the classic motion, and the largest error of the estimates, over
// the whole days first_day .. last_day (the lunar series must be loaded).
// Allocates; for the tool and the test.
void measure_classic_motion(double first_day, double last_day,
                            zodiac::MotionBound (&bound)[kav::kSlots],
                            double (&estimate_error)[kav::kSlots]);

}  // namespace search
