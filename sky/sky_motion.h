// How far the bodies' sky longitudes can move, for the day filter of the
// real-sky search: a day can be skipped while a body is farther from its
// stretch than it can move in the days skipped.
//
// Measured by measure_sky_motion (sky/measure_sky_motion.cpp) with the
// Debian files swe-data (DE431, library 2.10.03):
//   - day to day, geocentric, apparent and geometric: every whole day (TT)
//     of the files' whole coverage, JD -3026604.0 to 7857139.0 (11 August -12999 to
//     4 September 16799);
//   - within one day (the span of the longitudes at 25 hourly instants from
//     one day's start to the next's), apparent geocentric and topocentric at
//     latitudes 0, 30 and 60: two sample spans of 20 years, from -3000 and
//     from 1980 (the Moon's parallax, up to about 1 degree, turns with the
//     Earth; its share of a day's motion does not depend on the epoch).
// The test SkyMotion measures again on sample spans.
#pragma once

#include <algorithm>
#include <array>

#include "sky/sky_ephemeris.h"
#include "zodiac/day_filter.h"

namespace sky {

// Degrees, Body order (sun, moon, saturn, jupiter, mars, venus, mercury).
// [0] apparent, [1] geometric, geocentric: largest change between
// consecutive whole days over the whole coverage.
inline constexpr std::array<std::array<double, kBodies>, 2> kMeasuredDailyChangeDeg = {{
    {1.02577607, 15.43586962, 0.13581690, 0.24669429, 0.79520338, 1.26758902, 2.24082621},
    {1.02577620, 15.43586956, 0.13551289, 0.24589850, 0.79520666, 1.26760093, 2.24081424},
}};
// Apparent geocentric: largest change between two instants of one day.
inline constexpr std::array<double, kBodies> kMeasuredWithinDayDeg = {
    1.02337765, 15.37645090, 0.12970837, 0.24216333, 0.79128483, 1.26222037, 2.20190079};
// Topocentric Moon, any of the latitudes: largest change within one day.
inline constexpr double kMeasuredTopoMoonWithinDayDeg = 15.63850318;

// Safety margin over the measurements.
inline constexpr double kMotionMargin = 1.05;

// Degrees that a body's longitude can move within any 24 hours, apparent or
// geometric, geocentric or topocentric: the largest measurement, with margin.
inline constexpr double max_motion_24h_deg(int body) {
  double m = std::max({kMeasuredDailyChangeDeg[0][body], kMeasuredDailyChangeDeg[1][body],
                       kMeasuredWithinDayDeg[body]});
  if (body == Moon) m = std::max(m, kMeasuredTopoMoonWithinDayDeg);
  return m * kMotionMargin;
}

// SlotIndex of each Body (the day filter works by slot).
inline constexpr std::array<int, kBodies> kSlotOfBody = {3, 7, 6, 5, 4, 2, 1};

// Bounds for the day filter of the search at one local time on consecutive
// dates: by slot, degrees, how far a body can move from that instant on one
// date to the same instant on any of the 1 .. kBoundSpanDays[i] dates after
// (the days are 24 h apart in UT; ΔT changes by under a second a day).
// Apparent or geometric, geocentric or topocentric. Here: k times the
// largest motion within 24 h (max_motion_24h_deg, margin included).
inline void fixed_instant_bounds(zodiac::MotionBound (&out)[zodiac::kSlots]) {
  for (int b = 0; b < kBodies; ++b) {
    zodiac::MotionBound& m = out[kSlotOfBody[b] - 1];
    for (int i = 0; i < zodiac::kBoundSpans; ++i)
      m.forward[i] = m.backward[i] = zodiac::kBoundSpanDays[i] * max_motion_24h_deg(b);
  }
}

// Bounds for the search over whole local days (--any-time): from the instant
// tested on one date to any instant of the 1 .. kBoundSpanDays[i] dates
// after, and (reach_deg) to any other instant of the same date; by slot,
// degrees, margin included.
inline void any_time_bounds(zodiac::MotionBound (&out)[zodiac::kSlots],
                            double (&reach_deg)[zodiac::kSlots]) {
  for (int b = 0; b < kBodies; ++b) {
    const int s = kSlotOfBody[b] - 1;
    for (int i = 0; i < zodiac::kBoundSpans; ++i)
      out[s].forward[i] = out[s].backward[i] = (zodiac::kBoundSpanDays[i] + 1) * max_motion_24h_deg(b);
    reach_deg[s] = max_motion_24h_deg(b);
  }
}

}  // namespace sky
