// kavex and kav_scan on the command line and in a script: --help, --version
// and a wrong argument leave the folder as it was; every stop that reports a
// failure ends with status 1 and its message, the normal stop and the user's
// own exit with status 0.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "ephemeris/geocentric.h"
#include "io/stop.h"
#include "io/units.h"
#include "kavex_dialogue.h"
#include "scan_expected.h"
#include "search/search.h"
#include "support.h"
#include "zodiac/angle-csn.h"
#include "zodiac/check.h"
#include "zodiac/csn.h"
#include "zodiac/order.h"

namespace fs = std::filesystem;
using testsupport::crlf;
using testsupport::read_file;
using testsupport::write_file;

namespace {
namespace test_command_line {

using testsupport::kKavex;
using testsupport::kScan;

using Folder = testsupport::TempDir;

// Name, size, bytes and modification time of every file of a folder.
struct Entry {
  std::string bytes;
  fs::file_time_type time;
  bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> snapshot(const std::string& dir) {
  std::map<std::string, Entry> out;
  for (const auto& e : fs::directory_iterator(dir))
    out[e.path().filename().string()] = {read_file(e.path().string()), e.last_write_time()};
  return out;
}

// ---- arguments ------------------------------------------------------------------

struct ProgramCase {
  const char* name;
  const std::string* path;
  const char* report;  // the file an ordinary run replaces
};
const ProgramCase kPrograms[] = {{"kavex", &kKavex, "otvet.txt"}, {"kav_scan", &kScan, "scan.txt"}};

enum class Answer { Usage, Version, Refused };
struct ArgumentCase {
  std::vector<std::string> args;
  Answer answer;
};
const ArgumentCase kArgumentCases[] = {
    {{"--help"}, Answer::Usage},
    {{"--version"}, Answer::Version},
    {{"--frobnicate"}, Answer::Refused},
    {{"-h"}, Answer::Refused},
    {{"help"}, Answer::Refused},
    {{""}, Answer::Refused},
    {{"otvet.txt"}, Answer::Refused},
    {{"--help", "--version"}, Answer::Refused},
    {{"--version", "x"}, Answer::Refused},
};

// The folder holds an earlier report, input.txt and no SERIES85: a program
// that went on to its ordinary start would replace the report and then stop
// on the missing series (status 1). Nothing may change, not even a time.
TEST(CommandLine, HelpVersionAndWrongArgumentsTouchNoFile) {
  const std::string earlier = " an earlier report\r\n with two records\r\n";
  for (const ProgramCase& p : kPrograms) {
    for (const ArgumentCase& c : kArgumentCases) {
      std::string what = p.name;
      for (const std::string& a : c.args) what += " '" + a + "'";
      Folder folder;
      write_file(folder.file(p.report), earlier);
      write_file(folder.file("input.txt"), "#\n1 2 3 4 5 6 7\n");
      const auto past = fs::file_time_type::clock::now() - std::chrono::hours(48);
      for (const char* name : {p.report, "input.txt"}) fs::last_write_time(folder.file(name), past);
      const auto before = snapshot(folder.path());

      std::vector<std::string> argv = {*p.path};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      const auto r = testsupport::run({.argv = argv, .cwd = folder.path(), .input = "1\n2451545\n", .timeout_ms = 20000});

      const std::string usage_start = std::string("usage: ") + p.name + " [--help | --version]\n";
      switch (c.answer) {
        case Answer::Usage:
          EXPECT_EQ(r.status, 0) << what;
          EXPECT_EQ(r.out.rfind(usage_start, 0), 0u) << what << "\n" << r.out;
          for (const char* word : {"SERIES85", p.report, "README.md"})
            EXPECT_NE(r.out.find(word), std::string::npos) << what << ": no " << word;
          EXPECT_EQ(r.err, "") << what;
          break;
        case Answer::Version:
          EXPECT_EQ(r.status, 0) << what;
          EXPECT_EQ(r.out, std::string(p.name) + " " + KAV_VERSION + "\n") << what;
          EXPECT_EQ(r.err, "") << what;
          break;
        case Answer::Refused:
          EXPECT_EQ(r.status, 2) << what;
          EXPECT_EQ(r.out, "") << what;
          EXPECT_EQ(r.err.rfind(usage_start, 0), 0u) << what << "\n" << r.err;
          break;
      }
      EXPECT_TRUE(snapshot(folder.path()) == before) << what << ": the folder changed";
      EXPECT_EQ(read_file(folder.file(p.report)), earlier) << what;
    }
  }
}

// The usage names what each program reads and writes.
TEST(CommandLine, KavexUsageNamesItsHoroscopeFile) {
  Folder folder;
  const auto r = testsupport::run({.argv = {kKavex, "--help"}, .cwd = folder.path()});
  EXPECT_NE(r.out.find("input.txt"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

// ---- exit statuses of real runs -------------------------------------------------

struct RunCase {
  const char* name;
  const std::string* program;
  const char* input_txt;  // kavex: the horoscope file, or nullptr for the keyboard
  std::string keyboard;
  int status;
  std::vector<std::string> last_lines;  // the console's last lines
  // The report file (otvet.txt or scan.txt) and what it must end with: the
  // records written before the stop.
  const char* report;
  std::string report_ends;
};

std::vector<RunCase> run_cases() {
  using namespace kavex_dialogue;
  static const std::string lower = "#\n11 4 6 7 6 10 11\n", upper = "#\n0 5 7 8 7 11 0\n";
  static const std::string best = "#\n11.1 4.1 6.2 7.9 6.4 10.6 11.5\n";
  static const std::string negative_lower = "#\n11 4 6 7 6 10 -0.5\n" + upper + best;
  static const std::string best_above_24 = lower + upper + "#\n11.1 4.1 6.2 7.9 6.4 10.6 99\n";
  static const std::string no_best = lower + upper + "#\n100 100 100 100 100 100 100\n";
  const std::string echo_end = " ===================================================\r\n";
  return {
      // Venus's best point is -10 among the typed answers.
      {"KavexNegativeScaleValue", &kKavex, nullptr, std::string(kAnswers) + "1\n", 1,
       {"=======      PROGRAM KAVEX STARTED     =========== ", "ANGLE ----1"}, "otvet.txt", kReportEcho},
      {"KavexNegativeLowerLimitInTheFile", &kKavex, negative_lower.c_str(), "", 1, {"ANGLE ----1"}, "otvet.txt",
       echo_end},
      {"KavexScaleValueAbove24", &kKavex, best_above_24.c_str(), "", 1, {"ANGLE ----2"}, "otvet.txt", echo_end},
      {"KavexNoBestPoint", &kKavex, no_best.c_str(), "", 1,
       {"BEST POINT FOR MOON NOT DETERMINED", "ERROR!!! iund(ipr) .NE. 0", "Stop - Program terminated."},
       "otvet.txt", " BEST POINT FOR MOON NOT DETERMINED\r\n ERROR!!! iund(ipr) .NE. 0\r\n"},
      {"KavexTerminatedByUser", &kKavex, nullptr, std::string(kAnswers) + "3\n", 0, {"TERMINATED BY USER"},
       "otvet.txt", kReportEcho},
      // kav_scan computes a row's positions, then writes its hyphens and JD
      // line, then dates it.
      {"ScanDayBeforeTheCalendar", &kScan, nullptr, "4382\n4382\n1\n1\n", 1,
       {"SUBROUTINE DATE: year must be >=-4700!"}, "scan.txt",
       crlf({scantest::kHyphens, scantest::jd_line(4382.0)})},
      {"ScanDayAfterTheCalendar", &kScan, nullptr, "2524608\n2524608\n1\n1\n", 1,
       {"SUBROUTINE DATE: year must be <=+2200!"}, "scan.txt",
       crlf({scantest::kHyphens, scantest::jd_line(2524608.0)})},
      {"ScanTooManyRows", &kScan, nullptr, "0\n1e10\n1\n1\n", 1,
       {"TOO MANY ROWS: (LAST DAY - FIRST DAY) / STEP MUST BE BELOW 2147483647"}, "scan.txt",
       crlf({scantest::banner().back()})},
      {"ScanNormalEnd", &kScan, nullptr, "2451545\n2451545\n1\n1\n", 0, {"Stop - Program terminated."},
       "scan.txt", crlf(scantest::closing())},
      {"ScanTerminatedByUser", &kScan, nullptr, "2451545\n2451545\n1\n3\n", 0, {"TERMINATED BY USER"},
       "scan.txt", ""},
  };
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public ::testing::TestWithParam<RunCase> {};

TEST_P(ExitStatus, MessageStatusAndRecordsBeforeTheStop) {
  const RunCase& c = GetParam();
  if (!fs::exists(KAV_SERIES85)) GTEST_SKIP() << "SERIES85 not available";
  Folder folder;
  fs::copy_file(KAV_SERIES85, folder.file("SERIES85"));
  if (c.input_txt) write_file(folder.file("input.txt"), c.input_txt);
  const auto r = testsupport::run_process(*c.program, folder.path(), c.keyboard, 60000);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = testsupport::console_lines(r.out);
  ASSERT_GE(lines.size(), c.last_lines.size()) << r.out;
  const std::vector<std::string> tail(lines.end() - static_cast<long>(c.last_lines.size()), lines.end());
  EXPECT_EQ(tail, c.last_lines) << r.out;
  const std::string report = read_file(folder.file(c.report));
  EXPECT_TRUE(report.size() >= c.report_ends.size() &&
              report.compare(report.size() - c.report_ends.size(), std::string::npos, c.report_ends) == 0)
      << "the report ends\n" << report.substr(report.size() > 300 ? report.size() - 300 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, ExitStatus, ::testing::ValuesIn(run_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- failure stops no input reaches ---------------------------------------------

// The routines raise the stop with its text and the failure status; the
// text is shown as before (a Message or the plain stop's line).
TEST(FailureStop, EveryRoutineRaisesItWithStatus1) {
  testsupport::Sandbox sandbox;
  io::open(3, "otvet.txt", io::OpenMode::Replace);  // planet_order writes its error line there
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* text;  // "" for the plain stop
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"ANGLE ----1", [] { double x = -0.1; zodiac::longitude_of_cs(x); }},
      {"ANGLE ----2", [] { double x = 24.5; zodiac::longitude_of_cs(x); }},
      // Accepted longitudes: one turn below to two turns above ARIES at 31.56 deg.
      {"CS-----1", [] { double lon = 752.0; zodiac::cs_of_longitude(lon); }},
      {"CS-----2", [] { double lon = -328.5; zodiac::cs_of_longitude(lon); }},
      // Accepted angles: [-2 pi, 4 pi).
      {"CHECK--1", [] { double a = 13.0, lo = 1.0, hi = 2.0; zodiac::arc_contains(a, lo, hi, 0.1); }},
      {"CHECK--2", [] { double a = 1.0, lo = -7.0, hi = 2.0; zodiac::arc_contains(a, lo, hi, 0.1); }},
      {"CHECK--3", [] { double a = 1.0, lo = 1.0, hi = 13.0; zodiac::arc_contains(a, lo, hi, 0.1); }},
      {"SUBROUTINE DATE: year must be >=-4700!",
       [] { std::int32_t y, m, d; calendar::jd_to_calendar(4382.0, y, m, d); }},
      {"SUBROUTINE DATE: year must be <=+2200!",
       [] { std::int32_t y, m, d; calendar::jd_to_calendar(2524608.0, y, m, d); }},
      // The reference body without a best point.
      {"", [] {
         zodiac::SlotDoubles pos{};
         zodiac::SlotInts iund{1, 0, 0, 0, 0, 0, 0}, ranks{};
         std::int32_t groups;
         zodiac::planet_order(pos, iund, 1, 0.0, ranks, groups);
       }},
      // A day that is not a number: the Earth is zero (the Sun at 180 deg,
      // inside its stretch here), Saturn's Kepler equation is not solved.
      {" Error in Kepler equation", [nan] {
         search::Run run;
         run.lower_rad[kav::SUN - 1] = 3.0;
         run.upper_rad[kav::SUN - 1] = 3.3;
         search::examine_day(run, nan);
       }},
      // A body the geocentric routine does not know.
      {" Wrong planet index", [] {
         ephemeris::GeocentricDay g;
         ephemeris::begin_day(g, 2451545.0);
         ephemeris::geocentric_longitude(g, 9);
       }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no stop: '" << c.text << "'";
    } catch (const io::Stop& s) {
      const bool plain = c.text[0] == '\0';
      EXPECT_EQ(s.kind, plain ? io::Stop::Kind::Plain : io::Stop::Kind::Message) << c.text;
      EXPECT_EQ(s.text, c.text);
      EXPECT_EQ(s.exit_status(), 1) << "'" << c.text << "'";
    }
  }
  EXPECT_EQ(sandbox.file("otvet.txt"), " ERROR!!! iund(ipr).NE.0) - ORDER\r\n");
}

TEST(FailureStop, OnlyFailuresChangeTheStatus) {
  const auto status_of = [](void (*raise)()) {
    try {
      raise();
    } catch (const io::Stop& s) {
      return s.exit_status();
    }
    return -1;
  };
  EXPECT_EQ(status_of([] { io::stop("TERMINATED BY USER"); }), 0);
  EXPECT_EQ(status_of([] { io::stop(); }), 0);
  EXPECT_EQ(status_of([] { io::failure_stop("CHECK--1"); }), 1);
  EXPECT_EQ(status_of([] { io::failure_stop(); }), 1);
  EXPECT_EQ(status_of([] { io::fail(io::Fault::EndOfFile, io::Statement::Read, "console"); }), 1);
}

}  // namespace test_command_line
}  // namespace
