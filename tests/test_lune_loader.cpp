// Loader of the lunar series: small SERIES85 files written by the tests into a
// scratch working directory, read with load_lunar_series.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/constants.h"
#include "dialogue/series.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "io/units.h"
#include "series_fixture.h"
#include "support.h"

namespace {
namespace test_lune_loader {

using dialogue::load_lunar_series;
using ephemeris::lunar_series;
using testsupport::expect_near;

// One record: multipliers (main problem: D l' l F in m[0..3]; perturbations:
// Me V T Ma J S U N zeta D l' l F), phase in degrees (perturbations only) and amplitude.
struct Rec {
  std::array<int, 13> m{};
  double phase = 0.0;
  double amp = 0.0;
};
Rec amp(double a) {
  Rec r;
  r.amp = a;
  return r;
}
std::vector<Rec> amps(std::initializer_list<double> list) {
  std::vector<Rec> v;
  for (double a : list) v.push_back(amp(a));
  return v;
}
std::vector<Rec> many(int n, double a) { return std::vector<Rec>(static_cast<std::size_t>(n), amp(a)); }

// Blocks 1..12 in file order, index 0..11: main V U R, then powers 0, 1, 2 of V U R.
using Blocks = std::array<std::vector<Rec>, 12>;
int pert_block(int power, int coord) { return 3 + 3 * power + coord; }  // index 0..11

std::vector<std::string> series_lines(const Blocks& b) {
  std::vector<std::string> lines;
  for (int k = 0; k < 12; ++k) {
    lines.push_back(testsupport::series_header(static_cast<int>(b[k].size())));
    for (std::size_t j = 0; j < b[k].size(); ++j) {
      const int n = static_cast<int>(j + 1);
      const Rec& r = b[k][j];
      lines.push_back(k < 3 ? testsupport::series_main_record(n, {r.m[0], r.m[1], r.m[2], r.m[3]}, r.amp)
                            : testsupport::series_pert_record(n, r.m, r.phase, r.amp));
    }
  }
  return lines;
}

// 1-based line of record j (0: the header) of block index k.
int line_of(const Blocks& b, int k, int j) {
  int line = 1;
  for (int i = 0; i < k; ++i) line += 1 + static_cast<int>(b[i].size());
  return line + j;
}

void write_lines(const std::vector<std::string>& lines) {
  testsupport::write_file("SERIES85", testsupport::crlf(lines));
}

// Every test runs in a Sandbox: a fresh working folder where SERIES85 is
// written, the console going to a file there.
class LuneLoader : public ::testing::Test {
 protected:
  // Closes the units a stop left open; the console stays on the scratch file.
  void reset_units() { box_.reset_units(); }
  std::string console_text() { return box_.console(); }
  // Loads and expects a stop; returns it.
  io::Stop load_stop(int level = 3) {
    return testsupport::stop_of([&] { load_lunar_series(level); });
  }

