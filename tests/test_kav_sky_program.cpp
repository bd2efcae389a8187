// kav_sky as a user runs it: bad inputs (message, status, no file left),
// --positions against published check values, an interrupted run, the
// horoscope file as editors leave it, options without effect, standard output
// as an output, dates in their forms, the command line and the JSON header,
// the report's words, a full disk, a narrow terminal, a place on the Earth.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "kav_sky_support.h"
#include "sky/cli/arguments.h"
#include "sky/run/dates.h"
#include "sky/report/progress.h"

namespace {
namespace test_kav_sky_program {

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
      // Read as two values, 11 and 5, the block would hold seven, all on the scale.
      {"decimal comma inside the scale", "# lower\n11,5 4 6 7 6 10\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "line 2", "decimal comma in '11,5'", "lower limits sun"}},
      {"one value", "# lower\n11\n# upper\n0 5 7 8 7 11 0\n", {"h.txt"}, 1,
       {"h.txt", "has 1 value: moon missing"}},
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


// The example horoscope's run over the year 216 by the sky alone (three dates).
std::vector<std::string> sky_216(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"h.txt", "--theory", "sky", "--from", "216", "--to", "216"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A byte-order mark at the start is passed over: the run is the run of the
// file without it. A line of seven numbers before the first "#" line is
// likely a block whose "#" line was lost: a warning, the run goes on.
TEST(KavSkyProgram, HoroscopeFilesAsEditorsLeaveThem) {
  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  const auto plain = kav_sky(sky_216({"--csv", "plain.csv"}), dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  testsupport::write_file(dir.file("h.txt"), "\xEF\xBB\xBF" + std::string(kGood));
  const auto bom = kav_sky(sky_216({"--csv", "bom.csv"}), dir.path());
  ASSERT_EQ(bom.status, 0) << bom.err;
  EXPECT_EQ(bom.err, "");
  EXPECT_EQ(testsupport::read_file(dir.file("bom.csv")), testsupport::read_file(dir.file("plain.csv")));
  EXPECT_EQ(kavskytest::csv_rows(testsupport::read_file(dir.file("bom.csv"))).size(), 4u);

  testsupport::write_file(dir.file("h.txt"), "A comment\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n# best\n"
                                             "11.1 4.1 6.2 7.9 6.4 10.6 11.5\n");
  const auto lost = kav_sky(sky_216(), dir.path());
  EXPECT_EQ(lost.status, 0) << lost.err;
  EXPECT_EQ(lost.err,
            "kav_sky: warning: h.txt: line 2 holds seven numbers before the first '#' line and is read as a "
            "comment: is the '#' line of a block missing?\n");
}

// Options that change nothing in the mode chosen: one warning line each on
// standard error, the run as without them.
TEST(KavSkyProgram, OptionsWithoutEffectAreNamed) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> warned;  // the options warned about, in order
  } cases[] = {
      {{"--positions", "1999-12-19", "--theory", "sky", "--height", "100"}, {"--height"}},
      {{"--positions", "1999-12-19", "--theory", "sky", "--height", "100", "--lat", "30"}, {}},
      {{"--positions", "1999-12-19", "--series", "SERIES85", "--theory", "classic", "--lon", "10", "--time", "06:00",
        "--geometric"},
       {"--lon", "--time", "--geometric"}},
      {{"--positions", "1999-12-19", "--theory", "sky", "--series", "SERIES85"}, {"--series"}},
      {{"--positions", "1999-12-19", "--theory", "sky", "--from", "0", "--csv", "o.csv"}, {"--from", "--csv"}},
      {sky_216({"--any-time", "--time", "06:00"}), {"--time"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    testsupport::write_file(dir.file("h.txt"), kGood);
    ASSERT_TRUE(testsupport::place_real_series(dir.path()));
    const auto r = kav_sky(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = testsupport::console_lines(r.err);
    ASSERT_EQ(lines.size(), c.warned.size()) << r.err;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].rfind("kav_sky: warning: " + c.warned[i] + " has no effect ", 0), 0u) << lines[i];
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.csv")));
  }
}

// "-" as the CSV or the JSON: the dates on standard output, the report on
// standard error, or nowhere with --quiet.
TEST(KavSkyProgram, StandardOutputForTheDates) {
  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  const auto file = kav_sky(sky_216({"--csv", "o.csv", "--json", "o.json"}), dir.path());
  ASSERT_EQ(file.status, 0) << file.err;
  const auto csv = kav_sky(sky_216({"--csv", "-"}), dir.path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, testsupport::read_file(dir.file("o.csv")));
  auto after_command = [](const std::string& report) { return report.substr(report.find("\n  horoscope:")); };
  EXPECT_EQ(after_command(csv.err), after_command(file.out)) << "the report on standard error";
  const auto quiet = kav_sky(sky_216({"--csv", "-", "--quiet"}), dir.path());
  EXPECT_EQ(quiet.out, csv.out);
  EXPECT_EQ(quiet.err, "");
  const auto json = kav_sky(sky_216({"--json", "-", "--quiet"}), dir.path());
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json got = nlohmann::json::parse(json.out);
  const nlohmann::json want = nlohmann::json::parse(testsupport::read_file(dir.file("o.json")));
  EXPECT_EQ(got["dates"], want["dates"]);
  EXPECT_EQ(got["summary"], want["summary"]);
  // With the CSV in a file and the JSON on standard output, both are written.
  const auto both = kav_sky(sky_216({"--json", "-", "--csv", "o2.csv"}), dir.path());
  EXPECT_EQ(testsupport::read_file(dir.file("o2.csv")), testsupport::read_file(dir.file("o.csv")));
  EXPECT_EQ(nlohmann::json::parse(both.out)["dates"], want["dates"]);
}

// Dates and years in every form the help names; the outputs keep one form.
TEST(KavSkyProgram, DatesInTheirForms) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t y = 0, m = 0, d = 0;
  } dates[] = {
      {"-0330-09-20", true, -330, 9, 20}, {"-330-09-20", true, -330, 9, 20}, {"-330-9-2", true, -330, 9, 2},
      {"331 BC-09-20", true, -330, 9, 20}, {"331BC-09-20", true, -330, 9, 20}, {"331-09-20 BC", true, -330, 9, 20},
      {"331-09-20bce", true, -330, 9, 20}, {"BC 331-09-20", true, -330, 9, 20}, {"44 AD-03-15", true, 44, 3, 15},
      {"AD 44-3-15", true, 44, 3, 15},     {"44-03-15 CE", true, 44, 3, 15},    {"+44-03-15", true, 44, 3, 15},
      {"1 BC-02-29", true, 0, 2, 29},      {"0-02-29", true, 0, 2, 29},         {"5 BC-02-29", true, -4, 2, 29},
      {"1999-12-19", true, 1999, 12, 19},  {"1999-02-29", false},               {"4 BC-02-29", false},
      {"0 BC-01-01", false},               {"-331 BC-01-01", false},            {"331 BC-09-20 AD", false},
      {"331 XY-09-20", false},             {"1999-12", false},                  {"1999-123-1", false},
      {"1999-12-19x", false},              {"", false},                         {"100001-01-01", false},
      {"- 330-09-20", false},
  };
  for (const auto& c : dates) {
    std::int32_t y = 0, m = 0, d = 0;
    EXPECT_EQ(sky::parse_date(c.text, y, m, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::vector<std::int32_t>({y, m, d}), std::vector<std::int32_t>({c.y, c.m, c.d})) << c.text;
    }
  }
  const struct {
    const char* text;
    bool ok;
    std::int32_t y = 0;
  } years[] = {{"-330", true, -330}, {"331 BC", true, -330}, {"331bc", true, -330}, {"BC 331", true, -330},
               {"44 AD", true, 44},  {"1 BC", true, 0},      {"0", true, 0},          {"+1999", true, 1999},
               {"0 AD", false},      {"-1 BC", false},       {"1999.5", false},       {"year", false},
               {"-100000", true, -100000}, {"-100001", false}};
  for (const auto& c : years) {
    std::int32_t y = 12345;
    EXPECT_EQ(sky::parse_year(c.text, y), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(y, c.y) << c.text;
    }
  }
  TempDir dir;
  const auto r = kav_sky({"--positions", "331 BC-09-20", "--theory", "sky"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(": positions on -0330-09-20\n"), std::string::npos) << r.out;
}

// The command line of the report as typed, quoted so that a shell reads it
// back; the JSON's as the list of arguments.
TEST(KavSkyProgram, TheCommandAsTyped) {
  const struct {
    const char* arg;
    const char* quoted;
  } quoting[] = {{"h.txt", "h.txt"},       {"-0330-09-20", "-0330-09-20"}, {"a b", "'a b'"},
                 {"it's", "'it'\\''s'"},  {"", "''"},                     {"$HOME", "'$HOME'"},
                 {"tab\there", "$'tab\\x09here'"}};
  for (const auto& q : quoting) EXPECT_EQ(sky::shell_quoted(q.arg), q.quoted) << q.arg;

  TempDir dir;
  testsupport::write_file(dir.file("my h's.txt"), kGood);
  const std::vector<std::string> args = {"my h's.txt", "--theory", "sky", "--from", "216", "--to", "216",
                                         "--quiet", "--every-day", "--json", "o.json"};
  const auto r = kav_sky(args, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n  command:     " + kavskytest::program() +
                       " 'my h'\\''s.txt' --theory sky --from 216 --to 216 --quiet --every-day --json o.json\n"),
            std::string::npos)
      << r.out;
  std::vector<std::string> argv = {kavskytest::program()};
  argv.insert(argv.end(), args.begin(), args.end());
  EXPECT_EQ(nlohmann::json::parse(testsupport::read_file(dir.file("o.json")))["header"]["command"], argv);
}

// The key paths of a JSON value ("a.b.c"); arrays as one element.
void key_paths(const nlohmann::json& j, const std::string& at, std::set<std::string>& out) {
  if (!j.is_object()) return;
  for (const auto& [k, v] : j.items()) {
    out.insert(at + k);
    key_paths(v, at + k + ".", out);
  }
}

// The JSON header is data: numbers as numbers, the same keys in every mode,
// null where a value is not used.
TEST(KavSkyProgram, TheJsonHeaderIsData) {
  const std::vector<std::vector<std::string>> modes = {
      {"--from", "216", "--to", "216"},
      {"--from", "216", "--to", "216", "--theory", "sky", "--any-time", "--lat", "36", "--height", "20"},
      {"--from", "216", "--to", "216", "--theory", "classic"},
      {"--from", "-330", "--to", "-330", "--theory", "sky", "--moshier", "--delta-t", "100", "--geometric"},
      {"--from", "331 BC", "--to", "331 BC", "--theory", "sky", "--moshier", "--time", "00:00"},
  };
  std::vector<nlohmann::json> headers;
  std::set<std::string> first_keys;
  for (const auto& mode : modes) {
    SCOPED_TRACE(testing::PrintToString(mode));
    TempDir dir;
    testsupport::write_file(dir.file("h.txt"), kGood);
    ASSERT_TRUE(testsupport::place_real_series(dir.path()));
    std::vector<std::string> args = {"h.txt", "--json", "o.json", "--quiet"};
    args.insert(args.end(), mode.begin(), mode.end());
    const auto r = kav_sky(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json h = nlohmann::json::parse(testsupport::read_file(dir.file("o.json")))["header"];
    std::set<std::string> keys;
    key_paths(h, "", keys);
    if (headers.empty()) first_keys = keys;
    EXPECT_EQ(keys, first_keys);
    headers.push_back(h);
  }
  ASSERT_EQ(headers.size(), modes.size());
  const nlohmann::json& both = headers[0];
  EXPECT_TRUE(both["schema"].is_number_integer());
  EXPECT_EQ(both["program"]["name"], "kav_sky");
  EXPECT_EQ(both["theory"], "both");
  // The example's Sun: 11 to 0 on the scale, all of PISCES, whose 42 degrees
  // start at 348 + 1.5555556 (the scale's table); its best point 11.1.
  const nlohmann::json& sun = both["horoscope"]["bodies"]["sun"];
  EXPECT_EQ(sun["zodiac"], "scale");
  EXPECT_EQ(sun["stretch"], nlohmann::json({11.0, 0.0}));
  EXPECT_NEAR(sun["stretch_deg"][0].get<double>(), 349.5556, 1e-4);
  EXPECT_NEAR(sun["stretch_deg"][1].get<double>(), 31.5556, 1e-4);
  EXPECT_NEAR(sun["best_deg"].get<double>(), 349.5556 + 0.1 * 42, 1e-4);
  EXPECT_EQ(both["horoscope"]["best_points_given"], 7);
  EXPECT_EQ(both["ephemeris"]["kind"], "files");
  EXPECT_EQ(both["ephemeris"]["de_number"], 431);
  EXPECT_TRUE(both["ephemeris"]["coverage_jd_tt"][0].is_number());
  EXPECT_EQ(both["frame"]["apparent"], true);
  EXPECT_EQ(both["place"]["lon_deg"], 0.0);
  EXPECT_TRUE(both["place"]["lat_deg"].is_null());
  EXPECT_EQ(both["time"]["local_mean_time"], "12:00");
  EXPECT_EQ(both["tolerance_deg"], 5.0);
  EXPECT_EQ(both["years"]["from"], 216);
  EXPECT_EQ(both["classic"]["used"], true);
  EXPECT_EQ(headers[1]["place"]["lat_deg"], 36.0);
  EXPECT_EQ(headers[1]["frame"]["topocentric"], true);
  EXPECT_TRUE(headers[1]["time"]["local_mean_time"].is_null());
  EXPECT_EQ(headers[1]["time"]["any_time"], true);
  EXPECT_EQ(headers[2]["theory"], "classic");
  EXPECT_TRUE(headers[2]["ephemeris"]["kind"].is_null());
  EXPECT_TRUE(headers[2]["place"]["lon_deg"].is_null());
  EXPECT_EQ(headers[3]["delta_t"]["fixed_s"], 100.0);
  EXPECT_TRUE(headers[3]["delta_t"]["moshier_minus_files_s"].is_null()) << "a fixed Delta T is the same for both";
  EXPECT_EQ(headers[3]["frame"]["apparent"], false);
  // The library scales its Delta T to the tidal acceleration of the Moshier
  // ephemeris: at -330 about 104 s less than for the DE431 files (the
  // library's swe_deltat_ex with either ephemeris flag, tried by hand:
  // -104.66 s at JD 1600000.5).
  EXPECT_EQ(headers[4]["ephemeris"]["kind"], "moshier");
  EXPECT_TRUE(headers[4]["ephemeris"]["de_number"].is_null());
  EXPECT_NEAR(headers[4]["delta_t"]["moshier_minus_files_s"][0].get<double>(), -104.6, 0.5);
  EXPECT_EQ(headers[4]["years"]["from"], -330);
}

// The lunar series installed with kav_sky (the build puts the one it makes
// beside the program) serves when none lies beside the horoscope, and gives
// the dates one beside it gives; the header says which was used. A kav_sky
// that has none stops with one line when the classic theory is asked for.
TEST(KavSkyProgram, TheInstalledSeriesServesWhenNoneLiesBesideTheHoroscope) {
  namespace fs = std::filesystem;
  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  const std::vector<std::string> args = {"h.txt", "--from", "-1560", "--to", "-1540", "--csv", "o.csv", "--quiet"};
  const auto installed = kav_sky(args, dir.path());
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_NE(installed.out.find("SERIES85 Moon (" + fs::path(kavskytest::program()).parent_path().string() +
                               "/SERIES85, installed with the program)"),
            std::string::npos)
      << installed.out;
  const std::string installed_csv = testsupport::read_file(dir.file("o.csv"));
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  const auto beside = kav_sky(args, dir.path());
  ASSERT_EQ(beside.status, 0) << beside.err;
  EXPECT_NE(beside.out.find("SERIES85 Moon (SERIES85, beside the horoscope)"), std::string::npos) << beside.out;
  EXPECT_EQ(testsupport::read_file(dir.file("o.csv")), installed_csv);
  EXPECT_NE(installed_csv.find("\n"), installed_csv.rfind("\n")) << "dates were found";

  fs::create_directory(dir.file("bin"));
  fs::create_directory(dir.file("work"));
  fs::copy_file(kavskytest::program(), dir.file("bin/kav_sky"));
  testsupport::write_file(dir.file("work/h.txt"), kGood);
  testsupport::Command alone;
  alone.argv = {dir.file("bin/kav_sky"), "h.txt", "--theory", "classic", "--from", "0", "--to", "0"};
  alone.cwd = dir.file("work");
  const auto r = testsupport::run(alone);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = testsupport::console_lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("no lunar series"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("--series"), std::string::npos) << lines[0];
}

// Far outside the classic theory's years its positions are left out, with a
// note; asked for alone, it is an error.
TEST(KavSkyProgram, PositionsBeyondTheClassicYears) {
  TempDir dir;
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  const auto r = kav_sky({"--positions", "5000-01-01", "--series", "SERIES85"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  classic:     not shown on this date: the classic theory serves the years -4700 to 2199"),
            std::string::npos)
      << r.out;
  // The day number is the calendar's: there without the classic theory.
  // 5000-01-01 of the Julian calendar begins at JD 3547307.5 (the calendar's day count: 365.25
  // days a year from -4712-01-01 = JD 0, by the usual integer formula); its noon is the day number.
  EXPECT_NE(r.out.find("  day number:  3547308.0\n"), std::string::npos) << r.out;
  const std::size_t sun = r.out.find("\nsun ");
  ASSERT_NE(sun, std::string::npos);
  std::istringstream row(r.out.substr(sun + 1, r.out.find('\n', sun + 1) - sun - 1));
  std::vector<std::string> fields;
  for (std::string f; row >> f;) fields.push_back(f);
  EXPECT_EQ(fields.size(), 3u) << "the sky's two columns only";
  const auto inside = kav_sky({"--positions", "2199-12-31", "--series", "SERIES85"}, dir.path());
  EXPECT_NE(inside.out.find("day number:  2524607.0"), std::string::npos) << inside.out;
  const auto alone = kav_sky({"--positions", "-4701-12-31", "--series", "SERIES85", "--theory", "classic"}, dir.path());
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.err.find("the classic theory serves the years -4700 to 2199"), std::string::npos) << alone.err;
}

// Counts and nouns agree: "1 date".
TEST(KavSkyProgram, TheReportsWordsAgreeInNumber) {
  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  // 4 February -1552 fits the sky and not the classic theory (README).
  const auto r = kav_sky({"h.txt", "--from", "-1552", "--to", "-1552"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n    sky only: 1 date\n      moon           1 date, out by "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n    classic only: 0 dates\n"), std::string::npos) << r.out;
}

// A full disk under standard output: the cause and the stream named, status 1.
TEST(KavSkyProgram, AFullDiskUnderStandardOutput) {
  const struct {
    std::vector<std::string> more;
    const char* what;
  } cases[] = {{{}, "the report to standard output"}, {{"--csv", "-", "--quiet"}, "the CSV to standard output"},
               {{"--json", "-"}, "the JSON to standard output"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testsupport::write_file(dir.file("h.txt"), kGood);
    testsupport::Command cmd;
    cmd.argv = {kavskytest::program()};
    for (const std::string& a : sky_216(c.more)) cmd.argv.push_back(a);
    cmd.cwd = dir.path();
    cmd.in_child = [] {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0 || ::dup2(full, 1) != 1) _exit(125);
    };
    const auto r = testsupport::run(cmd);
    EXPECT_EQ(r.status, 1);
    const std::string want = std::string("kav_sky: cannot write ") + c.what + ": No space left on device\n";
    ASSERT_GE(r.err.size(), want.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want) << r.err;
  }
}

// On a terminal of 40 columns the progress bar fits a line and is redrawn in
// place: every drawing ends before the last column, and no line break
// comes between the drawings.
TEST(KavSkyProgram, TheProgressBarFitsANarrowTerminal) {
  for (int columns : {80, 40, 30, 20, 6, 4, 2})
    for (double share : {0.0, 0.42, 1.0}) {
      const std::string line = sky::progress_line(columns, share, 123456.0, 3725.0);
      EXPECT_LT(static_cast<int>(line.size()), columns) << columns << " columns: '" << line << "'";
      EXPECT_EQ(line.find('\n'), std::string::npos);
      if (columns >= 6) {
        EXPECT_NE(line.find('%'), std::string::npos) << columns;
      }
    }
  EXPECT_EQ(sky::progress_line(80, 0.5, 100, 65), "[===============               ]  50%  100 days/s  1:05 left");
  EXPECT_EQ(sky::progress_line(40, 0.5, 100, 65), "[==========           ]  50%  1:05 left");

  TempDir dir;
  testsupport::write_file(dir.file("h.txt"), kGood);
  const auto r = testsupport::run_on_terminal(
      {kavskytest::program(), "h.txt", "--theory", "sky", "--from", "1800", "--to", "1999", "--every-day"},
      dir.path(), {}, 120000, 40);
  ASSERT_EQ(r.status, 0) << r.out;
  // Each drawing: back to the line's start, the bar, the rest of the line
  // cleared. Every piece of a screen line that shows a share done fits.
  int drawings = 0;
  for (std::size_t end = r.out.find("\x1b[K"); end != std::string::npos; end = r.out.find("\x1b[K", end + 1)) {
    const std::size_t start = r.out.rfind('\r', end);
    ASSERT_NE(start, std::string::npos);
    const std::string drawn = r.out.substr(start + 1, end - start - 1);
    if (drawn.empty()) continue;  // the bar erased before a report line
    EXPECT_LT(drawn.size(), 40u) << "'" << drawn << "'";
    EXPECT_EQ(drawn.find('\n'), std::string::npos) << "'" << drawn << "'";
    ++drawings;
  }
  EXPECT_GE(drawings, 3) << r.out;
  std::size_t from = 0;
  for (std::size_t at = 0; at <= r.out.size(); ++at) {
    if (at < r.out.size() && r.out[at] != '\r' && r.out[at] != '\n') continue;
    const std::string piece = r.out.substr(from, at - from);
    if (piece.find("% ") != std::string::npos || piece.find("days/s") != std::string::npos) {
      EXPECT_LT(piece.size(), 40u + 3) << "'" << piece << "'";  // with the clearing sequence
    }
    from = at + 1;
  }
}

// With --lat the positions are those of the place: a horoscope made from the
// topocentric sky of a date at the hour the Moon's parallax moves it most
// along the ecliptic (up to about a degree, near the horizon) fits on that
// date with --lat and not without it.
TEST(KavSkyProgram, APlaceOnTheEarthMovesTheMoon) {
  TempDir dir;
  const double lat = 40.0;
  int hour = 0;
  double parallax = 0;  // scale units
  for (int h = 0; h < 24; ++h) {
    const double p = std::fabs(kavskytest::scale_at(1200, 5, 3, h, 0, 20.0, &lat)[1] -
                               kavskytest::scale_at(1200, 5, 3, h, 0, 20.0)[1]);
    if (p > parallax) {
      parallax = p;
      hour = h;
    }
  }
  ASSERT_GT(parallax, 0.01) << "the Moon's parallax on the scale";
  const std::array<double, 7> topo = kavskytest::scale_at(1200, 5, 3, hour, 0, 20.0, &lat);
  std::array<double, 7> lo{}, hi{};
  for (int b = 0; b < 7; ++b) {
    const double w = b == 1 ? 0.003 : 0.05;  // the Moon within about 0.1 degree
    lo[b] = kavskytest::scale_add(topo[b], -w);
    hi[b] = kavskytest::scale_add(topo[b], w);
  }
  testsupport::write_file(dir.file("h.txt"), kavskytest::horoscope_text(lo, hi, &topo));
  char time[16];  // "HH:00"; room for any int the compiler cannot rule out
  std::snprintf(time, sizeof time, "%02d:00", hour);
  const std::vector<std::string> args = {"h.txt", "--theory", "sky", "--from", "1200", "--to", "1200", "--time",
                                         time, "--lon", "20", "--tolerance", "0", "--quiet"};
  std::vector<std::string> with_lat = args;
  with_lat.insert(with_lat.end(), {"--lat", "40"});
  const auto here = kav_sky(with_lat, dir.path());
  ASSERT_EQ(here.status, 0) << here.err;
  EXPECT_NE(here.out.find("\n1200-05-03 "), std::string::npos) << here.out;
  const auto centre = kav_sky(args, dir.path());
  ASSERT_EQ(centre.status, 0) << centre.err;
  EXPECT_EQ(centre.out.find("\n1200-05-03 "), std::string::npos) << centre.out;
}

}  // namespace test_kav_sky_program
}  // namespace
