// How far the bodies' sky longitudes can move, for the day filter of the
// real-sky search (a day can be skipped while a body is farther from its
// stretch than it can move in the days skipped) and for the whole-day
// windows of --any-time (sky/search/windows.h).
//
// The tables (generate/tables/sky_motion.inc) were measured by
// generate/sky/measure_sky_motion with the Debian files swe-data (DE431): every
// whole day at 0h TT over the files' whole coverage (about -13000 to
// +16800), geocentric, apparent and geometric, the larger of each entry; the
// parallax and the motion within minutes on sample spans. The test SkyMotion
// measures again on sample spans at several epochs.
//
// The search tests one instant a date, at a local time: consecutive tested
// instants lie one day apart in UT, and in TT apart by one day plus the
// change of Delta T, under 0.3 s a day even at -13000 (a relative 4e-6), and
// off the 0h TT grid of the measurement by a fixed share of the day. Over
// eleven million days every phase of the motions is met many times over; the
// factor kOffGridFactor covers both.
#pragma once

#include <algorithm>
#include <array>

#include "sky/ephemeris/ephemeris.h"
#include "zodiac/day_filter.h"

namespace sky {

// kSkyMotion (by slot), kParallaxDeg, kForwardPerMinuteDeg,
// kBackwardPerMinuteDeg (Body order), degrees.
#include "generate/tables/sky_motion.inc"

// Factor on the motions measured day by day for the instants the
// measurement did not see (off its 0h TT grid, one day plus the change of
// Delta T apart, at a height), included in the bounds below: the program
// gives 1 as the margin to start_filter and set_reach. At other hours the
// largest motions differ in the sixth digit (the test SkyMotion measures them
// at other hours and from places); a place 9 km up sees 0.14 % more parallax.
inline constexpr double kOffGridFactor = 1.01;

// Factor on the rates a minute, which were measured on sample spans only
// (two years at two epochs), for the epochs between.
inline constexpr double kRateFactor = 1.05;

// The Sun and the Moon never move back, seen from the centre or from a place
// on the Earth: their slowest motions (about 0.95 and 11.7 degrees a day)
// exceed what the turning parallax can take away (its size times the
// Earth's turn, 2 pi a day: 0.016 and 6.5 degrees a day).
inline constexpr bool never_moves_back(int body) { return body == kav::Sun || body == kav::Moon; }
static_assert(kSkyMotion[kav::kSlotOfBody[kav::Sun] - 1].backward[zodiac::kBoundSpans - 1] == 0 &&
              kSkyMotion[kav::kSlotOfBody[kav::Moon] - 1].backward[zodiac::kBoundSpans - 1] == 0 &&
              kBackwardPerMinuteDeg[kav::Sun] == 0 && kBackwardPerMinuteDeg[kav::Moon] == 0);

// Topocentric allowance on a displacement between two instants (degrees):
// each end may be off the geocentric longitude by the parallax, in either
// direction, so the displacement by twice the largest parallax. Measured at
// sea level; a place 9 km up sees 0.14 % more, inside the margin.
inline constexpr double parallax_allowance_deg(int body, bool topocentric) {
  return topocentric ? 2.0 * kParallaxDeg[body] : 0.0;
}

// Bounds for the day filter of the search at one local time on consecutive
// dates: by slot, degrees, margin included, how far a body can move from
// that instant on one date to the same instant on any of the 1 ..
// kBoundSpanDays[i] dates after. Apparent or geometric; topocentric adds the
// parallax allowance (the default covers every observer; geocentric
// searches may pass false for tighter bounds).
inline void fixed_instant_bounds(zodiac::MotionBound (&out)[kav::kSlots], bool topocentric = true) {
  for (int b = 0; b < kav::kBodies; ++b) {
    const int s = kav::kSlotOfBody[b] - 1;
    const double p = parallax_allowance_deg(b, topocentric);
    for (int i = 0; i < zodiac::kBoundSpans; ++i) {
      out[s].forward[i] = (kSkyMotion[s].forward[i] + p) * kOffGridFactor;
      out[s].backward[i] = never_moves_back(b) ? 0.0 : (kSkyMotion[s].backward[i] + p) * kOffGridFactor;
    }
  }
}

// Bounds for the search over whole local days (--any-time): from the instant
// tested on one date to any instant of the 1 .. kBoundSpanDays[i] dates
// after, and (reach_deg) to any other instant of the same date; by slot,
// degrees, margin included.
//
// From an instant t to an instant t' of a date k or fewer dates later, t' - t
// is under k + 1 days: n whole days (0 <= n <= k) and a part of a day. The
// forward displacement is at most F(n) <= F(k) of the table plus the forward
// motion within a part of a day, at most F(1) (a body moves forward in part
// of a day no further than in a whole day, up to the slow change of its
// speed that the margin covers; the test checks it on sample spans); the
// same backward with R. Within the same date, |t' - t| < 1 day: at most the
// larger of F(1) and R(1). Topocentric adds the parallax allowance once.
inline void any_time_bounds(zodiac::MotionBound (&out)[kav::kSlots], double (&reach_deg)[kav::kSlots],
                            bool topocentric = true) {
  for (int b = 0; b < kav::kBodies; ++b) {
    const int s = kav::kSlotOfBody[b] - 1;
    const double p = parallax_allowance_deg(b, topocentric);
    const double day_forward = kSkyMotion[s].forward[0], day_backward = kSkyMotion[s].backward[0];
    for (int i = 0; i < zodiac::kBoundSpans; ++i) {
      out[s].forward[i] = (kSkyMotion[s].forward[i] + day_forward + p) * kOffGridFactor;
      out[s].backward[i] =
          never_moves_back(b) ? 0.0 : (kSkyMotion[s].backward[i] + day_backward + p) * kOffGridFactor;
    }
    reach_deg[s] = (std::max(day_forward, day_backward) + p) * kOffGridFactor;
  }
}

// Degrees a minute that a body's longitude can move forward (or backward) at
// any instant, apparent or geometric, geocentric or topocentric, margin
// included: the larger of the motion measured in 10-minute steps on sample
// spans and the day's largest motion spread over the day plus the turning
// parallax (its size times 2 pi a day), which holds at every epoch. 0 back
// for the Sun and the Moon.
inline constexpr double max_rate_deg_per_minute(int body, bool forward) {
  if (!forward && never_moves_back(body)) return 0.0;
  const zodiac::MotionBound& m = kSkyMotion[kav::kSlotOfBody[body] - 1];
  const double day = forward ? m.forward[0] : m.backward[0];
  const double measured = forward ? kForwardPerMinuteDeg[body] : kBackwardPerMinuteDeg[body];
  constexpr double kTurnsPerDay = 2.0 * 3.141592653589793 * 1.0027379;  // sidereal
  return std::max(measured, (day + kTurnsPerDay * kParallaxDeg[body]) / 1440.0) * kRateFactor;
}

}  // namespace sky
