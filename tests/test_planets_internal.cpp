// The file-local parts of module planets: the base frequency factor, the
// arithmetic run with ERFA's factor, and Kepler's equation at its iteration
// limit, reached through the module's internal header.
#include "ephemeris/planets_internal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/constants.h"
#include "ephemeris/planets.h"
#include "ephemeris/quick_sincos.h"
#include "planets_reference.h"
#include "support.h"

namespace {
namespace test_planets_internal {

using planets_test::ReferenceRow;
using planets_test::Result;
using testsupport::expect_near;
using testsupport::number_text;
using testsupport::same_bits;

TEST(PlanetsInternal, BaseFrequencyIsTheWidenedSinglePrecisionValue) {
  EXPECT_TRUE(same_bits(ephemeris::internal::kMuFactor, static_cast<double>(0.3595362f)));
  EXPECT_TRUE(same_bits(ephemeris::internal::kMuFactor, 0.35953620076179504));
  EXPECT_NE(ephemeris::internal::kMuFactor, 0.3595362);
}

Result position_mu(double jd, std::int32_t planet, double mu_factor) {
  Result out;
  ephemeris::internal::planet_position_mu(jd, planet, mu_factor, out.lon, out.lat, out.r, out.state,
                                out.status);
  return out;
}

class PlanetsInternalErfa : public ::testing::Test {
 protected:
  void SetUp() override {
    rows_ = planets_test::load_reference();
    ASSERT_FALSE(rows_.empty()) << "tests/data/planets_erfa.txt missing or unreadable";
  }
  std::vector<ReferenceRow> rows_;
};

// planet_position is the factor-taking arithmetic with the widened factor,
// bit for bit; the double 0.3595362 gives other bits away from J2000.
TEST_F(PlanetsInternalErfa, PublicRoutineUsesTheWidenedFactor) {
  int differs = 0;
  for (const ReferenceRow& row : rows_) {
    const Result pub = planets_test::position(row.jd, row.planet);
    const Result ours = position_mu(row.jd, row.planet, 0.35953620076179504);
    const Result erfa = position_mu(row.jd, row.planet, 0.3595362);
    for (int c = 0; c < 6; ++c) {
      EXPECT_TRUE(same_bits(pub.state[c], ours.state[c])) << "jd " << row.jd;
    }
    EXPECT_TRUE(same_bits(pub.lon, ours.lon));
    EXPECT_TRUE(same_bits(pub.lat, ours.lat));
    EXPECT_TRUE(same_bits(pub.r, ours.r));
    EXPECT_EQ(pub.status, ours.status);
    if (row.jd != 2451545.0 && erfa.state[0] != ours.state[0]) ++differs;
  }
  EXPECT_GT(differs, 200);
}

// With ERFA's factor what remains is rounding: ERFA divides by 365250 and
// evaluates the polynomials by Horner's rule, so the mean longitudes (up to
// 1e5 radians at the far dates) come out a few units in the last place
// apart; Kepler's equation is solved from the mean anomaly to another
// 1e-12; ERFA's Gaussian constant is rounded. At most 1.1e-11 AU (the
// barycentre, JD 625500) and 7.4e-13 AU/day over the whole table.
TEST_F(PlanetsInternalErfa, AgreesWithErfaToRoundingWithErfasFactor) {
  double worst_pos = 0.0;
  double worst_vel = 0.0;
  for (const ReferenceRow& row : rows_) {
    const Result got = position_mu(row.jd, row.planet, 0.3595362);
    const double dp = planets_test::distance(got.state, row.v, 0);
    const double dv = planets_test::distance(got.state, row.v, 3);
    EXPECT_EQ(got.status, row.status) << "jd " << row.jd << " planet " << row.planet;
    EXPECT_LE(dp, 2e-11) << "jd " << row.jd << " planet " << row.planet;
    EXPECT_LE(dv, 1e-12) << "jd " << row.jd << " planet " << row.planet;
    worst_pos = std::fmax(worst_pos, dp);
    worst_vel = std::fmax(worst_vel, dv);
  }
  RecordProperty("worst_position_AU", planets_test::short_text(worst_pos));
  RecordProperty("worst_velocity_AU_per_day", planets_test::short_text(worst_vel));
}

// Kepler's equation near e = 1, where Newton's method from this start value
// is slow. Inputs: e = 0.9, perihelion at 45 degrees, lambda = j * 2pi / 3600.
// The expected values come from bisection in the eccentric anomaly and the
// true anomaly formula; the pass counts from the same iteration run by hand
// in double precision:
//  - j = 99: residual 1.3e-9 after 9 corrections, 0 after the 10th: solved;
//  - j = 96: residual 1.1e-8 after 10 corrections (one more would reach
//    2e-16): not solved, the outputs are not written.
// A circular orbit is solved at once: F = L, true longitude = L, rho = 1.
TEST(PlanetsInternal, KeplerSolveAtTheIterationLimit) {
  struct Case {
    const char* name;
    double lambda, k, h;
    bool failed;
    double cos_l, sin_l, rho;
  };
  const double k45 = 0.6363961030678928;
  const double h45 = 0.6363961030678927;
  const Case cases[] = {
      {"10 corrections", 0.17278759594743864, k45, h45, false, -0.302753452393691,
       -0.9530689099239892, 0.9462172954062879},
      {"11 corrections needed", 0.16755160819145562, k45, h45, true, 0.0, 0.0, 0.0},
      {"circular", 2.5, 0.0, 0.0, false, std::cos(2.5), std::sin(2.5), 1.0},
      {"circular, lambda beyond 2pi", 2.5 + kav::kTwoPi, 0.0, 0.0, false, std::cos(2.5),
       std::sin(2.5), 1.0},
  };
  for (const Case& c : cases) {
    const double beta = 1.0 / (1.0 + std::sqrt(1.0 - c.h * c.h - c.k * c.k));
    double cos_l = 77.0, sin_l = 78.0, rho = 79.0;
    bool failed = !c.failed;
    ephemeris::internal::kepler_solve(c.lambda, c.k, c.h, beta, cos_l, sin_l, rho, failed);
    EXPECT_EQ(failed, c.failed) << c.name;
    if (c.failed) {
      EXPECT_EQ(cos_l, 77.0) << c.name;
      EXPECT_EQ(sin_l, 78.0) << c.name;
      EXPECT_EQ(rho, 79.0) << c.name;
    } else {
      expect_near(cos_l, c.cos_l, 1e-10, "kepler_solve", std::string(c.name) + ": cos L");
      expect_near(sin_l, c.sin_l, 1e-10, "kepler_solve", std::string(c.name) + ": sin L");
      expect_near(rho, c.rho, 1e-10, "kepler_solve", std::string(c.name) + ": rho");
    }
  }
}

// A failure inside orbit_state leaves its state untouched.
TEST(PlanetsInternal, OrbitStateWritesNothingWhenKeplerFails) {
  std::array<double, 6> pv = {1, 2, 3, 4, 5, 6};
  bool failed = false;
  // Same orbit shape as the failing case above: e = 0.9, varpi = 45 degrees.
  ephemeris::internal::orbit_state(1.0, 0.16755160819145562, 0.9, 0.7853981633974483, 0.1, 0.2, 0.0, pv,
                         failed);
  EXPECT_TRUE(failed);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(pv[c], c + 1.0);
}

// The estimates' sine and cosine against the library's, in every quadrant,
// at the quadrant boundaries and as far out as the estimates' angles go
// (the Moon's arguments reach 4.3e5 radians over 50 centuries).
TEST(QuickSincos, AgreesWithTheLibraryToWithin1e11) {
  std::vector<double> angles = {0.0, -0.0, 1e-9, 0.7853981633974483, 1.5707963267948966, 2.356194490192345,
                                3.141592653589793, -1.5707963267948966, -3.9269908169872414, 6.283185307179586};
  for (double x = -4.4e5; x <= 4.4e5; x += 1234.567) angles.push_back(x);
  for (int k = -8; k <= 8; ++k) angles.push_back(k * 1.5707963267948966 + 1e-7);
  for (const double x : angles) {
    double s, c;
    ephemeris::internal::quick_sincos(x, s, c);
    expect_near(s, std::sin(x), 1e-11, "quick_sincos", "sine of " + number_text(x));
    expect_near(c, std::cos(x), 1e-11, "quick_sincos", "cosine of " + number_text(x));
  }
}

}  // namespace test_planets_internal
}  // namespace
