// Whole-day windows (sky/search/windows.h): horoscopes built from the sky positions
// at chosen minutes of a day, so each body enters or leaves its widened
// stretch at a known minute; and agreement with a plain scan of every minute
// of the day on random horoscopes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "calendar/date.h"
#include "common/constants.h"
#include "sky/search/stretch.h"
#include "sky/search/windows.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/motion.h"
#include "sky_support.h"
#include "support.h"
#include "zodiac/check.h"

namespace {
namespace test_sky_any_time {

using kav::kBodies;
using testsupport::expect_near;

constexpr double kTolerance = 5.0 * kav::kDegToRad;

using SkyAnyTime = testsupport::SkyFilesTest;

// One civil date and place: the day's limits in UT and the positions at its
// minutes.
struct Day {
  sky::PositionRequest request;
  sky::DeltaT delta_t;
  double start = 0, end = 0;  // JD UT of local 00:00 and 24:00

  double lon(int minute, int body) const {
    sky::SkyPositions pos;
    sky::sky_positions(request, sky::tt_of_ut(delta_t, start + minute / 1440.0), pos);
    return pos.lon_deg[body] * kav::kDegToRad;
  }
};

Day make_day(const sky::EphemerisInfo& info, int year, int month, int day, const sky::Observer& o) {
  Day d;
  d.request = sky::position_request(info, o);
  const double jd0 = calendar::calendar_to_jd(year, month, day);
  d.start = sky::ut_of_local_time(jd0, 0, 0, o.lon_east_deg);
  d.end = sky::ut_of_local_time(jd0, 24, 0, o.lon_east_deg);
  return d;
}

double wrap(double a) {
  a = std::fmod(a, kav::kTwoPi);
  return a < 0 ? a + kav::kTwoPi : a;
}

// Limits (not widened) whose widened stretch starts, or ends, at `at`.
void starts_at(zodiac::Prepared& p, int body, double at, double width) {
  const int s = kav::kSlotOfBody[body] - 1;
  p.lower_rad[s] = wrap(at + kTolerance);
  p.upper_rad[s] = wrap(at + kTolerance + width);
}
void ends_at(zodiac::Prepared& p, int body, double at, double width) {
  const int s = kav::kSlotOfBody[body] - 1;
  p.upper_rad[s] = wrap(at - kTolerance);
  p.lower_rad[s] = wrap(at - kTolerance - width);
}
void whole(zodiac::Prepared& p, int body) {
  const int s = kav::kSlotOfBody[body] - 1;
  p.lower_rad[s] = p.upper_rad[s] = 1.0;
}

// The first run of fitting minutes, minute by minute.
sky::Window every_minute(const zodiac::Prepared& p, double tolerance, const Day& d) {
  sky::Window w;
  const int minutes = static_cast<int>(std::lround((d.end - d.start) * 1440.0));
  for (int k = 0; k <= minutes; ++k) {
    sky::SkyPositions pos;
    const double ut = d.start + k / 1440.0;
    sky::sky_positions(d.request, sky::tt_of_ut(d.delta_t, ut), pos);
    bool all = true;
    for (int b = 0; b < kBodies; ++b) {
      const int s = kav::kSlotOfBody[b] - 1;
      double a = pos.lon_deg[b] * kav::kDegToRad, lower = p.lower_rad[s], upper = p.upper_rad[s];
      all = all && zodiac::arc_contains(a, lower, upper, tolerance) != 0;
    }
    if (all) {
      if (!w.found) w.first_ut = ut;
      w.found = true;
      w.last_ut = ut;
    } else if (w.found) {
      break;
    }
  }
  return w;
}

int minute_of(const Day& d, double ut) { return static_cast<int>(std::lround((ut - d.start) * 1440.0)); }

// Each case: the Moon's stretch made to start or end at a minute of the day,
// another body's likewise or whole, the others whole. Expected window in
// minutes from local 00:00 (-1: none); a limit met at a minute may count
// from that minute or the next, as the rounding of the position falls.
TEST_F(SkyAnyTime, WindowsOpenAndCloseWhereTheStretchesWereMade) {
  struct Case {
    const char* what;
    int moon_starts, moon_ends;  // minutes, -1: not a limit within the day
    int sun_starts;              // -1: whole circle
    int first, last;             // expected window; first -1: none
    bool topocentric;
  };
  const Case cases[] = {
      {"Moon enters in the afternoon", 900, -1, -1, 900, 1440, false},
      {"Moon enters in the afternoon, seen from a place", 900, -1, -1, 900, 1440, true},
      {"Moon leaves in the morning", -1, 540, -1, 0, 540, false},
      {"Moon leaves before the Sun comes in: no window", -1, 540, 720, -1, -1, false},
      {"Sun enters at noon, Moon leaves at 18:00", -1, 1080, 720, 720, 1080, false},
      {"whole circles: all day", -2, -2, -1, 0, 1440, false},
  };
  for (const Case& c : cases) {
    sky::Observer o;
    o.lon_east_deg = 30.0;
    if (c.topocentric) {
      o.topocentric = true;
      o.lat_deg = 50.0;
    }
    const Day d = make_day(info_, -500, 3, 4, o);
    zodiac::Prepared p;
    for (int b = 0; b < kBodies; ++b) whole(p, b);
    if (c.moon_starts >= 0) starts_at(p, kav::Moon, d.lon(c.moon_starts, kav::Moon), 60 * kav::kDegToRad);
    if (c.moon_ends >= 0) ends_at(p, kav::Moon, d.lon(c.moon_ends, kav::Moon), 60 * kav::kDegToRad);
    if (c.sun_starts >= 0) starts_at(p, kav::Sun, d.lon(c.sun_starts, kav::Sun), 30 * kav::kDegToRad);
    long evaluations = 0;
    const sky::Window w = sky::fitting_window(sky::stretch_conditions(p), kTolerance, d.request, d.delta_t, d.start, d.end, &evaluations);
    EXPECT_EQ(w.found, c.first >= 0) << c.what;
    if (c.first >= 0 && w.found) {
      expect_near(minute_of(d, w.first_ut), c.first, 1, "fitting_window", std::string(c.what) + ": first minute");
      expect_near(minute_of(d, w.last_ut), c.last, 1, "fitting_window", std::string(c.what) + ": last minute");
    }
    EXPECT_LE(evaluations, 24) << c.what;  // a few splits, then halves
    if (c.moon_starts == -2) {
      EXPECT_EQ(evaluations, 0) << c.what;
    }
    std::printf("%s: %ld positions\n", c.what, evaluations);
  }
}

// A Moon stretch with a gap narrower than twice the tolerance (left as it
// is) that the Moon crosses from 06:00 to 10:00: the first window ends when
// the Moon enters the gap; the second, from 10:00, is not reported.
TEST_F(SkyAnyTime, OnlyTheFirstWindowOfTheDay) {
  const Day d = make_day(info_, 1500, 7, 1, sky::Observer{});
  zodiac::Prepared p;
  for (int b = 0; b < kBodies; ++b) whole(p, b);
  const int s = kav::kSlotOfBody[kav::Moon] - 1;
  p.upper_rad[s] = d.lon(360, kav::Moon);
  p.lower_rad[s] = d.lon(600, kav::Moon);
  const sky::Window w = sky::fitting_window(sky::stretch_conditions(p), kTolerance, d.request, d.delta_t, d.start, d.end);
  ASSERT_TRUE(w.found);
  EXPECT_EQ(minute_of(d, w.first_ut), 0);
  expect_near(minute_of(d, w.last_ut), 360, 1, "fitting_window", "last minute: the Moon enters the gap at 06:00");
  const sky::Window e = every_minute(p, kTolerance, d);
  EXPECT_EQ(minute_of(d, w.last_ut), minute_of(d, e.last_ut));
}

// Random dates, places and horoscopes whose limits fall inside the day:
// the same window as the minute-by-minute scan, to the minute.
TEST_F(SkyAnyTime, AgreesWithEveryMinuteOnRandomHoroscopes) {
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> year(-3000, 1999), month(1, 12), dom(1, 28), minute(0, 1440),
      kind(0, 7);
  std::uniform_real_distribution<double> width(2.0, 60.0), lon(-180.0, 180.0), lat(-60.0, 60.0);
  long evaluations = 0;
  int cases = 0, found = 0;
  for (int n = 0; n < 30; ++n) {
    sky::Observer o;
    o.lon_east_deg = lon(rng);
    o.topocentric = n % 2 == 1;
    o.lat_deg = lat(rng);
    o.geometric = n % 5 == 0;
    const Day d = make_day(info_, year(rng), month(rng), dom(rng), o);
    const double tolerance = n % 3 == 0 ? 0.0 : kTolerance;
    zodiac::Prepared p;
    for (int b = 0; b < kBodies; ++b) {
      const int s = kav::kSlotOfBody[b] - 1;
      const double at = d.lon(minute(rng), b), w = width(rng) * kav::kDegToRad;
      // The Moon always meets a limit (0, 1, 2); the others one time in four.
      int k = kind(rng);
      if (b == kav::Moon) k %= 3;
      else if (k == 2) k = 3;
      switch (k) {
        case 0:  // enters at that minute
          p.lower_rad[s] = wrap(at + tolerance);
          p.upper_rad[s] = wrap(at + tolerance + w);
          break;
        case 1:  // leaves
          p.upper_rad[s] = wrap(at - tolerance);
          p.lower_rad[s] = wrap(at - tolerance - w);
          break;
        case 2:  // a gap the body crosses
          p.upper_rad[s] = wrap(at - 0.5 * w);
          p.lower_rad[s] = wrap(at + 0.5 * w);
          break;
        case 6:
        case 7:  // whole circle
          p.lower_rad[s] = p.upper_rad[s] = at;
          break;
        default:  // holds it all day
          p.lower_rad[s] = wrap(at - w);
          p.upper_rad[s] = wrap(at + w);
      }
    }
    long e = 0;
    const sky::Window fast = sky::fitting_window(sky::stretch_conditions(p), tolerance, d.request, d.delta_t, d.start, d.end, &e);
    const sky::Window plain = every_minute(p, tolerance, d);
    ASSERT_EQ(fast.found, plain.found) << "case " << n;
    if (plain.found) {
      EXPECT_EQ(minute_of(d, fast.first_ut), minute_of(d, plain.first_ut)) << "case " << n;
      EXPECT_EQ(minute_of(d, fast.last_ut), minute_of(d, plain.last_ut)) << "case " << n;
      ++found;
    }
    evaluations += e;
    ++cases;
  }
  std::printf("%d random days, %d with a window: %.1f positions a day\n", cases, found,
              static_cast<double>(evaluations) / cases);
  EXPECT_GT(found, 5);
}

}  // namespace test_sky_any_time
}  // namespace
