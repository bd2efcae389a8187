// kavex as a user runs it: the built program in a folder of its own, with
// SERIES85 and (or without) input.txt, standard input fed to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "independent_positions.h"
#include "kavex_dialogue.h"
#include "support.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {
namespace test_kavex_program {

using testsupport::kKavex;

class KavexProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::place_real_series(dir_)) GTEST_SKIP() << "SERIES85 not available";
  }
  testsupport::ProcessResult run(const std::string& input = "") {
    return testsupport::run_process(kKavex, dir_, input);
  }
  std::string report() { return read_file(dir_ + "/otvet.txt"); }
  testsupport::TempDir folder_;
  const std::string dir_ = folder_.path();
};

const char* const kLoading = "    READING THE SERIES\n    WAIT A MOMENT, PLEASE.....\n";

TEST_F(KavexProgram, FindsTheDayAHoroscopeWasMadeFromOverTheWholeSpan) {
  const auto p = testsupport::independent_positions(2451545.0, 223.31921674);
  write_file(dir_ + "/input.txt", testsupport::input_around(p, 0.4));
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string file = report();
  const auto records = testsupport::file_records(file);

  // The last day of the span is the day itself.
  std::array<double, 7> minus_sun{}, scale{};
  for (int b = 0; b < 7; ++b) {
    minus_sun[b] = b == 0 ? 0.0 : p[b] - p[0];
    scale[b] = testsupport::scale_of(p[b]);
  }
  const std::vector<std::string> block = {
      " " + std::string(40, '-'),
      " PLANETS FIT THE HOROSCOPE AT JD:     2451545",
      " YEAR/MONTH/DAY=   1999/ 12/ 19",
      "  ",
      "       Positions: J2000/ planet-Sun J2000/ CS:",
      "  ",
      "        SUN   MOON  SATURN  JUPITER  MARS  VENUS   MERCURY",
      testsupport::row(p),
      testsupport::row(minus_sun),
      testsupport::row(scale),
      "  ",
      "  = = = = = = = =  ORDER IS OK  +++++++ (precisely)",
      "  ",
      " AVERAGE DISTANCE FROM BEST POINTS:     .0 deg",
      "                  YEAR/MONTH/DAY=   1999/12/19",
      " " + std::string(40, '-'),
      "   ",
      "            END OF CALCULATIONS.",
  };
  ASSERT_GE(records.size(), block.size());
  const std::vector<std::string> tail(records.end() - static_cast<long>(block.size()), records.end());
  EXPECT_EQ(tail, block);

  // Every day reported has every body within its stretch widened by 5
  // degrees (positions as printed, to 0.05 degrees).
  std::array<double, 7> lo{}, hi{};
  for (int b = 0; b < 7; ++b) {
    const double cs = testsupport::scale_of(p[b]);
    lo[b] = testsupport::longitude_of(cs - 0.4);
    hi[b] = testsupport::longitude_of(cs + 0.4);
  }
  int reported = 0;
  for (std::size_t i = 0; i + 7 < records.size(); ++i) {
    if (records[i].rfind(" PLANETS FIT THE HOROSCOPE AT JD:", 0) != 0) continue;
    ++reported;
    std::istringstream s(records[i + 6]);
    for (int b = 0; b < 7; ++b) {
      double v;
      s >> v;
      EXPECT_TRUE(testsupport::inside_widened(v, lo[b], hi[b])) << records[i] << " body " << b;
    }
  }
  EXPECT_GE(reported, 1);

  // The console: loading lines, start banner, progress 0 to 24 in order.
  int expected_progress = 0;
  for (const std::string& line : testsupport::console_lines(r.out)) {
    if (line.find(" centuries from 25 done(-500 -> +2000)") == std::string::npos) continue;
    char want[64];
    std::snprintf(want, sizeof want, "%11d centuries from 25 done(-500 -> +2000)", expected_progress++);
    EXPECT_EQ(line, want);
  }
  EXPECT_EQ(expected_progress, 25);
  EXPECT_EQ(r.out.rfind(std::string(kLoading) + "=======      PROGRAM KAVEX STARTED     =========== \n", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 27), "Stop - Program terminated.\n");
}

TEST_F(KavexProgram, NoBestPointStopsAfterTheErrorLine) {
  write_file(dir_ + "/input.txt", "#\n1 2 3 4 5 6 7\n#\n2 3 4 5 6 7 8\n#\n100 100 100 100 100 100 100\n");
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  const std::string lines =
      "BEST POINT FOR MERCURY NOT DETERMINED\nBEST POINT FOR VENUS NOT DETERMINED\n"
      "BEST POINT FOR SUN NOT DETERMINED\nBEST POINT FOR MARS NOT DETERMINED\n"
      "BEST POINT FOR JUPITER NOT DETERMINED\nBEST POINT FOR SATURN NOT DETERMINED\n"
      "BEST POINT FOR MOON NOT DETERMINED\nERROR!!! iund(ipr) .NE. 0\n";
  EXPECT_EQ(r.out, std::string(kLoading) + "=======      PROGRAM KAVEX STARTED     =========== \n" + lines +
                       "Stop - Program terminated.\n");
  const std::string file = report();
  EXPECT_NE(file.find(" ERROR!!! iund(ipr) .NE. 0\r\n"), std::string::npos);
  EXPECT_EQ(file.find("RESULTS OF CALCULATIONS"), std::string::npos);
}

