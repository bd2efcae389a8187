// The day filter of the classic theory (zodiac/day_filter.h) with the
// theory's measured motion bounds and quick estimates: kavex's search and
// kav_sky's classic side both start it here.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/bodies.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "zodiac/day_filter.h"
#include "zodiac/verdict.h"

namespace classic {

// The tables below hold for the whole days of the 50-century span.
inline constexpr double kFirstDay = kav::kFirstDay50;
inline constexpr double kLastDay = kav::kJ2000;

// kMotion: how far each body's classic geocentric longitude can move within
// 1 .. kBoundSpanDays[i] days, by slot, degrees. kEstimateError: how far
// ephemeris::estimated_longitude can be from geocentric_longitude, degrees,
// by slot. kSeries: the fingerprint (ephemeris::lunar_series_fingerprint) of
// the lunar series the Moon's rows were measured with. Measured over every
// whole day kFirstDay .. kLastDay; the test MotionBounds measures them again.
#include "generate/tables/classic_motion.inc"

// Factor on the measured bounds and errors. The tables hold the largest
// values over every whole day of the span, and the filter is used on whole
// days of the span only, so nothing is missed: the factor only covers the
// rounding of the measured differences (longitudes followed across the turn
// add up to 2.4e7 degrees for the Moon: parts in 1e10), a million times over.
inline constexpr double kRoundingFactor = 1.001;

// Relative cost of each body's longitude (by slot) in the filter's order,
// measured with valgrind --tool=callgrind on the day loop: the Sun costs the
// Earth's position (about 4,900 instructions), a planet its own and the
// Earth's, the Moon's series about 23,400 (4.8 Earths). With the Sun first
// (the cheapest), a full 25-century search of twelve random horoscopes costs
// 0.5 to 0.75 of what it costs with the slow planets first.
inline constexpr double kCost[kav::kSlots] = {2, 2, 1, 2, 2, 2, 4.8};

// Relative cost of each body's estimate (by slot), measured likewise: the
// Sun's (the Earth's estimate, about 400 instructions, with its test, about
// 100) is 1; a planet's adds its own estimate and a direction to the Earth's,
// which the Sun's has left (1.2); the Moon's thirteen terms cost 2.2.
inline constexpr double kEstimateCost[kav::kSlots] = {1.2, 1.2, 1, 1.2, 1.2, 1.2, 2.2};

// Do the tables hold on `day`: a whole day of kFirstDay .. kLastDay?
inline bool holds(double day) { return day == std::floor(day) && day >= kFirstDay && day <= kLastDay; }

// Do the Moon's rows hold for the lunar series now loaded? With another
// series the filter leaves the Moon out (the other bodies do not depend on
// the series).
bool lunar_tables_apply();

// Starts f on the prepared horoscope for a search of the whole days from
// first_day on (holds(first_day); the caller stops at kLastDay at the
// latest): the bounds, the estimates' errors and costs, and the Moon left out
// with a lunar series other than the tables'. tolerance: radians.
// drift_deg_per_day: for stretches that move against the J2000 ecliptic at
// up to that rate (a zodiac of date), added to the motion bounds.
void start(zodiac::DayFilter& f, const zodiac::Prepared& p, double tolerance, double first_day,
           double drift_deg_per_day = 0);

// May every body fit on g's day (a day the filter was started for)? First by
// the estimates, then by the exact longitudes, which g keeps for the day's
// examination.
inline bool may_fit(zodiac::DayFilter& f, ephemeris::GeocentricDay& g) {
  return zodiac::may_fit(
      f, g.day, [&](std::int32_t slot) { return ephemeris::estimated_longitude(g, slot); },
      [&](std::int32_t slot) { return ephemeris::geocentric_longitude(g, slot).rad; });
}

}  // namespace classic
