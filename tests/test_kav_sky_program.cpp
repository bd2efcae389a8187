// kav_sky as a user runs it: bad inputs (message, status, no file left),
// --positions against published check values, an interrupted run.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "kav_sky_support.h"

namespace {

using kavskytest::kav_sky;
using testsupport::TempDir;

constexpr const char* kGood =
    "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n# best\n11.1 4.1 6.2 7.9 6.4 10.6 11.5\n";

// Files in a folder (the temporary names of the outputs start with ".").
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct BadCase {
  const char* name;
  const char* horoscope;               // written to h.txt unless null
  std::vector<std::string> args;       // "DIR" is replaced by the test folder
  int status;
  std::vector<std::string> in_error;   // all must appear in the one line
};

TEST(KavSkyProgram, BadInputsEndWithOneLineTheRightStatusAndNoFile) {
  const std::vector<BadCase> cases = {
      {"unknown option", kGood, {"h.txt", "--frobnicate"}, 2, {"--frobnicate"}},
      {"bad number", kGood, {"h.txt", "--lon", "east"}, 2, {"--lon", "east"}},
      {"longitude out of range", kGood, {"h.txt", "--lon", "200"}, 2, {"--lon"}},
      {"bad time", kGood, {"h.txt", "--time", "25:00"}, 2, {"--time", "25:00"}},
      {"bad theory", kGood, {"h.txt", "--theory", "ptolemy"}, 2, {"--theory"}},
      {"years reversed", kGood, {"h.txt", "--from", "100", "--to", "0"}, 2, {"--from 100", "--to 0"}},
      {"bad positions date", kGood, {"--positions", "1999-02-30"}, 2, {"--positions", "1999-02-30"}},
      {"missing horoscope", nullptr, {"nothere.txt"}, 1, {"nothere.txt"}},
      {"short block", "# lower\n11 4 6 7 6\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "line 3", "lower limits", "venus missing"}},
      {"file ends in a block", "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7\n", {"h.txt"}, 1,
       {"h.txt", "upper limits", "3 values: jupiter missing"}},
      {"word in a block", "# lower\n11 4 six 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "line 2", "'six' is not a number", "lower limits saturn"}},
      {"decimal comma", "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n# best\n11,57 4 6 7 6 10 11\n",
       {"h.txt"}, 1, {"h.txt", "line 6", "decimal comma", "11,57", "best points sun"}},
      {"extra value", "# lower\n11 4 6 7 6 10 11 3\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "line 2", "extra value '3'", "lower limits"}},
      {"no upper block", "# lower\n11 4 6 7 6 10 11\n", {"h.txt"}, 1, {"h.txt", "no upper limits block"}},
      {"value off the scale", "# lower\n11 4 6 7 6 10 31\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "line 2", "31", "mercury"}},
      {"range beyond the files", kGood, {"h.txt", "--theory", "sky", "--from", "-14000"}, 1,
       {"years -14000 to 1999", "coverage"}},
      {"range beyond Moshier", kGood, {"h.txt", "--theory", "sky", "--moshier", "--from", "-3500"}, 1,
       {"years -3500 to 1999", "coverage", "Moshier"}},
      {"no ephemeris files", kGood, {"h.txt", "--theory", "sky", "--ephe-path", "DIR/empty"}, 1,
       {"DIR/empty", "swe-data"}},
      {"classic without series", kGood, {"h.txt", "--theory", "classic"}, 1, {"SERIES85", "--series"}},
      {"series that is no series", kGood, {"h.txt", "--theory", "classic", "--series", "h.txt"}, 1,
       {"cannot read the lunar series h.txt", "F2002", "READ(h.txt)", "line 1"}},
      {"CSV in a missing folder", kGood, {"h.txt", "--theory", "sky", "--csv", "DIR/none/out.csv"}, 1,
       {"CSV", "DIR/none/out.csv"}},
      // The CSV is opened first and must go too; a file as folder fails
      // even for root, unlike a folder without write permission.
      {"JSON under a file", kGood,
       {"h.txt", "--theory", "sky", "--csv", "out.csv", "--json", "DIR/h.txt/out.json"}, 1,
       {"JSON", "DIR/h.txt/out.json", "Not a directory"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory(dir.file("empty"));
    if (c.horoscope) testsupport::write_file(dir.file("h.txt"), c.horoscope);
    const std::vector<std::string> before = files_in(dir.path());
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a.rfind("DIR/", 0) == 0) a = dir.path() + a.substr(3);
    const testsupport::ProcessResult r = kav_sky(args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::vector<std::string> lines = testsupport::console_lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << "one line: " << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    for (std::string want : c.in_error) {
      if (want.rfind("DIR/", 0) == 0) want = dir.path() + want.substr(3);
      EXPECT_NE(lines[0].find(want), std::string::npos) << "'" << want << "' not in: " << lines[0];
    }
    EXPECT_EQ(files_in(dir.path()), before) << "a file was left";
  }
}

// Apparent geocentric longitudes on the mean ecliptic and equinox of J2000,
// no nutation, at UT = JD 2451545.0 (TT = UT + ΔT), from the project's notes
// on the Swiss Ephemeris (check values computed with the library's own test
// program, 4 decimals). JD 2451545.0 UT is 12:00 at longitude 0 on
// 19 December 1999 of the Julian calendar.
TEST(KavSkyProgram, PositionsAtJ2000MatchTheCheckValues) {
  TempDir dir;
  const testsupport::ProcessResult r =
      kav_sky({"--positions", "1999-12-19", "--time", "12:00", "--lon", "0", "--theory", "sky"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("JD 2451545.000000 (UT)"), std::string::npos) << r.out;
  const struct {
    const char* body;
    double deg;
  } want[] = {{"sun", 280.3728},    {"moon", 223.3276},  {"saturn", 40.3995}, {"jupiter", 25.2570},
              {"mars", 327.9672},   {"venus", 241.5697}, {"mercury", 271.8931}};
  for (const auto& w : want) {
    const std::size_t at = r.out.find("\n" + std::string(w.body) + " ");
    ASSERT_NE(at, std::string::npos) << w.body;
    const double got = std::stod(r.out.substr(at + 1 + std::strlen(w.body)));
    // Both rounded to 4 decimals.
    EXPECT_NEAR(got, w.deg, 1.5e-4) << w.body;
  }
}

TEST(KavSkyProgram, PositionsGiveBothTheoriesAndTheScale) {
  TempDir dir;
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  // The series may have any name.
  std::filesystem::rename(dir.file("SERIES85"), dir.file("moon.series"));
  const testsupport::ProcessResult r = kav_sky({"--positions", "-0500-03-04", "--series", "moon.series"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // 4 March -500: JDN = d + (153 m' + 2) / 5 + 365 y' + y' / 4 - 32083 with
  // y' = -500 + 4800 = 4300, m' = 0: 4 + 1569500 + 1075 - 32083 = 1538496.
  EXPECT_NE(r.out.find("day number:  1538496.0"), std::string::npos) << r.out;
  // ΔT near -500 by the model: about 4.7 hours.
  const std::size_t at = r.out.find("delta T ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(r.out.substr(at + 8)) / 3600.0, 4.7, 0.2);
}

TEST(KavSkyProgram, AnInterruptedRunLeavesNoFile) {
  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  const std::vector<std::string> before = files_in(dir.path());
  testsupport::Command c;
  c.argv = {kavskytest::program(), "h.txt", "--theory", "sky", "--every-day", "--csv", "o.csv", "--json", "o.json"};
  c.cwd = dir.path();
  c.signal = SIGTERM;
  c.signal_when_out_has = "decides";
  const testsupport::ProcessResult r = testsupport::run(c);
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(files_in(dir.path()), before);
}

TEST(KavSkyProgram, HelpStartsWithAnExampleAndVersionNamesTheProgram) {
  TempDir dir;
  const testsupport::ProcessResult h = kav_sky({"--help"}, dir.path());
  EXPECT_EQ(h.status, 0);
  const std::size_t example = h.out.find("Example:"), usage = h.out.find("Usage:");
  ASSERT_NE(example, std::string::npos);
  EXPECT_LT(example, usage);
  const testsupport::ProcessResult v = kav_sky({"--version"}, dir.path());
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("kav_sky ", 0), 0u) << v.out;
}

}  // namespace