TEST_F(KavexProgram, WholeKeyboardDialogueThenChangeThenExit) {
  using namespace kavex_dialogue;
  const auto r = run(std::string(kAnswers) + "x\n2\n" + kAnswers + "3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string round = std::string(kIntroduction) + all_prompts() + kConsoleEcho + kMenu;
  EXPECT_EQ(r.out, std::string(kLoading) + round + kPrompt + kWrong + kPrompt + round + kPrompt +
                       "TERMINATED BY USER\n");
  EXPECT_EQ(report(), std::string(kReportEcho) + kReportEcho);
}

// The order verdict on both sides of its 1.5-degree limit. On JD 2449620 and
// 2449621 (September 1994) Venus stood 1.732 and then 1.359 degrees before
// Jupiter, every other body at least 4 degrees from both and from each other
// (Swiss Ephemeris, DE431 files, geometric, ecliptic of J2000, at TT = the
// day number; the classic theory agrees to arcseconds then). Best points at
// the positions of the second day, Venus's and Jupiter's swapped: the order
// differs in that pair only, which stands within 1.5 degrees on the second
// day only.
TEST_F(KavexProgram, OrderVerdictOnBothSidesOfTheLimit) {
  //                                SUN       MOON     SATURN   JUPITER   MARS      VENUS     MERCURY
  const std::array<double, 7> day1 = {181.2857, 52.8554, 337.4165, 223.9024, 114.2112, 222.1703, 207.2057};
  const std::array<double, 7> day2 = {182.2652, 64.6359, 337.3509, 224.0907, 114.7985, 222.7319, 208.2445};
  std::string lower = "# lower\n", upper = "# upper\n", best = "# best points\n";
  for (int b = 0; b < 7; ++b) {
    const double from = std::min(day1[b], day2[b]) - 2, to = std::max(day1[b], day2[b]) + 2;
    lower += testsupport::number_text(testsupport::scale_of(from)) + " ";
    upper += testsupport::number_text(testsupport::scale_of(to)) + " ";
    const int swapped = b == 3 ? 5 : b == 5 ? 3 : b;  // Jupiter <-> Venus
    best += testsupport::number_text(testsupport::scale_of(day2[swapped])) + " ";
  }
  write_file(dir_ + "/input.txt", lower + "\n" + upper + "\n" + best + "\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.err;
  const auto records = testsupport::file_records(report());
  auto verdict_of = [&](const std::string& day) {
    const std::string head = " PLANETS FIT THE HOROSCOPE AT JD:     " + day;
    for (std::size_t i = 0; i + 10 < records.size(); ++i)
      if (records[i] == head) return records[i + 10];
    return "day " + day + " not reported";
  };
  EXPECT_EQ(verdict_of("2449620"), " DIFFERENT ORDER OF PLANETS");
  EXPECT_EQ(verdict_of("2449621"), "  ORDER IS OK  +++++++ (with  1.5 deg accuracy)");
}

// A missing SERIES85 and the end of input at a prompt are cases of the table
// in test_hardening.cpp.

TEST_F(KavexProgram, DialogueThroughARealTerminal) {
  std::vector<std::pair<std::string, std::string>> dialogue;
  const auto& names = kavex_dialogue::kPromptNames;
  for (int b = 0; b < 7; ++b) {
    dialogue.push_back({std::string("Enter lower limit for the ") + names[b], "1"});
    dialogue.push_back({std::string("Enter upper limit for the ") + names[b], "2"});
    dialogue.push_back({std::string("best point for the ") + names[b], "1.5"});
  }
  dialogue.push_back({"PLEASE, TYPE THE SELECTION NUMBER AND <ENTER>", "7"});
  dialogue.push_back({"WRONG SELECTION - MUST BE 1, 2 or 3\r\n PLEASE, TYPE THE SELECTION NUMBER AND <ENTER>", "3"});
  const auto r = testsupport::run_on_terminal(kKavex, dir_, dialogue);
  ASSERT_EQ(r.status, 0) << r.out;
  // What the person saw: every line of the program on a line of its own,
  // without the carriage-control blank, the typed answers echoed in between.
  const std::string& screen = r.out;
  for (const char* line :
       {"    READING THE SERIES\r\n", "\r\n!!!!!!!!!!!ATTENTION!!!!!!!!!!!!!!!!!!!!!!!!\r\n",
        "\r\nEnter lower limit for the Sun \r\n1\r\nEnter upper limit for the Sun \r\n2\r\n",
        "\r\nfrom:  1.0    1.0    1.0     1.0     1.0    1.0     1.0\r\n",
        "\r\n        1: RUN   \r\n", "\r\n PLEASE, TYPE THE SELECTION NUMBER AND <ENTER>\r\n7\r\n"
                                  " WRONG SELECTION - MUST BE 1, 2 or 3\r\n",
        "\r\n3\r\nTERMINATED BY USER\r\n"})
    EXPECT_NE(screen.find(line), std::string::npos) << "missing: " << line << "\nscreen:\n" << screen;
}

// otvet.txt where the user pointed it: a link's target, every name of a
// hard-linked file, a pipe's reader or a device get the report a plain file
// gets (the echo of the keyboard dialogue, then EXIT), and otvet.txt stays
// what it was: a link, a pipe, a file of its mode.
struct ReportTarget {
  const char* title;
  // Lays out otvet.txt in the folder; returns where the report must land.
  std::function<std::string(const std::string& dir)> make;
  std::function<void(const std::string& dir)> after;
};

namespace fs = std::filesystem;

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

const std::string kOldReport = " an older report, longer than the new one, cut at the new one's end\r\n" + std::string(2000, '-');

const ReportTarget kReportTargets[] = {
    {"AbsoluteLinkToAnExistingFile",
     [](const std::string& d) {
       fs::create_directory(d + "/keep");
       write_file(d + "/keep/report.txt", kOldReport);
       fs::create_symlink(d + "/keep/report.txt", d + "/otvet.txt");
       return d + "/keep/report.txt";
     },
     [](const std::string& d) { EXPECT_EQ(fs::read_symlink(d + "/otvet.txt"), d + "/keep/report.txt"); }},
    {"RelativeLinkToAFileNotYetThere",
     [](const std::string& d) {
       fs::create_directory(d + "/keep");
       fs::create_symlink("keep/report.txt", d + "/otvet.txt");
       return d + "/keep/report.txt";
     },
     [](const std::string& d) { EXPECT_TRUE(is_link(d + "/otvet.txt")); }},
    {"HardLinkedFile",
     [](const std::string& d) {
       write_file(d + "/otvet.txt", kOldReport);
       fs::create_hard_link(d + "/otvet.txt", d + "/other-name.txt");
       return d + "/other-name.txt";
     },
     [](const std::string& d) { EXPECT_EQ(read_file(d + "/otvet.txt"), kavex_dialogue::kReportEcho); }},
    {"FileOfMode0640",
     [](const std::string& d) {
       write_file(d + "/otvet.txt", kOldReport);
       ::chmod((d + "/otvet.txt").c_str(), 0640);
       return d + "/otvet.txt";
     },
     [](const std::string& d) {
       struct stat st {};
       ASSERT_EQ(::stat((d + "/otvet.txt").c_str(), &st), 0);
       EXPECT_EQ(st.st_mode & 07777, 0640u);
     }},
    {"LinkToDevNull",
     [](const std::string& d) {
       fs::create_symlink("/dev/null", d + "/otvet.txt");
       return std::string();
     },
     [](const std::string& d) {
       EXPECT_EQ(fs::read_symlink(d + "/otvet.txt"), "/dev/null");
       struct stat st {};
       ASSERT_EQ(::stat("/dev/null", &st), 0);
       EXPECT_TRUE(S_ISCHR(st.st_mode));
     }},
};

void PrintTo(const ReportTarget& c, std::ostream* os) { *os << c.title; }

class KavexReportTarget : public KavexProgram, public ::testing::WithParamInterface<ReportTarget> {};

TEST_P(KavexReportTarget, ReportLandsWhereOtvetTxtLeads) {
  const ReportTarget& c = GetParam();
  const std::string lands_in = c.make(dir_);
  const auto r = run(std::string(kavex_dialogue::kAnswers) + "3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (!lands_in.empty()) {
    EXPECT_EQ(read_file(lands_in), kavex_dialogue::kReportEcho);
  }
  c.after(dir_);
}

INSTANTIATE_TEST_SUITE_P(Targets, KavexReportTarget, ::testing::ValuesIn(kReportTargets),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(KavexProgram, ReportGoesToTheReaderOfANamedPipe) {
  const std::string fifo = dir_ + "/otvet.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  testsupport::Receiver reader(rd, false);
  const auto r = run(std::string(kavex_dialogue::kAnswers) + "3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.take(), kavex_dialogue::kReportEcho);
  ::close(rd);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace test_kavex_program
}  // namespace
