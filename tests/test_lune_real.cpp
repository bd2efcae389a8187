// The real SERIES85 (KAV_SERIES85): kept terms, reference positions, and
// agreement with ERFA's moon98 (table in tests/data/moon_erfa.txt, made by
// generate/make_moon_reference.py).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/constants.h"
#include "dialogue/series.h"
#include "ephemeris/Lune.h"
#include "io/units.h"
#include "support.h"

namespace {
namespace test_lune_real {

using ephemeris::lunar_series;
using testsupport::expect_near;

// The real file in a Sandbox (a scratch working folder, the console on files
// there), loaded by each test.
class LuneRealFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::place_real_series(box_.dir())) GTEST_SKIP() << "no " << KAV_SERIES85;
  }
  testsupport::Sandbox box_;
};

// Kept terms per block 1..12, counted from the file itself by
//   awk -v f=FACTOR '
//     BEGIN { split("0.01 0.01 0.02 0.01 0.01 0.02 0.0003 0.0003 0.0006 0.00001 0.00001 0.00002", base, " ") }
//     { sub(/\r$/, "") }
//     left == 0 { if (b == 12) exit; b++; left = $0 + 0; kept[b] = left; cut = 0; next }
//     { a = (b <= 3) ? substr($0, 18, 13) + 0 : substr($0, 56, 9) + 0; i = substr($0, 1, 3) + 0
//       if (!cut && (a < 0 ? -a : a) < base[b] * f) { kept[b] = i; cut = 1 }
//       left-- }
//     END { for (k = 1; k <= 12; k++) printf "%d ", kept[k]; print "" }' SERIES85
// with FACTOR 1, 50 and 100 (the block's count, or the number of its first
// record below the threshold); they agree with the table of the data README.
TEST_F(LuneRealFile, KeepsTheTermsCountedFromTheFile) {
  struct Case {
    int level;
    int kept[12];
  };
  const Case cases[] = {
      {1, {218, 189, 156, 244, 65, 116, 154, 65, 71, 25, 13, 19}},
      {2, {72, 57, 50, 11, 5, 2, 17, 8, 11, 6, 1, 3}},
      {3, {60, 46, 42, 4, 3, 1, 14, 3, 8, 5, 1, 1}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE("level " + std::to_string(cs.level));
    dialogue::load_lunar_series(cs.level);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(lunar_series.main_count[c], cs.kept[c]) << "block " << c + 1;
      for (int p = 0; p < 3; ++p)
        EXPECT_EQ(lunar_series.pert_count[c][p], cs.kept[3 + 3 * p + c]) << "block " << 4 + 3 * p + c;
    }
  }
}

// Level-3 positions from an independent evaluation of this file (data README).
TEST_F(LuneRealFile, ReproducesTheLevelThreeReferencePositions) {
  struct Case {
    double jd, lon, lat, dist;
  };
  const Case cases[] = {
      {625500.0, 197.76187491, 2.89523098, 381806.69301},
      {1000000.5, 226.80998225, -3.44561567, 406121.51823},
      {1721423.5, 159.22768319, -3.48338066, 361035.50417},
      {2000000.5, 231.13683926, -4.60862574, 363062.45061},
      {2448724.5, 133.27114114, -3.22858829, 368413.27894},
      {2451545.0, 223.31921674, 5.17119664, 402444.10986},
      {2524607.0, 265.00266075, 3.92639328, 360934.49944},
  };
  dialogue::load_lunar_series(3);
  for (const Case& cs : cases) {
    const double T = (cs.jd - kav::kJ2000) * kav::kCenturiesPerDay;
    double lon, lat, dist;
    ephemeris::moon_longitude(T, lon, lat, dist);
    // The references carry 8 decimals of a degree and 5 of a kilometre.
    const std::string at = "JD " + std::to_string(cs.jd);
    expect_near(lon, cs.lon, 1e-8, "moon_longitude", at + ", longitude");
    expect_near(lat, cs.lat, 1e-8, "moon_longitude", at + ", latitude");
    expect_near(dist, cs.dist, 1e-5, "moon_longitude", at + ", distance");
  }
}

// ERFA's moon98 (Meeus's abridged series) on the ecliptic of J2000, 1000
// dates from 1900 to 2100. Bound: moon98 itself is off by up to 18.3" in
// direction (ERFA's notes, against ELP/MPP02, 1950-2100) and level 3 drops
// terms worth up to 10.3" in longitude over 1900-2100 (data README): 30".
TEST_F(LuneRealFile, AgreesWithErfaMoon98From1900To2100) {
  dialogue::load_lunar_series(3);
  std::ifstream f(KAV_TEST_DATA "/moon_erfa.txt");
  ASSERT_TRUE(f) << KAV_TEST_DATA "/moon_erfa.txt";
  std::string line;
  int n = 0;
  double max_lon = 0, max_lat = 0, sum_lon = 0, sum_lat = 0, worst_jd = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    double jd, elon, elat;
    ASSERT_TRUE(in >> jd >> elon >> elat) << line;
    double lon, lat, dist;
    ephemeris::moon_longitude((jd - kav::kJ2000) * kav::kCenturiesPerDay, lon, lat, dist);
    double dlon = lon - elon;
    dlon -= 360.0 * std::round(dlon / 360.0);
    dlon *= 3600.0;
    const double dlat = (lat - elat) * 3600.0;
    if (std::fabs(dlon) > max_lon) {
      max_lon = std::fabs(dlon);
      worst_jd = jd;
    }
    max_lat = std::max(max_lat, std::fabs(dlat));
    sum_lon += dlon * dlon;
    sum_lat += dlat * dlat;
    ++n;
  }
  ASSERT_EQ(n, 1000);
  const double rms_lon = std::sqrt(sum_lon / n), rms_lat = std::sqrt(sum_lat / n);
  std::printf("moon_longitude - moon98, %d dates 1900-2100: longitude max %.2f\" (JD %.4f) "
              "rms %.2f\"; latitude max %.2f\" rms %.2f\"\n",
              n, max_lon, worst_jd, rms_lon, max_lat, rms_lat);
  EXPECT_LT(max_lon, 30.0);
  EXPECT_LT(max_lat, 30.0);
}

}  // namespace test_lune_real
}  // namespace
