// The bound on daily motion that lets the search pass over days: measured
// again over every day of the 50-century span, it must not exceed the
// recorded measurement on which the bound (plus its margin) rests.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "search/motion.h"
#include "support.h"
#include "zodiac/slots.h"

namespace {

double turn_difference(double a, double b) {  // degrees, the shorter way
  double d = std::fabs(a - b);
  return d > 180 ? 360 - d : d;
}

TEST(MotionBounds, NoBodyMovesFasterThanRecordedOverTheWholeSpan) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  std::array<double, 7> prev{}, most{};
  // geocentric_longitude stops on an unsolved Kepler equation: the test
  // fails then, as the search would.
  for (double day = 625500.0; day <= 2451545.0; day += 1.0) {
    std::array<double, 7> now{};
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, day);
    for (int slot = 1; slot <= 7; ++slot) now[slot - 1] = ephemeris::geocentric_longitude(g, slot).deg;
    if (day > 625500.0)
      for (int k = 0; k < 7; ++k) most[k] = std::max(most[k], turn_difference(now[k], prev[k]));
    prev = now;
  }
  for (int k = 0; k < 7; ++k) {
    std::printf("slot %d: largest daily motion %.17g deg\n", k + 1, most[k]);
    EXPECT_LE(most[k], search::kMeasuredDailyMotionDeg[k]) << "slot " << k + 1;
    EXPECT_GE(search::max_daily_motion(k + 1) * kav::kRadToDeg, most[k] * 1.04) << "slot " << k + 1;
  }
}

}  // namespace
