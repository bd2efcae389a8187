// The motion bounds of sky_motion.h hold when measured again on sample spans
// (the whole coverage was measured once, by measure_sky_motion): the day
// filter's tables, apparent and geometric, at several epochs; the
// topocentric allowance; the whole-day bounds of --any-time; the rates that
// the whole-day windows rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "calendar/date.h"
#include "generate/motion_measure.h"
#include "sky_support.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/motion.h"
#include "generate/sky/sky_motion_measure.h"

namespace {
namespace test_sky_motion {

using kav::kBodies;

using SkyMotion = testsupport::SkyFilesTest;

// Index of a span in zodiac::kBoundSpanDays.
int span_index(int days) {
  for (int i = 0; i < zodiac::kBoundSpans; ++i)
    if (zodiac::kBoundSpanDays[i] == days) return i;
  return -1;
}

// Longitudes of each body at n instants step_days apart from first_tt.
std::array<std::vector<double>, kBodies> series(const sky::PositionRequest& r, double first_tt,
                                                 double step_days, int n) {
  std::array<std::vector<double>, kBodies> lon;
  sky::SkyPositions pos;
  for (int k = 0; k < n; ++k) {
    sky::sky_positions(r, first_tt + k * step_days, pos);
    for (int b = 0; b < kBodies; ++b) lon[b].push_back(pos.lon_deg[b]);
  }
  return lon;
}

// Thirty years at epochs from near the start of the files' coverage to near
// its end, on the grid of the measurement (0h TT): no entry above the table.
// The longitudes are followed across the turns by summing daily changes from
// the first day given, which is another day here than in the measurement:
// the sums agree to about 1e-9 degrees.
constexpr double kSumRounding = 1e-6;
// (Off the grid, at other hours, the largest motions differ in the sixth
// digit; the margin of the bounds covers that, as the next test shows.)
TEST_F(SkyMotion, DayToDayStaysWithinTheTablesAtEveryEpoch) {
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  const int epochs[] = {-12900, -5400, -3000, -500, 1970, 16700};
  for (const int y : epochs) {
    const double first = calendar::calendar_to_jd(y, 1, 1);  // midnight, JD n + 0.5
    const double last = calendar::calendar_to_jd(y + 29, 12, 31);
    zodiac::MotionBound m[kav::kSlots] = {};
    sky::measure_motion_bounds(sky::position_request(info_, apparent), first, last, m);
    sky::measure_motion_bounds(sky::position_request(info_, geometric), first, last, m);
    for (int b = 0; b < kBodies; ++b) {
      const int s = kav::kSlotOfBody[b] - 1;
      for (int i = 0; i < zodiac::kBoundSpans; ++i) {
        EXPECT_LE(m[s].forward[i], sky::kSkyMotion[s].forward[i] + kSumRounding) << kav::kBodyName[b] << " " << y << ", "
                                                                  << zodiac::kBoundSpanDays[i] << " days";
        EXPECT_LE(m[s].backward[i], sky::kSkyMotion[s].backward[i] + kSumRounding) << kav::kBodyName[b] << " " << y << ", "
                                                                    << zodiac::kBoundSpanDays[i] << " days";
      }
      // A measure that ran: thirty years reach at least half of the
      // coverage's largest daily motion.
      EXPECT_GT(m[s].forward[0], 0.5 * sky::kSkyMotion[s].forward[0]) << kav::kBodyName[b] << " " << y;
    }
  }
}

// Seen from places, at another instant of the day than 0h TT: the bounds of
// the search at one local time, parallax allowance and margin included,
// hold; the Sun and the Moon never move back.
TEST_F(SkyMotion, TopocentricDayToDayStaysWithinTheBounds) {
  zodiac::MotionBound bound[kav::kSlots];
  sky::fixed_instant_bounds(bound);
  for (const double lat : {0.0, 35.0, 65.0}) {
    sky::Observer topo;
    topo.topocentric = true;
    topo.lat_deg = lat;
    topo.lon_east_deg = 3 * lat - 60;
    const sky::PositionRequest r = sky::position_request(info_, topo);
    const double first = calendar::calendar_to_jd(-800, 1, 1) + 0.3;
    zodiac::MotionBound m[kav::kSlots] = {};
    sky::measure_motion_bounds(r, first, first + 3000, m);
    for (int b = 0; b < kBodies; ++b) {
      const int s = kav::kSlotOfBody[b] - 1;
      for (int i = 0; i < zodiac::kBoundSpans; ++i) {
        EXPECT_LE(m[s].forward[i], bound[s].forward[i]) << kav::kBodyName[b] << " lat " << lat;
        EXPECT_LE(m[s].backward[i], bound[s].backward[i]) << kav::kBodyName[b] << " lat " << lat;
      }
      if (sky::never_moves_back(b)) {
        EXPECT_EQ(m[s].backward[zodiac::kBoundSpans - 1], 0.0) << kav::kBodyName[b];
      }
    }
  }
}

// Hourly, topocentric: from an hour of one day to any hour of the next day
// (under 48 hours) the whole-day bounds for one date after hold, and within
// 24 hours the reach within a date; every 10 minutes the rates hold.
TEST_F(SkyMotion, WholeDayBoundsAndRatesHoldHourByHour) {
  zodiac::MotionBound bound[kav::kSlots];
  double reach[kav::kSlots];
  sky::any_time_bounds(bound, reach);
  const int h24 = span_index(24), h48 = span_index(48);
  ASSERT_GE(h24, 0);
  ASSERT_GE(h48, 0);
  sky::Observer topo;
  topo.topocentric = true;
  topo.lat_deg = 40.0;
  topo.lon_east_deg = 100.0;
  const sky::PositionRequest r = sky::position_request(info_, topo);
  const double first = calendar::calendar_to_jd(1960, 1, 1);
  const auto hourly = series(r, first, 1.0 / 24, 24 * 400);
  for (int b = 0; b < kBodies; ++b) {
    zodiac::MotionBound m = {};
    generate::measure_motion(hourly[b].data(), hourly[b].size(), m);
    const int s = kav::kSlotOfBody[b] - 1;
    EXPECT_LE(m.forward[h48], bound[s].forward[0]) << kav::kBodyName[b];
    EXPECT_LE(m.backward[h48], bound[s].backward[0]) << kav::kBodyName[b];
    EXPECT_LE(std::max(m.forward[h24], m.backward[h24]), reach[s]) << kav::kBodyName[b];
  }
  std::array<double, kBodies> forward{}, backward{};
  sky::measure_steps(r, first, first + 30, 1.0 / 1440, forward, backward);
  for (int b = 0; b < kBodies; ++b) {
    EXPECT_LE(forward[b], sky::max_rate_deg_per_minute(b, true)) << kav::kBodyName[b];
    EXPECT_LE(backward[b], sky::max_rate_deg_per_minute(b, false)) << kav::kBodyName[b];
  }
}

}  // namespace test_sky_motion
}  // namespace
