// The motion bounds of sky_motion.h hold when measured again on sample spans
// (the whole coverage was measured once, by measure_sky_motion): day-to-day
// apparent and geometric changes, and changes within a day of the apparent
// and of the topocentric positions (the Moon's parallax turns with the Earth).
#include <gtest/gtest.h>

#include "calendar/date.h"
#include "sky/sky_ephemeris.h"
#include "sky/sky_motion.h"
#include "sky/sky_motion_measure.h"

namespace {

class SkyMotion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sky::open_ephemeris(sky::EphemerisChoice{}, info_); }
  static void TearDownTestSuite() { sky::close_ephemeris(); }
  static sky::EphemerisInfo info_;
};
sky::EphemerisInfo SkyMotion::info_;

TEST_F(SkyMotion, DailyChangesStayWithinTheBounds) {
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  // Years where the Moon moves fastest and slowest relative to the sky, far
  // from each other; and the edges of the search's default span.
  const int spans[][2] = {{-5400, -5390}, {-3000, -2990}, {-500, -490}, {1990, 1999}};
  for (const auto& y : spans) {
    // Whole days (TT), the grid the measurement of the coverage used.
    const double first = calendar::calendar_to_jd(y[0], 1, 1) + 0.5;
    const double last = calendar::calendar_to_jd(y[1], 12, 31) + 0.5;
    std::array<double, sky::kBodies> a{}, g{};
    sky::measure_daily_change(sky::position_request(info_, apparent), first, last, a);
    sky::measure_daily_change(sky::position_request(info_, geometric), first, last, g);
    for (int b = 0; b < sky::kBodies; ++b) {
      EXPECT_LE(a[b], sky::kMeasuredDailyChangeDeg[0][b]) << sky::kBodyName[b] << " " << y[0];
      EXPECT_LE(g[b], sky::kMeasuredDailyChangeDeg[1][b]) << sky::kBodyName[b] << " " << y[0];
      EXPECT_LE(a[b], sky::max_motion_24h_deg(b));
      // A measure that ran (not all zero): ten years reach at least half of
      // the coverage's largest daily change.
      EXPECT_GT(a[b], 0.5 * sky::kMeasuredDailyChangeDeg[0][b]) << sky::kBodyName[b];
    }
  }
}

// 1995-1996 lies inside the sample span of the measurement, on its grid of
// days starting at 0h.
TEST_F(SkyMotion, ChangesWithinADayStayWithinTheBounds) {
  const double first = calendar::calendar_to_jd(1995, 1, 1);
  const double last = calendar::calendar_to_jd(1996, 12, 31);
  std::array<double, sky::kBodies> a{};
  sky::measure_within_day(sky::position_request(info_, sky::Observer{}), first, last, 24, a);
  for (double lat : {0.0, 45.0}) {
    sky::Observer topo;
    topo.topocentric = true;
    topo.lat_deg = lat;
    topo.lon_east_deg = 30.0;
    std::array<double, sky::kBodies> t{};
    sky::measure_within_day(sky::position_request(info_, topo), first, last, 24, t);
    // Another longitude than the measurement's (0): the bound with its margin.
    for (int b = 0; b < sky::kBodies; ++b) EXPECT_LE(t[b], sky::max_motion_24h_deg(b)) << lat;
  }
  for (int b = 0; b < sky::kBodies; ++b) {
    EXPECT_LE(a[b], sky::kMeasuredWithinDayDeg[b]) << sky::kBodyName[b];
    EXPECT_LE(a[b], sky::max_motion_24h_deg(b)) << sky::kBodyName[b];
  }
}

}  // namespace