  testsupport::Sandbox box_;
};

const std::string kConsoleLines = "    READING THE SERIES\n    WAIT A MOMENT, PLEASE.....\n";

TEST_F(LuneLoader, KeepsWholeBlocksWithNothingBelowThresholdAndIgnoresTrailingLines) {
  Blocks b;
  b[0] = amps({22639.5, -4586.4, 2369.9});
  b[1] = amps({18461.2});
  b[2] = amps({-20905.3, 2.0});  // 2 km is the threshold itself: kept, reading goes on
  b[pert_block(0, 0)] = amps({14.2, -1.0});
  b[pert_block(1, 2)] = amps({0.06, 0.07});
  b[pert_block(2, 1)] = amps({0.001});
  std::vector<std::string> lines = series_lines(b);
  lines.push_back("  this line comes after block 12 and is never read");
  write_lines(lines);

  load_lunar_series(3);

  EXPECT_EQ(console_text(), kConsoleLines);
  const int want_main[3] = {3, 1, 2};
  const int want_pert[3][3] = {{2, 0, 0}, {0, 0, 1}, {0, 2, 0}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(lunar_series.main_count[c], want_main[c]) << "coordinate " << c;
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(lunar_series.pert_count[c][p], want_pert[c][p]) << "coordinate " << c << " power " << p;
  }
  EXPECT_EQ(lunar_series.main_amp[0][1], -4586.4);
  EXPECT_EQ(lunar_series.main_amp[2][1], 2.0);
  EXPECT_EQ(lunar_series.pert_amp[2][1], 0.07);
}

// Each block holds thr, -thr (equal magnitudes are kept), -(thr - 0.00001)
// (the first below: stored and counted) and 5 (dropped): three terms kept in
// every block exactly when each block is cut at its own threshold.
TEST_F(LuneLoader, CutsEveryBlockAtTheThresholdOfItsLevelCoordinateAndPower) {
  struct Case {
    int level;
    double thr[3][3];  // [coordinate][power]; the main problem uses power 0
  };
  const Case cases[] = {
      {1, {{0.01, 0.0003, 0.00001}, {0.01, 0.0003, 0.00001}, {0.02, 0.0006, 0.00002}}},
      {2, {{0.5, 0.015, 0.0005}, {0.5, 0.015, 0.0005}, {1.0, 0.03, 0.001}}},
      {3, {{1.0, 0.03, 0.001}, {1.0, 0.03, 0.001}, {2.0, 0.06, 0.002}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE("level " + std::to_string(cs.level));
    Blocks b;
    for (int c = 0; c < 3; ++c) {
      const double t0 = cs.thr[c][0];
      b[c] = amps({t0, -t0, -(t0 - 0.00001), 5.0});
      for (int p = 0; p < 3; ++p) {
        const double t = cs.thr[c][p];
        b[pert_block(p, c)] = amps({t, -t, -(t - 0.00001), 5.0});
      }
    }
    write_lines(series_lines(b));
    load_lunar_series(cs.level);
    reset_units();
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(lunar_series.main_count[c], 3) << "main, coordinate " << c;
      EXPECT_EQ(lunar_series.main_amp[c][0], cs.thr[c][0]);
      for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(lunar_series.pert_count[c][p], 3) << "coordinate " << c << " power " << p;
        EXPECT_EQ(lunar_series.pert_amp[c][3 * p], cs.thr[c][p]) << "coordinate " << c << " power " << p;
      }
    }
  }
}

TEST_F(LuneLoader, KeepsThreeOfFiveThreeHalfTwoAndStoresHigherPowersAfterTheKeptTerms) {
  Blocks b;
  b[0] = amps({5.0, 3.0, 0.5, 2.0});  // the third is the first below 1": stored, the fourth skipped
  b[1] = amps({7.0});                 // read right after the skipped record
  b[pert_block(0, 0)] = amps({5.0, 3.0, 0.5, 2.0, 4.0});
  b[pert_block(1, 0)] = amps({0.25, 0.01, 0.5});
  b[pert_block(2, 0)] = amps({0.002, 0.003});
  b[pert_block(1, 1)] = amps({0.04});  // latitude: power 0 empty, power 1 starts at the front
  b[pert_block(0, 2)] = amps({3.0, 1.0, 9.0});
  b[pert_block(2, 2)] = amps({0.004});
  write_lines(series_lines(b));

  load_lunar_series(3);

  EXPECT_EQ(lunar_series.main_count[0], 3);
  EXPECT_EQ(lunar_series.main_amp[0][2], 0.5);
  EXPECT_EQ(lunar_series.main_count[1], 1);
  EXPECT_EQ(lunar_series.main_amp[1][0], 7.0);

  EXPECT_EQ(lunar_series.pert_count[0][0], 3);
  EXPECT_EQ(lunar_series.pert_count[0][1], 2);
  EXPECT_EQ(lunar_series.pert_count[0][2], 2);
  const double lon_terms[] = {5.0, 3.0, 0.5, 0.25, 0.01, 0.002, 0.003};
  for (int j = 0; j < 7; ++j) EXPECT_EQ(lunar_series.pert_amp[0][j], lon_terms[j]) << "term " << j;

  EXPECT_EQ(lunar_series.pert_count[1][0], 0);
  EXPECT_EQ(lunar_series.pert_count[1][1], 1);
  EXPECT_EQ(lunar_series.pert_amp[1][0], 0.04);

  EXPECT_EQ(lunar_series.pert_count[2][0], 2);  // 1 km is below the 2 km of the distance
  EXPECT_EQ(lunar_series.pert_count[2][1], 0);
  EXPECT_EQ(lunar_series.pert_count[2][2], 1);
  EXPECT_EQ(lunar_series.pert_amp[2][2], 0.004);
}

TEST_F(LuneLoader, EmptyBlocksAreFollowedDirectlyByTheNextHeader) {
  Blocks b;  // blocks 1, 3, 5, ... empty
  for (int k = 1; k < 12; k += 2) b[k] = amps({10.0 + k, 20.0 + k});
  write_lines(series_lines(b));

  load_lunar_series(3);

  for (int k = 0; k < 12; ++k) {
    const int want = k % 2 ? 2 : 0;
    if (k < 3) {
      EXPECT_EQ(lunar_series.main_count[k], want) << "block " << k + 1;
      if (want) {
        EXPECT_EQ(lunar_series.main_amp[k][1], 20.0 + k);
      }
    } else {
      const int p = (k - 3) / 3, c = (k - 3) % 3;
      EXPECT_EQ(lunar_series.pert_count[c][p], want) << "block " << k + 1;
    }
  }
  // Each power follows the kept terms of the lower ones, empty blocks adding none.
  EXPECT_EQ(lunar_series.pert_amp[0][2], 19.0);  // block 10 after block 4 (block 7 empty)
  EXPECT_EQ(lunar_series.pert_amp[1][0], 17.0);  // block 8 (block 5 empty)
  EXPECT_EQ(lunar_series.pert_amp[2][2], 21.0);  // block 12 after block 6 (block 9 empty)
}

// The fundamental arguments of ELP 2000-82B as published (M. Chapront-Touzé and
// J. Chapront, "The lunar ephemeris ELP 2000", Astron. Astrophys. 124, 50
// (1983); the same constants in the reference subroutine ELP82B of catalogue
// VI/79 at the Strasbourg data centre): polynomials in T (Julian centuries
// from J2000), start in degrees, minutes, seconds, then arc seconds per
// century^k for k = 1 .. 4.
struct Polynomial {
  double start;  // arc seconds
  double c[4];   // arc seconds per century^k, k = 1 .. 4
};
constexpr double dms(double d, double m, double s) { return (d * 60.0 + m) * 60.0 + s; }
// Mean longitude of the Moon W1, of its perigee W2 and node W3, of the
// Earth-Moon barycentre T and of its perihelion (varpi'), mean ecliptic and
// equinox of date; the precession constant p, "/cy.
constexpr Polynomial kW1 = {dms(218, 18, 59.95571), {1732559343.73604, -5.8883, 0.006604, -0.00003169}};
constexpr Polynomial kW2 = {dms(83, 21, 11.67475), {14643420.2632, -38.2776, -0.045047, 0.00021301}};
constexpr Polynomial kW3 = {dms(125, 2, 40.39816), {-6967919.3622, 6.3622, 0.007625, -0.00003586}};
constexpr Polynomial kEarth = {dms(100, 27, 59.22059), {129597742.2758, -0.0202, 0.000009, 0.00000015}};
constexpr Polynomial kPerihelion = {dms(102, 56, 14.42753), {1161.2283, 0.5327, -0.000138, 0.0}};
constexpr double kPrecession = 5029.0966;
// Mean longitudes of the planets that ELP 2000-82B takes from VSOP82 (same
// source): Me V (T above) Ma J S U N, start and rate.
constexpr Polynomial kPlanet[8] = {
    {dms(252, 15, 3.25986), {538101628.68898}}, {dms(181, 58, 47.28305), {210664136.43355}},
    {kEarth.start, {kEarth.c[0]}},             {dms(355, 25, 59.78866), {68905077.59284}},
    {dms(34, 21, 5.34212), {10925660.42861}},   {dms(50, 4, 38.89694), {4399609.65932}},
    {dms(314, 3, 18.01841), {1542481.19393}},   {dms(304, 20, 55.19575), {786550.32074}},
};

// a - b + turn degrees, coefficient by coefficient (every start then lies in
// [0, 360) degrees, as the loader's do).
Polynomial difference(const Polynomial& a, const Polynomial& b, double turn = 0.0) {
  Polynomial d{a.start - b.start + turn * 3600.0, {}};
  for (int k = 0; k < 4; ++k) d.c[k] = a.c[k] - b.c[k];
  return d;
}

// Phase polynomials of the loaded terms against the Delaunay arguments formed
// from the published ones by D = W1 - T + 180 degrees, l' = T - varpi',
// l = W1 - W2, F = W1 - W3, and zeta = W1 + p T. Each of the two terms of a
// difference and the loader's value are rounded to the same last digit, so
// they agree to three half units of it; l' is also published without a T^4
// term, 1.5e-7" away from the difference, which its tolerance allows.
TEST_F(LuneLoader, BuildsPhasePolynomialsFromTheFundamentalArguments) {
  constexpr double to_asec = kav::kArcsecPerRadian;  // radians to arc seconds
  const Polynomial del[4] = {difference(kW1, kEarth, 180.0), difference(kEarth, kPerihelion, 360.0),
                             difference(kW1, kW2), difference(kW1, kW3)};
  const char* const del_name[4] = {"D", "l'", "l", "F"};
  // Three half units in the last published digit of each power; l' as above.
  const double tol[4][5] = {{1.5e-5, 1.5e-4, 1.5e-4, 1.5e-6, 1.5e-8},
                            {1.5e-5, 1.5e-4, 1.5e-4, 1.5e-6, 2e-7},
                            {1.5e-5, 1.5e-4, 1.5e-4, 1.5e-6, 1.5e-8},
                            {1.5e-5, 1.5e-4, 1.5e-4, 1.5e-6, 1.5e-8}};
  // Me V T Ma J S U N zeta D l' l F: start and rate.
  Polynomial arg[13];
  for (int a = 0; a < 8; ++a) arg[a] = kPlanet[a];
  arg[8] = {kW1.start, {kW1.c[0] + kPrecession}};
  for (int a = 0; a < 4; ++a) arg[9 + a] = del[a];

  Blocks b;
  // Main problem: one Delaunay argument at a time, then a mixed term, then
  // the constant distance term.
  for (int a = 0; a < 4; ++a) {
    Rec r = amp(10.0);
    r.m[a] = 1;
    b[0].push_back(r);
  }
  Rec mixed = amp(10.0);
  mixed.m = {2, -1, 1, -2};
  b[0].push_back(mixed);
  b[2] = {amp(385000.5), mixed};
  b[2][1].amp = 100.0;
  // Perturbations: one argument at a time with a phase of 30.5 degrees, then
  // a term with every multiplier.
  for (int a = 0; a < 13; ++a) {
    Rec r = amp(2.0);
    r.m[a] = a == 4 ? -2 : 1;
    r.phase = 30.5;
    b[pert_block(0, 0)].push_back(r);
  }
  Rec all = amp(2.0);
  all.m.fill(1);
  all.phase = 359.99999;
  b[pert_block(0, 0)].push_back(all);
  write_lines(series_lines(b));

  load_lunar_series(3);

  const std::string routine = "load_lunar_series";
  ASSERT_EQ(lunar_series.main_count[0], 5);
  for (int a = 0; a < 4; ++a) {
    const std::string name = std::string("main problem, ") + del_name[a];
    expect_near(lunar_series.main_phase[0][a][0] * to_asec, del[a].start,
                tol[a][0], routine, name + ", T^0");
    for (int k = 1; k <= 4; ++k)
      expect_near(lunar_series.main_phase[0][a][k] * to_asec, del[a].c[k - 1], tol[a][k], routine,
                  name + ", T^" + std::to_string(k));
  }
  // 2D - l' + l - 2F.
  const int mult[4] = {2, -1, 1, -2};
  double mix_start = 0.0, mix_tol = 0.0;
  for (int k = 0; k <= 4; ++k) {
    double want = 0.0, tolerance = 0.0;
    for (int a = 0; a < 4; ++a) {
      want += mult[a] * (k == 0 ? del[a].start : del[a].c[k - 1]);
      tolerance += std::abs(mult[a]) * tol[a][k];
    }
    if (k == 0) {
      mix_start = want;
      mix_tol = tolerance;
    }
    expect_near(lunar_series.main_phase[0][4][k] * to_asec, want, tolerance, routine,
                "main problem, 2D - l' + l - 2F, T^" + std::to_string(k));
  }
  // The distance is a cosine series: a quarter turn more.
  ASSERT_EQ(lunar_series.main_count[2], 2);
  expect_near(lunar_series.main_phase[2][0][0], kav::kPi / 2, 4e-15, routine, "distance, constant term");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(lunar_series.main_phase[2][0][k], 0.0);
  expect_near(lunar_series.main_phase[2][1][0] * to_asec, mix_start + 324000.0, mix_tol, routine,
              "distance, 2D - l' + l - 2F, T^0");

  // Perturbations: start and rate; D l' l F to the tolerances above, the
  // planets and zeta (typed as published) to half a unit of their last digit.
  const char* const arg_name[13] = {"Me", "V", "T", "Ma", "J", "S", "U", "N", "zeta", "D", "l'", "l", "F"};
  auto tol_of = [&](int a, int k) { return a >= 9 ? tol[a - 9][k] : 5e-6; };
  ASSERT_EQ(lunar_series.pert_count[0][0], 14);
  for (int a = 0; a < 13; ++a) {
    const double m = a == 4 ? -2.0 : 1.0;
    const std::string name = std::string("perturbation, ") + (a == 4 ? "-2 " : "") + arg_name[a];
    expect_near(lunar_series.pert_phase[0][a][0] * to_asec,
                30.5 * 3600.0 + m * arg[a].start, std::fabs(m) * tol_of(a, 0),
                routine, name + ", start");
    expect_near(lunar_series.pert_phase[0][a][1] * to_asec, m * arg[a].c[0], std::fabs(m) * tol_of(a, 1),
                routine, name + ", rate");
  }
  double sum0 = 359.99999 * 3600.0, sum1 = 0.0, tol0 = 0.0, tol1 = 0.0;
  for (int a = 0; a < 13; ++a) {
    sum0 += arg[a].start;
    sum1 += arg[a].c[0];
    tol0 += tol_of(a, 0);
    tol1 += tol_of(a, 1);
  }
  expect_near(lunar_series.pert_phase[0][13][0] * to_asec, sum0, tol0, routine,
              "perturbation, every multiplier 1, start");
  expect_near(lunar_series.pert_phase[0][13][1] * to_asec, sum1, tol1, routine,
              "perturbation, every multiplier 1, rate");
}

TEST_F(LuneLoader, ConstantDistanceTermGivesItsAmplitudeAtEveryTime) {
  Blocks b;
  b[2] = amps({385000.52899});
  write_lines(series_lines(b));
  load_lunar_series(3);
  for (double T : {0.0, 1.0, -0.37, -49.99, 12.5}) {
    double lon, lat, dist;
    ephemeris::moon_longitude(T, lon, lat, dist);
    EXPECT_EQ(dist, 385000.52899) << "T = " << T;  // A sin(pi/2) = A: not rotated, not scaled
  }
}

// A missing SERIES85 (reported, not created, status 1) is a case of the table
// in test_hardening.cpp, for both programs.

void append(std::vector<Rec>& block, const std::vector<Rec>& more) {
  block.insert(block.end(), more.begin(), more.end());
}

// The capacity is checked on the terms kept: a header may announce more.
// Canaries sit right after each array in memory: phase 0 of the first
// main-problem term (after the main amplitudes), the first latitude
// perturbation (after longitude's) and phase 0 of the first longitude
// perturbation (after the distance amplitudes).
TEST_F(LuneLoader, CapacityIsCheckedOnTheTermsKept) {
  struct Case {
    const char* name;
    std::function<void(Blocks&)> fill;
    int block, record;  // block index 0..11 and record of the failure; block -1: loads
    const char* detail;
  };
  const Case cases[] = {
      {"main block of 219 terms", [](Blocks& b) { b[2] = many(219, 10.0); }, 2, 219,
       "block 3 (main problem, distance): line %d: term 219, room for 218 main-problem terms"},
      {"main block of 218 terms", [](Blocks& b) { b[2] = many(218, 10.0); }, -1, 0, ""},
      {"main block of 250 cut at 10",
       [](Blocks& b) {
         append(b[0], many(249, 10.0));
         b[0][9].amp = 0.5;
       },
       -1, 0, ""},
      {"powers 0 and 1 of longitude beyond 423",
       [](Blocks& b) {
         append(b[pert_block(0, 0)], many(299, 5.0));
         b[pert_block(1, 0)] = many(200, 1.0);
       },
       pert_block(1, 0), 124,
       "block 7 (power 1 perturbations, longitude): line %d: term 424, room for 423 perturbation "
       "terms of the coordinate"},
      {"423 terms over three powers",
       [](Blocks& b) {
         append(b[pert_block(0, 1)], many(199, 5.0));
         b[pert_block(1, 1)] = many(200, 1.0);
         b[pert_block(2, 1)] = many(23, 1.0);
       },
       -1, 0, ""},
      {"power 2 of the distance beyond 423",
       [](Blocks& b) {
         b[pert_block(0, 2)] = many(423, 5.0);
         b[pert_block(2, 2)] = amps({1.0});
       },
       pert_block(2, 2), 1,
       "block 12 (power 2 perturbations, distance): line %d: term 424, room for 423 perturbation "
       "terms of the coordinate"},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    Blocks b;
    b[0] = amps({6.0});               // no multipliers: phase 0 is 0
    b[pert_block(0, 0)] = amps({6.0});  // no multipliers, phase 0: phase 0 is 0
    b[pert_block(0, 1)] = amps({7.0});
    cs.fill(b);
    write_lines(series_lines(b));
    std::memset(&lunar_series, 0, sizeof lunar_series);
    if (cs.block < 0) {
      EXPECT_NO_THROW(load_lunar_series(3));
    } else {
      const io::Stop s = load_stop();
      char detail[256];
      std::snprintf(detail, sizeof detail, cs.detail, line_of(b, cs.block, cs.record));
      EXPECT_EQ(s.kind, io::Stop::Kind::Error);
      EXPECT_EQ(s.text, std::string("run-time error F2005: READ(SERIES85)\n- more records than the "
                                    "program has room for: ") +
                            detail + "\n");
      EXPECT_EQ(lunar_series.main_phase[0][0][0], 0.0);
      if (cs.block >= 3) {
        EXPECT_EQ(lunar_series.pert_amp[1][0], 7.0);
      }
      EXPECT_EQ(lunar_series.pert_phase[0][0][0], 0.0);
      for (int c = 0; c < 3; ++c) {
        EXPECT_LE(lunar_series.main_count[c], ephemeris::series85::kMainCapacity);
        EXPECT_LE(lunar_series.pert_count[c][0] + lunar_series.pert_count[c][1] +
                      lunar_series.pert_count[c][2],
                  ephemeris::series85::kPertCapacity);
      }
    }
    reset_units();
  }
}

// A damaged file ends with the report naming SERIES85 and the line at fault.
TEST_F(LuneLoader, DamagedFileNamesTheLine) {
  Blocks b;
  b[0] = amps({5.0, 3.0, 0.5, 2.0});
  b[1] = amps({4.0, 2.0});
  b[pert_block(0, 0)] = amps({3.0, 2.0});
  b[pert_block(0, 1)] = amps({3.0, 0.1, 2.0});
  b[pert_block(0, 2)] = amps({3.0, 2.5});
  b[pert_block(2, 2)] = amps({0.1});
  const std::vector<std::string> good = series_lines(b);
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> damage;
    int line;  // the line the report names
    const char* report;  // printf form, %d the line
  };
  const int block5_rec1 = line_of(b, pert_block(0, 1), 1);
  const int block12 = line_of(b, pert_block(2, 2), 0);
  const int skipped = line_of(b, 0, 4);  // the record after the cut of block 1
  const int block4 = line_of(b, pert_block(0, 0), 0);
  const int block6_rec2 = line_of(b, pert_block(0, 2), 2);
  const int main1 = line_of(b, 0, 1);
  const Case cases[] = {
      {"empty file", [](auto& l) { l.clear(); }, 1,
       "run-time error F2001: READ(SERIES85)\n- end of file: line %d\n"},
      {"ends inside block 5", [&](auto& l) { l.resize(block5_rec1); }, block5_rec1 + 1,
       "run-time error F2001: READ(SERIES85)\n- end of file: line %d\n"},
      {"ends before the header of block 12", [&](auto& l) { l.resize(block12 - 1); }, block12,
       "run-time error F2001: READ(SERIES85)\n- end of file: line %d\n"},
      {"ends among the skipped records", [&](auto& l) { l.resize(skipped - 1); }, skipped,
       "run-time error F2001: READ(SERIES85)\n- end of file: line %d\n"},
      {"unreadable amplitude",
       [&](auto& l) { l[block6_rec2 - 1].replace(l[block6_rec2 - 1].size() - 9, 9, "  1.2.3  "); },
       block6_rec2, "run-time error F2002: READ(SERIES85)\n- not a number: line %d: '1.2.3'\n"},
      {"amplitude of many digits and a letter: not a number, not out of range",
       [&](auto& l) { l[main1 - 1].replace(l[main1 - 1].size() - 13, 13, "12345678901x."); }, main1,
       "run-time error F2002: READ(SERIES85)\n- not a number: line %d: '12345678901x.'\n"},
      {"unreadable field in a skipped record",
       [&](auto& l) { l[skipped - 1].replace(9, 3, "  x"); }, skipped,
       "run-time error F2002: READ(SERIES85)\n- not a number: line %d: 'x'\n"},
      {"negative record count", [&](auto& l) { l[block4 - 1] = "  -2"; }, block4,
       "run-time error F2003: READ(SERIES85)\n- number out of range: block 4 (power 0 "
       "perturbations, longitude): line %d: record count -2\n"},
      {"record number out of sequence",
       [&](auto& l) { l[block6_rec2 - 1].replace(0, 3, "  3"); }, block6_rec2,
       "run-time error F2003: READ(SERIES85)\n- number out of range: block 6 (power 0 "
       "perturbations, distance): line %d: record number 3 where 2 expected\n"},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    std::vector<std::string> lines = good;
    cs.damage(lines);
    write_lines(lines);
    const io::Stop s = load_stop();
    char want[512];
    std::snprintf(want, sizeof want, cs.report, cs.line);
    EXPECT_EQ(s.kind, io::Stop::Kind::Error);
    EXPECT_EQ(s.text, want);
    reset_units();
  }
  // The undamaged file loads.
  write_lines(good);
  EXPECT_NO_THROW(load_lunar_series(3));
}

TEST_F(LuneLoader, LevelOutsideOneToThreeIsAProgramFault) {
  write_lines(series_lines(Blocks{}));
  for (int level : {0, 4, -3}) {
    ephemeris::open_lunar_series("SERIES85");
    EXPECT_THROW(ephemeris::read_lunar_series(level), std::invalid_argument);
    reset_units();
  }
  EXPECT_EQ(console_text(), "");
}

// A series in another folder, by its path: read without a word on the
// console, and its faults name the path given.
TEST_F(LuneLoader, ReadsTheFileAtAPathSilentlyAndNamesItInFaults) {
  Blocks b;
  b[0] = amps({22639.5, -4586.4});
  std::filesystem::create_directory("elsewhere");
  std::vector<std::string> lines = series_lines(b);
  write_lines(lines);
  std::filesystem::rename("SERIES85", "elsewhere/moon.txt");
  ephemeris::open_lunar_series("elsewhere/moon.txt");
  ephemeris::read_lunar_series(3);
  EXPECT_EQ(ephemeris::lunar_series.main_count[0], 2);
  EXPECT_FALSE(io::is_open(4));
  EXPECT_EQ(console_text(), "");

  lines[1][0] = 'x';  // the first term's record number
  write_lines(lines);
  std::filesystem::rename("SERIES85", "elsewhere/moon.txt");
  ephemeris::open_lunar_series("elsewhere/moon.txt");
  try {
    ephemeris::read_lunar_series(3);
    ADD_FAILURE() << "read_lunar_series did not stop";
  } catch (const io::Stop& s) {
    EXPECT_NE(s.text.find("READ(elsewhere/moon.txt)"), std::string::npos) << s.text;
  }
  reset_units();
  try {
    ephemeris::open_lunar_series("elsewhere/none");
    ADD_FAILURE() << "open_lunar_series did not stop";
  } catch (const io::Stop& s) {
    EXPECT_EQ(s.text, io::fault_report(io::Fault::FileNotFound, io::Statement::Open, "elsewhere/none"));
  }
  EXPECT_FALSE(std::filesystem::exists("elsewhere/none"));
  EXPECT_EQ(console_text(), "");
}

}  // namespace test_lune_loader
}  // namespace
