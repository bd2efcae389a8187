// The bounds on motion that let the search pass over days: measured again
// over every day of the 50-century span, no body may move further within any
// span of days than the recorded table (search/classic_motion.inc) says.
#include <gtest/gtest.h>

#include <cstdio>

#include "search/motion.h"
#include "search/span.h"
#include "support.h"
#include "zodiac/day_filter.h"

namespace {

TEST(MotionBounds, NoBodyMovesFurtherThanRecordedOverTheWholeSpan) {
  testsupport::Sandbox box;
  if (!testsupport::load_real_series()) GTEST_SKIP() << "SERIES85 not available";
  // geocentric_longitude stops on an unsolved Kepler equation: the test
  // fails then, as the search would.
  zodiac::MotionBound most[zodiac::kSlots] = {};
  search::measure_classic_motion(search::kSpan50.first_day, search::kSpan50.last_day, most);
  for (int s = 0; s < zodiac::kSlots; ++s) {
    const zodiac::MotionBound& rec = search::kClassicMotion[s];
    std::printf("slot %d: within 1 day %.6f deg forward, %.6f back; largest loop back %.3f deg\n",
                s + 1, most[s].forward[0], most[s].backward[0],
                most[s].backward[zodiac::kBoundSpans - 1]);
    for (int i = 0; i < zodiac::kBoundSpans; ++i) {
      EXPECT_LE(most[s].forward[i], rec.forward[i]) << "slot " << s + 1 << ", " << zodiac::kBoundSpanDays[i] << " days";
      EXPECT_LE(most[s].backward[i], rec.backward[i]) << "slot " << s + 1 << ", " << zodiac::kBoundSpanDays[i] << " days";
      if (i > 0) {
        EXPECT_GE(rec.forward[i], rec.forward[i - 1]);
        EXPECT_GE(rec.backward[i], rec.backward[i - 1]);
      }
    }
  }
}

}  // namespace
