// The frame of kav_sky's tests in a zodiac of date: the interpolated shift
// that the filters and the judgement of a date share stays within 1e-5
// degrees of the library's own, over the files' whole coverage and in every
// order of asking; its rate bound holds between any two instants.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sky/ephemeris/frame_shift.h"
#include "sky_support.h"

namespace {
namespace test_kav_sky_frame {

using KavSkyFrame = testsupport::SkyFilesTest;

TEST_F(KavSkyFrame, InterpolatedShiftFollowsTheLibrarys) {
  std::mt19937 rng(3);
  for (const char* name : {"tropical", "babylonian-huber", "lahiri", "user"}) {
    sky::Zodiac z;
    ASSERT_TRUE(sky::find_zodiac(name, z)) << name;
    if (z.kind == sky::ZodiacKind::User) {
      z.user_offset_deg = -6.55;
      z.user_at_year = -250;
      z.user_rate_deg_per_year = 0.013825;
    }
    std::uniform_real_distribution<double> tt(info_.first_tt + 1, info_.last_tt - 1);
    sky::FrameShift in_order(z), at_random(z);
    double worst = 0;
    // In order, as a search asks, and at random instants.
    for (double t = info_.first_tt + 1; t < info_.last_tt - 1; t += 9000.0 + 1000.0 * (rng() % 7)) {
      worst = std::max(worst, std::fabs(std::remainder(in_order.deg(t) - sky::shift_to_j2000_deg(z, t), 360.0)));
    }
    for (int k = 0; k < 2000; ++k) {
      const double t = tt(rng);
      const double got = at_random.deg(t);
      worst = std::max(worst, std::fabs(std::remainder(got - sky::shift_to_j2000_deg(z, t), 360.0)));
      EXPECT_EQ(got, sky::FrameShift(z).deg(t)) << name << " at JD " << t << ": the same whatever came before";
    }
    EXPECT_LT(worst, 1e-5) << name;
    std::printf("%-18s largest difference %.2e deg\n", name, worst);
  }
}

TEST_F(KavSkyFrame, ShiftRateBoundHolds) {
  std::mt19937 rng(4);
  for (const char* name : {"tropical", "babylonian-kugler1", "fagan-bradley"}) {
    sky::Zodiac z;
    ASSERT_TRUE(sky::find_zodiac(name, z));
    const double first = info_.first_tt + 1, last = info_.last_tt - 1;
    const double bound = sky::shift_rate_bound_deg_per_day(z, first, last);
    std::uniform_real_distribution<double> tt(first, last), span(1, 20000);
    for (int k = 0; k < 500; ++k) {
      const double a = tt(rng), b = std::min(last, a + span(rng));
      const double change = std::fabs(std::remainder(sky::shift_to_j2000_deg(z, b) - sky::shift_to_j2000_deg(z, a), 360.0));
      EXPECT_LE(change, bound * (b - a)) << name << " from JD " << a << " to " << b;
    }
    EXPECT_EQ(sky::shift_rate_bound_deg_per_day(sky::Zodiac{sky::ZodiacKind::J2000}, first, last), 0.0);
  }
}

}  // namespace test_kav_sky_frame
}  // namespace
