// The sky filter's estimates: the bounds of generate/tables/sky_estimate.inc
// (measured every day at 0h TT) hold when measured again every three hours,
// off that grid, on sample years at epochs across the measured centuries;
// the interpolated Delta T of the estimates stays within 5 s of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "generate/sky/sky_motion_measure.h"
#include "sky/ephemeris/estimate.h"
#include "sky_support.h"
#include "support.h"

namespace {
namespace test_sky_estimate {

using SkyEstimate = testsupport::SkyFilesTest;

// A century near the far end of the searches' years measured again as the
// table was: the same largest errors.
TEST_F(SkyEstimate, ACenturyMeasuredAgainGivesItsRow) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  const sky::PositionRequest requests[2] = {sky::position_request(info_, apparent),
                                            sky::position_request(info_, geometric)};
  const int year = -2900;
  const int c = (year - sky::kEstimateFirstYear) / 100;
  double most[kav::kSlots] = {};
  sky::measure_estimate_error(requests, 2, calendar::calendar_to_jd(year, 1, 1),
                              calendar::calendar_to_jd(year + 100, 1, 1) - 1, 1.0, most);
  for (int s = 0; s < kav::kSlots; ++s)
    EXPECT_DOUBLE_EQ(most[s], sky::kEstimateError[c][s]) << kav::kBodyName[kav::kBodyOfSlot[s]];
}

// Every three hours, off the measured grid, on sample years across the
// centuries: within the table's rows, and well within the bounds that the
// filter uses (factor and allowance on top).
TEST_F(SkyEstimate, BoundsHoldOffTheMeasuredGridAtEveryEpoch) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  ASSERT_TRUE(sky::moon_estimate_applies());
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  const sky::PositionRequest requests[2] = {sky::position_request(info_, apparent),
                                            sky::position_request(info_, geometric)};
  for (const int year : {-4950, -2870, -700, 1250, 2950}) {
    const double first = calendar::calendar_to_jd(year, 1, 1) + 0.0625;  // 1:30 TT
    double most[kav::kSlots] = {};
    sky::measure_estimate_error(requests, 2, first, first + 365.0, 0.125, most);
    sky::CenturyErrors bound;
    sky::century_errors(first, false, true, bound);
    const int c = (year - sky::kEstimateFirstYear) / 100;
    for (int s = 0; s < kav::kSlots; ++s) {
      const char* body = kav::kBodyName[kav::kBodyOfSlot[s]];
      EXPECT_LE(most[s], sky::kEstimateError[c][s] * 1.01) << body << " " << year;
      EXPECT_LE(most[s], bound.error_deg[s]) << body << " " << year;
      std::printf("%6d %-8s %.4f, row %.4f, bound %.4f deg\n", year, body, most[s], sky::kEstimateError[c][s],
                  bound.error_deg[s]);
    }
    // A year shows the Moon's and the Sun's errors in every phase.
    EXPECT_GT(most[kav::MOON - 1], 0.5 * sky::kEstimateError[c][kav::MOON - 1]) << year;
    EXPECT_GT(most[kav::SUN - 1], 0.5 * sky::kEstimateError[c][kav::SUN - 1]) << year;
  }
}

TEST_F(SkyEstimate, OnlyTheMeasuredEphemerisAndCenturiesAndSeriesApply) {
  const double first = calendar::calendar_to_jd(sky::kEstimateFirstYear, 1, 1);
  const double end = calendar::calendar_to_jd(sky::kEstimateFirstYear + 100 * sky::kEstimateCenturies, 1, 1);
  EXPECT_TRUE(sky::estimates_apply(info_, first, end - 1));
  EXPECT_FALSE(sky::estimates_apply(info_, first - 1, end - 1));
  EXPECT_FALSE(sky::estimates_apply(info_, first, end));
  sky::EphemerisInfo moshier = info_;
  moshier.kind = sky::EphemerisKind::Moshier;
  EXPECT_FALSE(sky::estimates_apply(moshier, first, end - 1));
  // Without the series measured, the Moon has no estimate.
  ephemeris::lunar_series = ephemeris::LunarSeries{};
  EXPECT_FALSE(sky::moon_estimate_applies());
  sky::CenturyErrors e;
  sky::century_errors(first + 1000, true, false, e);
  EXPECT_EQ(e.error_deg[kav::MOON - 1], -1);
  EXPECT_GT(e.error_deg[kav::SUN - 1], 0);
  EXPECT_LE(e.from_tt, first + 1000);
  EXPECT_GT(e.to_tt, first + 1000);
}

// The interpolated Delta T against the model's own, at instants in order
// (as a search asks) over the whole coverage, and in the centuries of
// yearly tables, where it bends most.
TEST_F(SkyEstimate, InterpolatedDeltaTStaysWithinFiveSecondsOfTheModel) {
  const sky::DeltaT model;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> step(0.2, 90.0);
  double worst = 0;
  for (const auto& [from, to] : {std::pair{info_.first_tt + 2, info_.last_tt - 2},
                                 std::pair{calendar::calendar_to_jd(1600, 1, 1), calendar::calendar_to_jd(2000, 1, 1)}}) {
    sky::EstimateClock clock(model);
    for (double ut = from; ut < to; ut += step(rng) * (to - from > 1e6 ? 1000 : 1)) {
      const double diff = std::fabs(clock.tt_of_ut(ut) - sky::tt_of_ut(model, ut)) * 86400.0;
      worst = std::max(worst, diff);
      ASSERT_LT(diff, 5.0) << "JD " << ut;
    }
  }
  std::printf("largest difference: %.4f s\n", worst);
  sky::DeltaT fixed;
  fixed.fixed = true;
  fixed.fixed_seconds = 4000;
  sky::EstimateClock clock(fixed);
  EXPECT_EQ(clock.tt_of_ut(1000000.25), 1000000.25 + 4000 / 86400.0);
}

}  // namespace test_sky_estimate
}  // namespace
