// The real-sky layer: positions against published values and an independent
// implementation of the planetary theory, Delta T against its published
// model, civil time to UT, and the failures (missing files, missing JPL file,
// dates outside the coverage).
#include <erfa.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky_support.h"
#include "support.h"

namespace {
namespace test_sky_ephemeris {

using kav::kJ2000;
using testsupport::expect_near;
using testsupport::half_turn;
using testsupport::stop_of;

using SkyFiles = testsupport::SkyFilesTest;

// Check values of the library on Debian 12 (apparent, geocentric, mean
// ecliptic and equinox of J2000, no nutation, TT = UT + Delta T), at UT = JD
// 2451545.0, as worked out for the project's notes on the library; the same
// positions agree with published almanac values to the last digit given.
TEST_F(SkyFiles, ApparentPositionsAtJ2000) {
  const double want[kav::kBodies] = {280.3728, 223.3276, 40.3995, 25.2570,
                                     327.9672, 241.5697, 271.8931};
  const sky::DeltaT model;
  const double tt = sky::tt_of_ut(model, kJ2000);
  expect_near((tt - kJ2000) * 86400.0, 63.8, 0.1, "tt_of_ut", "Delta T at J2000, seconds");
  sky::SkyPositions p;
  sky::sky_positions(sky::position_request(info_, sky::Observer{}), tt, p);
  for (int b = 0; b < kav::kBodies; ++b)
    expect_near(p.lon_deg[b], want[b], 0.00006, "sky_positions", std::string(kav::kBodyName[b]) + " at J2000");
}

TEST_F(SkyFiles, ReportsWhatWasOpened) {
  EXPECT_EQ(info_.kind, sky::EphemerisKind::Files);
  EXPECT_EQ(info_.de_number, 431);
  EXPECT_NE(info_.planet_file.find("sepl_18.se1"), std::string::npos) << info_.planet_file;
  EXPECT_NE(info_.moon_file.find("semo_18.se1"), std::string::npos) << info_.moon_file;
  EXPECT_LT(info_.file_first, kJ2000);
  EXPECT_GT(info_.file_last, kJ2000);
  EXPECT_FALSE(info_.version.empty());
  // The Debian set swe-data reaches from -12999 to +16799 at least; the
  // search needs -5400..+5400 at least.
  EXPECT_LE(info_.first_tt, calendar::calendar_to_jd(-5400, 1, 1));
  EXPECT_GE(info_.last_tt, calendar::calendar_to_jd(5400, 1, 1));
}

// Each file covers 600 years (and overlaps its neighbours by some weeks);
// -500 lies in the one for 601 BC to 2 BC.
TEST_F(SkyFiles, NamesTheFilesOfAnInstant) {
  sky::EphemerisFile planet, moon;
  sky::files_at(1538432.0, planet, moon);
  EXPECT_NE(planet.name.find("/seplm06.se1"), std::string::npos) << planet.name;
  EXPECT_NE(moon.name.find("/semom06.se1"), std::string::npos) << moon.name;
  EXPECT_LT(planet.first, 1538432.0);
  EXPECT_GT(planet.last, 1538432.0);
  expect_near(planet.last - planet.first, 600 * 365.25, 60.0, "files_at",
              "days of a planet file: 600 years and a few weeks of overlap");
}

// A position depends on its instant alone, not on what was computed before:
// a search that skips dates must write what one that examines every date
// writes. The instants lie at and after the joins of 1200 and 601 BC, where
// the library, left to itself, gives Saturn and Jupiter 2e-7 deg apart after
// a computation in the earlier file (its last segments reach some 850 days
// past the join) and in the overlap computes with whichever file is open.
TEST_F(SkyFiles, PositionDependsOnItsInstantAlone) {
  const sky::PositionRequest request = sky::position_request(info_, sky::Observer{});
  const double instants[] = {2159350.9, 2159358.2, 2159365.5, 2159372.8, 2159886.9, 2160205.0,
                             1501898.4, 1501913.0, 1501920.3, 1502300.0};
  const double before[] = {-3000.0, -400.0, -30.0, -1.0, 0.4, 1.0, 1000.0};
  for (const double t : instants) {
    testsupport::close_sky_files();
    testsupport::open_sky_files();
    sky::SkyPositions fresh, after;
    sky::sky_positions(request, t, fresh);
    for (const double d : before) {
      testsupport::close_sky_files();
      testsupport::open_sky_files();
      sky::sky_positions(request, t + d, after);
      sky::sky_positions(request, t, after);
      for (int b = 0; b < kav::kBodies; ++b)
        EXPECT_EQ(after.lon_deg[b], fresh.lon_deg[b])
            << kav::kBodyName[b] << " at JD " << t << " after JD " << t + d << ": "
            << after.lon_deg[b] - fresh.lon_deg[b];
    }
  }
}

// Geometric geocentric longitudes against ERFA's eraPlan94, an independent
// implementation of the 1994 planetary theory (Simon et al.): heliocentric,
// equatorial J2000, which we refer to the ecliptic (obliquity 84381.406") and
// make geocentric with the Earth-Moon barycentre as the Earth (at most 6" off
// for the Sun, about 20" for Mars at its closest). The theory's stated
// largest heliocentric errors over 1000..3000 AD are 4" (Mercury), 5"
// (Venus), 6" (EMB), 17" (Mars), 71" (Jupiter), 81" (Saturn); seen from the
// Earth they grow by the ratio of the Sun's to the Earth's distance, up to
// about 3.7 for Mars. Those figures were found against an older JPL
// ephemeris (DE102); against DE431 Saturn reaches 141" here, the others stay
// under 100". So 0.05 deg (180") is the coarse bound; a wrong frame
// (precession to the date: 1.4 deg per century) or a wrong body would show.
TEST_F(SkyFiles, GeometricPlanetsAgreeWithErfaPlan94Over1000To3000) {
  sky::Observer geometric;
  geometric.geometric = true;
  const sky::PositionRequest req = sky::position_request(info_, geometric);
  const double eps = 84381.406 / 3600.0 * kav::kDegToRad;
  const int erfa_of_body[kav::kBodies] = {0, 0, 6, 5, 4, 2, 1};
  double worst[kav::kBodies] = {};
  for (double jd = 2086308.0; jd <= 2816788.0; jd += 73.1) {
    sky::SkyPositions p;
    sky::sky_positions(req, jd, p);
    double emb[2][3];
    eraPlan94(jd, 0.0, 3, emb);
    for (int b = 0; b < kav::kBodies; ++b) {
      if (b == kav::Moon) continue;
      double d[3];
      if (b == kav::Sun) {
        for (int k = 0; k < 3; ++k) d[k] = -emb[0][k];
      } else {
        double pv[2][3];
        ASSERT_EQ(eraPlan94(jd, 0.0, erfa_of_body[b], pv), 0) << jd;
        for (int k = 0; k < 3; ++k) d[k] = pv[0][k] - emb[0][k];
      }
      const double x = d[0], y = d[1] * std::cos(eps) + d[2] * std::sin(eps);
      const double lon = std::atan2(y, x) * kav::kRadToDeg;
      const double diff = std::fabs(half_turn(p.lon_deg[b] - lon));
      if (diff > worst[b]) worst[b] = diff;
    }
  }
  for (int b = 0; b < kav::kBodies; ++b) {
    if (b == kav::Moon) continue;
    EXPECT_LT(worst[b], 0.05) << kav::kBodyName[b];
    RecordProperty(std::string("worst_deg_") + kav::kBodyName[b], std::to_string(worst[b]));
  }
}

// Apparent and geometric positions differ by the aberration (about 20.5" for
// the Sun), topocentric and geocentric Moon by the parallax (up to about 1
// deg), and speeds are given on request.
TEST_F(SkyFiles, GeometricTopocentricAndSpeeds) {
  sky::Observer apparent, geometric, topo;
  apparent.speeds = true;
  geometric.geometric = true;
  topo.topocentric = true;
  topo.lon_east_deg = 44.4;  // Babylon
  topo.lat_deg = 32.5;
  sky::SkyPositions a, g, t;
  const double tt = 1538432.3;
  sky::sky_positions(sky::position_request(info_, apparent), tt, a);
  sky::sky_positions(sky::position_request(info_, geometric), tt, g);
  sky::sky_positions(sky::position_request(info_, topo), tt, t);
  expect_near(half_turn(g.lon_deg[kav::Sun] - a.lon_deg[kav::Sun]) * 3600.0, 20.5, 0.5, "sky_positions",
              "the Sun's aberration, arc seconds");
  const double parallax = std::fabs(half_turn(t.lon_deg[kav::Moon] - a.lon_deg[kav::Moon]));
  EXPECT_GT(parallax, 0.01);
  EXPECT_LT(parallax, 1.05);
  expect_near(a.speed_deg_per_day[kav::Sun], 0.985, 0.035, "sky_positions", "the Sun's speed, degrees a day");
  EXPECT_GT(a.speed_deg_per_day[kav::Moon], 11.5);
  EXPECT_LT(a.speed_deg_per_day[kav::Moon], 15.5);
  for (int b = 0; b < kav::kBodies; ++b) {
    EXPECT_GE(a.lon_deg[b], 0.0);
    EXPECT_LT(a.lon_deg[b], 360.0);
  }
}

// Delta T at the start of a few years. The library's default before 1955 is
// the model of Stephenson, Morrison and Hohenkerk (2016), adjusted to the
// tidal acceleration of DE431 (its manual, section on Delta T). Reference
// values: the long-term parabola of that paper, -320 + 32.5 t^2 s with
// t = (year - 1825) / 100, which the model follows before -720; and, inside
// the eclipse-fitted span, the cubic splines of their Table S15 in its 2020
// revision (Morrison, Stephenson, Hohenkerk and Zawilski 2021), as shipped in
// Debian's python3-skyfield (data/delta_t.npz), evaluated by hand. The 2016
// splines the library implements lie within a few per cent of the revision,
// and the library also joins spline and parabola smoothly and rescales them
// to DE431 (about -0.9 x 0.05 x ((year - 1955) / 100)^2 s); hence the
// tolerances.
TEST_F(SkyFiles, DeltaTFollowsThePublishedModel) {
  struct Case {
    int year;
    double seconds;
    double tolerance;
    const char* source;
  };
  const Case cases[] = {
      {-5000, 151067.0, 0.01 * 151067.0, "parabola"},
      {-3000, 75342.0, 0.01 * 75342.0, "parabola"},
      {-500, 16939.6, 0.02 * 16939.6, "Table S15.2020"},
      {0, 10441.3, 0.02 * 10441.3, "Table S15.2020"},
      {1000, 1650.4, 0.15 * 1650.4, "Table S15.2020"},
      {1600, 109.1, 25.0, "Table S15.2020"},
  };
  const sky::DeltaT model;
  for (const Case& c : cases) {
    const double ut = calendar::calendar_to_jd(c.year, 1, 1);
    expect_near(sky::delta_t_seconds(model, ut), c.seconds, c.tolerance, "delta_t_seconds",
                std::to_string(c.year) + " (" + c.source + ")");
  }
  sky::DeltaT fixed;
  fixed.fixed = true;
  fixed.fixed_seconds = 3600.0;
  EXPECT_EQ(sky::delta_t_seconds(fixed, 1538432.0), 3600.0);
  EXPECT_DOUBLE_EQ(sky::tt_of_ut(fixed, 1538432.0), 1538432.0 + 1.0 / 24.0);
}

// Local mean time to UT: noon at 45 deg east is 9h UT, at 90 deg west 18h UT.
TEST(SkyTime, LocalMeanTimeToUt) {
  const double jd0 = calendar::calendar_to_jd(-500, 3, 4);
  EXPECT_DOUBLE_EQ(sky::ut_of_local_time(jd0, 12, 0, 45.0), jd0 + 9.0 / 24.0);
  EXPECT_DOUBLE_EQ(sky::ut_of_local_time(jd0, 12, 0, -90.0), jd0 + 18.0 / 24.0);
  EXPECT_DOUBLE_EQ(sky::ut_of_local_time(jd0, 0, 0, 0.0), jd0);
  EXPECT_DOUBLE_EQ(sky::ut_of_local_time(jd0, 24, 0, 0.0), jd0 + 1.0);
  expect_near(sky::ut_of_local_time(jd0, 6, 30, 15.0), jd0 + 5.5 / 24.0, 1e-9, "ut_of_local_time",
              "06:30 at 15 deg east is 05:30 UT");
}

TEST_F(SkyFiles, RangeOutsideTheCoverageStopsWithTheCoverage) {
  const io::Stop s = stop_of([] {
    sky::require_covered(info_, -4000000.0, 2451545.0, "years -15000 to 1999");
  });
  EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
  EXPECT_EQ(s.text.rfind("years -15000 to 1999 need JD -4000000.0 to 2451545.0 (TT), outside "
                         "the coverage of the Swiss Ephemeris files (DE431): JD ",
                         0),
            0u)
      << s.text;
  EXPECT_NE(s.text.find("(-12999-"), std::string::npos) << s.text;
  EXPECT_EQ(s.text.find('\n'), std::string::npos);
  const io::Stop p = stop_of([] {
    sky::SkyPositions out;
    sky::sky_positions(sky::position_request(info_, sky::Observer{}), 9e6, out);
  });
  EXPECT_EQ(p.kind, io::Stop::Kind::Failure);
  EXPECT_EQ(p.text.rfind("JD 9000000.0 (TT) is outside the ephemeris's coverage", 0), 0u)
      << p.text;
}

// The failures of opening. Each test opens its own ephemeris; the shared one
// of SkyFiles is opened again by its suite.
class SkyOpen : public ::testing::Test {
 protected:
  void TearDown() override { sky::close_ephemeris(); }
  testsupport::TempDir dir_;
};

TEST_F(SkyOpen, MissingFilesNameTheFolderAndThePackage) {
  sky::EphemerisChoice c;
  c.folder = dir_.path();
  sky::EphemerisInfo info;
  const io::Stop s = stop_of([&] { sky::open_ephemeris(c, info); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
  EXPECT_EQ(s.exit_status(), 1);
  EXPECT_EQ(s.text, "Swiss Ephemeris files missing: sepl_18.se1 not found in " + dir_.path() +
                        "; install the Debian package swe-data, or give their folder with "
                        "--ephe-path");
}

// The library prefers SE_EPHE_PATH to the folder a program gives; a folder
// given still wins here, and without one the variable's folder is searched.
TEST_F(SkyOpen, EnvironmentPathAndFolderGiven) {
  sky::EphemerisInfo info;
  ::setenv("SE_EPHE_PATH", "/usr/share/libswe/ephe", 1);
  sky::EphemerisChoice c;
  c.folder = dir_.path();
  io::Stop s = stop_of([&] { sky::open_ephemeris(c, info); });
  EXPECT_NE(s.text.find("not found in " + dir_.path() + ";"), std::string::npos) << s.text;
  ::setenv("SE_EPHE_PATH", dir_.path().c_str(), 1);
  s = stop_of([&] { sky::open_ephemeris(sky::EphemerisChoice{}, info); });
  EXPECT_NE(s.text.find("not found in " + dir_.path() + ";"), std::string::npos) << s.text;
  EXPECT_NE(s.text.find("swe-data"), std::string::npos) << s.text;
  ::unsetenv("SE_EPHE_PATH");
}

TEST_F(SkyOpen, MissingOrBadJplFile) {
  sky::EphemerisChoice c;
  c.kind = sky::EphemerisKind::Jpl;
  c.jpl_file = dir_.file("de441.eph");
  sky::EphemerisInfo info;
  io::Stop s = stop_of([&] { sky::open_ephemeris(c, info); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
  EXPECT_EQ(s.text, "JPL ephemeris file not found: " + c.jpl_file +
                        " (--jpl): No such file or directory");
  {
    std::FILE* f = std::fopen(c.jpl_file.c_str(), "wb");
    const std::string junk(4000, 'x');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  s = stop_of([&] { sky::open_ephemeris(c, info); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
  EXPECT_EQ(s.text, "not a JPL DE file (no time range in its header): " + c.jpl_file);
}

// The analytic ephemeris on purpose: its range, and its positions near the
// files' (its makers state under 1" for the planets and a few for the Moon
// near our time; at -500 its Moon is 59" off, hence 0.03 deg).
TEST_F(SkyOpen, MoshierOnPurpose) {
  sky::EphemerisChoice c;
  c.kind = sky::EphemerisKind::Moshier;
  sky::EphemerisInfo info;
  sky::open_ephemeris(c, info);
  EXPECT_EQ(info.first_tt, 625000.5);
  EXPECT_EQ(info.last_tt, 2818000.5);
  EXPECT_EQ(sky::kind_text(info), "Moshier analytic ephemeris");
  sky::SkyPositions m;
  sky::sky_positions(sky::position_request(info, sky::Observer{}), 1538432.0, m);
  sky::close_ephemeris();
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  sky::SkyPositions f;
  sky::sky_positions(sky::position_request(info, sky::Observer{}), 1538432.0, f);
  for (int b = 0; b < kav::kBodies; ++b)
    EXPECT_NEAR(half_turn(m.lon_deg[b] - f.lon_deg[b]), 0.0, 0.03) << kav::kBodyName[b];
}

}  // namespace test_sky_ephemeris
}  // namespace
