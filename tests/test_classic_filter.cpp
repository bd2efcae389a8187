// The tables of the classic filter, which let the searches pass over days:
// measured again over every day of the 50-century span, no body may move
// further within any span of days than the recorded table
// (generate/tables/classic_motion.inc) says, and no estimate may be further
// from the exact longitude than recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ephemeris/Lune.h"
#include "classic/filter.h"
#include "generate/classic_measure.h"
#include "support.h"
#include "zodiac/day_filter.h"

namespace {
namespace test_classic_filter {

// The span in four parts that overlap by the longest span of the table, so
// that every stretch of days the table covers lies wholly in one part; the
// parts run as tests of their own, side by side.
class MotionBounds : public ::testing::TestWithParam<int> {};

TEST_P(MotionBounds, NoBodyMovesFurtherThanRecordedOverTheWholeSpan) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  constexpr int kParts = 4;
  const double first = classic::kFirstDay, last = classic::kLastDay;
  const double part = std::ceil((last - first) / kParts);
  const double from = first + GetParam() * part;
  const double to = std::min(last, from + part + zodiac::kBoundSpanDays[zodiac::kBoundSpans - 1]);
  // geocentric_longitude stops on an unsolved Kepler equation: the test
  // fails then, as the search would.
  zodiac::MotionBound most[kav::kSlots] = {};
  double estimate_error[kav::kSlots] = {};
  generate::measure_classic_motion(from, to, most, estimate_error);
  for (int s = 0; s < kav::kSlots; ++s) {
    const zodiac::MotionBound& rec = classic::kMotion[s];
    // The estimates: no rounding between the two measurements, which see
    // the same values on the same days.
    EXPECT_LE(estimate_error[s], classic::kEstimateError[s]) << "estimate of slot " << s + 1;
    EXPECT_GE(estimate_error[s], 0.0) << "estimate of slot " << s + 1;
    std::printf("slot %d: within 1 day %.6f deg forward, %.6f back; largest loop back %.3f deg;"
                " estimate within %.4f deg\n",
                s + 1, most[s].forward[0], most[s].backward[0],
                most[s].backward[zodiac::kBoundSpans - 1], estimate_error[s]);
    for (int i = 0; i < zodiac::kBoundSpans; ++i) {
      // Longitudes followed across the turn from another first day add up
      // to other roundings: up to a few parts in 1e10 of what they measure.
      constexpr double kRounding = 1 + 1e-9;
      EXPECT_LE(most[s].forward[i], rec.forward[i] * kRounding)
          << "slot " << s + 1 << ", " << zodiac::kBoundSpanDays[i] << " days";
      EXPECT_LE(most[s].backward[i], rec.backward[i] * kRounding)
          << "slot " << s + 1 << ", " << zodiac::kBoundSpanDays[i] << " days";
      if (i > 0) {
        EXPECT_GE(rec.forward[i], rec.forward[i - 1]);
        EXPECT_GE(rec.backward[i], rec.backward[i - 1]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, MotionBounds, ::testing::Range(0, 4));

// The Moon's rows hold for the series they were measured with, and with any
// other the filter leaves the Moon out: one bit of one term changed is
// another series.
TEST(ClassicTables, TheMoonsHoldForTheLunarSeriesTheyWereMeasuredWithOnly) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  EXPECT_TRUE(classic::lunar_tables_apply());
  double& amp = ephemeris::lunar_series.pert_amp[2][0];
  const double kept = amp;
  amp = std::nextafter(amp, 0.0);
  EXPECT_FALSE(classic::lunar_tables_apply());
  amp = kept;
  ephemeris::lunar_series.main_count[1] -= 1;  // a term fewer
  EXPECT_FALSE(classic::lunar_tables_apply());
  ephemeris::lunar_series.main_count[1] += 1;
  EXPECT_TRUE(classic::lunar_tables_apply());
}

}  // namespace test_classic_filter
}  // namespace
