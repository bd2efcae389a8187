// kavex and kav_scan against bad input and failing writes, run as a user
// runs them: each case in a folder of its own with its SERIES85 (and
// input.txt), standard input fed in, then the exit status, the console, the
// error report and the files left behind are checked. Every run has a time
// limit: a program that waits or loops is a failed case, not a stuck test.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kavex_dialogue.h"
#include "scan_expected.h"
#include "series_fixture.h"
#include "support.h"

namespace fs = std::filesystem;
using testsupport::crlf;
using testsupport::read_file;
using testsupport::write_file;

namespace {
namespace test_hardening {

constexpr int kTimeoutMs = 30000;
// RLIMIT_FSIZE of the file-size cases: below one buffer of records, so that
// the limit is met in the middle of a run.
constexpr long kFileLimit = 100000;

std::string starts(const std::string& s, std::size_t n) { return s.substr(0, n); }
bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- SERIES85 variants -----------------------------------------------------------
//
// The programs need only a file in the layout of the series; twelve empty
// blocks are a valid one (the Moon then moves at its mean rate), so most
// cases run without the real file. The damaged ones are built the same way.

enum class Series {
  Minimal,            // twelve headers of 0
  Missing,            // no file
  Empty,              // a file of 0 bytes
  CutInBlock,         // header 5, three records, end of file
  NegativeCount,      // header -3
  CountAboveRecords,  // header 4, three records, then the next header
  ShiftedRecord,      // third record one column to the right
  BadField,           // a letter O for a zero in an amplitude
  HugeField,          // an amplitude beyond a double
  TooManyMain,        // 219 main-problem terms above the threshold
  TooManyPert,        // 400 + 24 longitude perturbation terms above theirs
};

// A main-problem term of l; amplitude text as written in columns 18 to 30.
std::string main_record(int n, const char* amplitude) {
  return testsupport::series_main_record(n, {0, 0, 1, 0}, amplitude);
}
// A perturbation term of F: phase 0, amplitude 5.
std::string pert_record(int n) {
  return testsupport::series_pert_record(n, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0.0, 5.0);
}

// Amplitudes of 5 stay above every level-3 threshold: nothing is cut off.
std::string series_text(Series s) {
  std::vector<std::string> r;
  const std::vector<std::string> empty_blocks(12, "   0");
  switch (s) {
    case Series::Minimal: r = empty_blocks; break;
    case Series::Missing:
    case Series::Empty: return "";
    case Series::CutInBlock:
      r = {"   5", main_record(1, "5.00000"), main_record(2, "5.00000"), main_record(3, "5.00000")};
      return crlf(r);
    case Series::NegativeCount: r = {"  -3"}; break;
    case Series::CountAboveRecords:
      r = {"   4", main_record(1, "5.00000"), main_record(2, "5.00000"), main_record(3, "5.00000")};
      break;
    case Series::ShiftedRecord:
      r = {"   3", main_record(1, "5.00000"), main_record(2, "5.00000"), " " + main_record(3, "5.00000")};
      break;
    case Series::BadField:
      r = {"   3", main_record(1, "5.00000"), main_record(2, "5.0O000"), main_record(3, "5.00000")};
      break;
    case Series::HugeField:
      r = {"   3", main_record(1, "5.00000"), main_record(2, "1e400"), main_record(3, "5.00000")};
      break;
    case Series::TooManyMain:
      r = {" 219"};
      for (int j = 1; j <= 219; ++j) r.push_back(main_record(j, "5.00000"));
      break;
    case Series::TooManyPert:
      // Blocks 1 to 3 empty; block 4 (power 0, longitude) 400 terms; blocks
      // 5, 6 empty; block 7 (power 1, longitude) 24: term 424 of the
      // coordinate, on line 3 + 1 + 400 + 2 + 1 + 24 = 431.
      r = {"   0", "   0", "   0", " 400"};
      for (int j = 1; j <= 400; ++j) r.push_back(pert_record(j));
      r.insert(r.end(), {"   0", "   0", "  24"});
      for (int j = 1; j <= 24; ++j) r.push_back(pert_record(j));
      break;
  }
  // Whatever follows the damage: the remaining headers of an empty file.
  for (std::size_t k = 1; k < 12; ++k) r.push_back("   0");
  return crlf(r);
}

// ---- the cases -------------------------------------------------------------------

enum class InputFile {
  Absent,
  Text,
  Directory,
  Unreadable,
  Endless,  // a link to /dev/zero: no line end ever comes
};

// What is done to the folder or the process besides placing the files.
enum class Setup {
  None,
  ReportIsDirectory,  // otvet.txt / scan.txt is a directory
  WorkingFolderGone,  // the working folder is removed before the start
  ReadOnlyFolder,     // no write permission (root writes anyway: skipped)
  FileSizeLimit,      // RLIMIT_FSIZE = kFileLimit
  ClosedStdout,       // standard output a pipe nobody reads
  EndlessStdin,       // standard input is /dev/zero
};

// How the report file is checked against the output of a sound run.
enum class Prefix {
  None,
  AllDaysWithEcho,  // kavex, every day fits: echo, preamble, day blocks
  AllDaysNoEcho,    // the same without the echo
  UnlimitedRun,     // kav_scan: the same input run without the limit
  SoundRun,         // the same input run without the setup, ended wherever the
                    // failure came (any length, the empty file too)
};

struct FileCheck {
  std::string name;
  bool exists = true;
  bool directory = false;
  std::optional<std::string> equals;
  std::string starts, contains, ends, lacks;
};

struct Case {
  std::string name;
  std::string stdin_bytes;
  Series series = Series::Minimal;
  InputFile input = InputFile::Absent;
  std::string input_text;
  Setup setup = Setup::None;
  int status = 0;
  std::optional<std::string> out_equals;
  std::string out_ends;               // the last thing on the console
  std::vector<std::string> out_has;
  std::string out_lacks;
  std::string err_starts;             // empty: nothing on standard error
  std::optional<std::string> err_equals;  // the whole of standard error
  std::vector<std::string> err_has;
  std::vector<FileCheck> files;
  Prefix prefix = Prefix::None;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string mb_of(char c) { return std::string(1 << 20, c); }
// The longest line the programs read (without its line end).
std::string longest_of(char c) { return std::string(io::max_record, c); }

const std::string kLoading = "    READING THE SERIES\n    WAIT A MOMENT, PLEASE.....\n";
const std::string kStarted = "=======      PROGRAM KAVEX STARTED     =========== \n";
const std::string kPlainStop = "Stop - Program terminated.\n";
const std::string kEof = "\nrun-time error F2001: READ(console)\n- end of file";
const std::string kNotANumber = "\nrun-time error F2002: READ(console)\n- not a number";
const std::string kOutOfRange = "\nrun-time error F2003: READ(console)\n- number out of range";
// SERIES85 is opened as an existing file: the whole report when it is missing.
const std::string kSeriesMissing = "\nrun-time error F1001: OPEN(SERIES85)\n- file not found\n";

std::string report_error(const char* number, const char* statement, const char* file,
                         const char* description) {
  return std::string("\nrun-time error ") + number + ": " + statement + "(" + file + ")\n- " +
         description;
}

// A line longer than the programs read, refused as the `record`th of `file`.
std::string too_long(const char* file, int record) {
  return report_error("F2006", "READ", file, "record too long") + ": record " + std::to_string(record) +
         " has more than 65536 characters\n";
}

// What is written cannot be kept. The output file (`report`) cannot be
// created: it is a directory, the working folder is gone, the folder is
// read-only; the report of a failed OPEN, nothing on the console. A file-size
// limit is met in the middle of `long_run`: the report, status 1, and the file
// holds exactly the bytes the limit let through, a prefix of the run (checked
// as `prefix` says). Nobody reads the console: the lost console is reported
// at the first flush of the console, and the file holds what was written up
// to there (`after_closed_console`: when the program reads the console, the
// first flush comes before the first read; else the file is checked as a
// prefix of a sound run's, as the flush may come at the end or, on a busy
// machine, at the first 0.2 s of records). `run` gives the input of a short
// sound run.
void add_write_failure_cases(std::vector<Case>& cases, const std::string& directory_case,
                             const std::string& report, const Case& run, const Case& long_run,
                             Prefix prefix, const std::optional<FileCheck>& after_closed_console) {
  const std::string cannot_create = report_error("F1002", "OPEN", report.c_str(), "cannot open or create");
  const std::pair<std::string, Setup> setups[] = {{directory_case, Setup::ReportIsDirectory},
                                                 {"WorkingFolderRemoved", Setup::WorkingFolderGone},
                                                 {"ReadOnlyFolder", Setup::ReadOnlyFolder}};
  for (const auto& [name, setup] : setups) {
    Case c = run;
    c.name = name;
    c.setup = setup;
    c.status = 1;
    c.out_equals = "";
    c.err_starts = cannot_create;
    if (setup == Setup::ReportIsDirectory) c.files = {{.name = report, .directory = true}};
    if (setup == Setup::ReadOnlyFolder) c.files = {{.name = report, .exists = false}};
    cases.push_back(c);
  }
  Case limited = long_run;
  limited.name = "FileSizeLimitDuringTheRun";
  limited.setup = Setup::FileSizeLimit;
  limited.status = 1;
  limited.out_lacks = "Stop - ";
  limited.err_starts = report_error("F3001", "WRITE", report.c_str(), "write failed");
  limited.prefix = prefix;
  cases.push_back(limited);
  Case unread = run;
  unread.name = "ConsoleIsAClosedPipe";
  unread.setup = Setup::ClosedStdout;
  unread.status = 1;
  unread.err_starts = report_error("F3001", "WRITE", "console", "write failed");
  if (after_closed_console)
    unread.files = {*after_closed_console};
  else
    unread.prefix = Prefix::SoundRun;
  cases.push_back(unread);
}

// Input on which the dialogue ends at a prompt or the menu: the report `err`
// (with the parts `err_has`) and status 1, the console ending with `shown`,
// the output file as `file` says.
Case stops_at(const std::string& name, const std::string& stdin_bytes, const std::string& shown,
              const std::string& err, const FileCheck& file, const std::vector<std::string>& err_has = {}) {
  return {.name = name,
          .stdin_bytes = stdin_bytes,
          .status = 1,
          .out_ends = shown,
          .err_starts = err,
          .err_has = err_has,
          .files = {file}};
}

// A line a prompt refuses: the report it calls for and parts of that report.
struct Refused {
  const char* name;
  std::string line;
  std::string err;
  std::vector<std::string> err_has = {};
};

// SERIES85 is opened as an existing file: a missing one is reported and not
// created; the output file (`report`) was created before.
Case series_missing(const FileCheck& report) {
  return {.name = "SeriesMissing",
          .series = Series::Missing,
          .status = 1,
          .out_equals = "",
          .err_starts = kSeriesMissing,
          .err_equals = kSeriesMissing,
          .files = {report}};
}

// A damaged SERIES85: the report of the failed READ naming the places `where`,
// the console as it stood after the loading lines; the output file as
// `report` says.
struct Broken {
  const char* name;
  Series series;
  const char* number;
  const char* description;
  std::vector<std::string> where;
};

Case series_broken(const Broken& b, const FileCheck& report) {
  return {.name = b.name,
          .series = b.series,
          .status = 1,
          .out_equals = kLoading,
          .err_starts = report_error(b.number, "READ", "SERIES85", b.description),
          .err_has = b.where,
          .files = {report}};
}

// ---- kavex -------------------------------------------------------------------------

// The 21 prompts in the order they are asked.
std::vector<std::string> kavex_prompts() {
  const auto& names = kavex_dialogue::kPromptNames;
  std::vector<std::string> p;
  for (int b = 0; b < 7; ++b) {
    p.push_back(std::string("Enter lower limit for the ") + names[b]);
    p.push_back(std::string("Enter upper limit for the ") + names[b]);
    p.push_back(b == 1 ? std::string("Enter  approx. best point for the Moon")
                       : std::string("Enter approx. best point for the ") + names[b]);
  }
  return p;
}

// The first n lines of the 21 answers of kavex_dialogue.
std::string first_answers(int n) {
  const std::string all = kavex_dialogue::kAnswers;
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = all.find('\n', at) + 1;
  return all.substr(0, at);
}

// "(X,'from: ',F4.1,3X,F4.1,3X,F4.1,4X,F4.1,4X,F4.1,3X,F4.1,4X,F4.1)" and its kin.
std::string echo_row(const char* label, const double (&v)[7]) {
  const int gap[7] = {0, 3, 3, 4, 4, 3, 4};
  std::string s = std::string(" ") + label;
  for (int k = 0; k < 7; ++k) s += std::string(static_cast<std::size_t>(gap[k]), ' ') + scantest::f_field(v[k], 4, 1);
  return s;
}

// The report-file echo of a horoscope.
std::string report_echo(const double (&lower)[7], const double (&upper)[7], const double (&best)[7]) {
  return crlf({" ======= CONSTELLATION    SCALE  ===================",
               "       12=0-ARIES-1-TAURUS-2-GEMINI-3", "       3-CANCER-4-LEO-5-VIRGO-6",
               "       6-LIBRA-7-SCORPIO-8-SAGITTARIUS-9",
               "       9-CAPRICORN-10-AQUARIUS-11-PISCES-12=0", "    ",
               " --- HOROSCOPE ACCORDING TO CONSTELLATIONS SCALE: --",
               "        SUN   MOON  SATURN  JUPITER  MARS  VENUS   MERCURY",
               echo_row("from: ", lower), echo_row("  to: ", upper), echo_row("point:", best),
               std::string(" ") + std::string(51, '=')});
}

// The horoscope of examples/input.txt.
constexpr double kExLower[7] = {11, 4, 6, 7, 6, 10, 11};
constexpr double kExUpper[7] = {0, 5, 7, 8, 7, 11, 0};
constexpr double kExBest[7] = {11.1, 4.1, 6.2, 7.9, 6.4, 10.6, 11.5};
const std::string kExLowerLine = "11 4 6 7 6 10 11\n";
const std::string kExUpperLine = "0 5 7 8 7 11 0\n";
const std::string kExBestLine = "11.1 4.1 6.2 7.9 6.4 10.6 11.5\n";
const std::string kExample = "#\n" + kExLowerLine + "#\n" + kExUpperLine + "#\n" + kExBestLine;

std::string example_echo() { return report_echo(kExLower, kExUpper, kExBest); }

constexpr double kZeros[7] = {0, 0, 0, 0, 0, 0, 0};

// The preamble of the 25-century span; all limits 0 on the scale stand at
// 31.55555558 degrees, " 31.6" in F5.1.
std::string preamble_of_zeros() {
  const std::string row = "  31.6   31.6   31.6    31.6    31.6   31.6    31.6";
  return crlf({"  ", " == CSN ON ECLIPTIC J2000 (modified 17.11.2007):==", "   ",
               " <31deg> ARIES <56deg> TAURUS <92deg> GEMINI",
               " <118deg> CANCER <137deg> LEO <172deg> VIRGO", " <215deg> LIBRA <239deg> SCORPIO",
               " <266deg> SAGITTARIUS <296deg> CAPRICORN", " <326deg> AQUARIUS <349deg> PISCES", "  ",
               " ---- HOROSCOPE ON ECLIPTIC J2000 (IN DEGREES): -----",
               "        SUN   MOON  SATURN  JUPITER  MARS  VENUS   MERCURY", " from:" + row,
               " to:  " + row, std::string(" ") + std::string(52, '='), "   ", "   ",
               "            RESULTS OF CALCULATIONS", "         From year -500 to year +2000",
               "         (with dopusk =  5.0 degrees)", "   "});
}

const char* const kAllDaysFit = KAV_TEST_DATA "/all-days-fit.txt";
const std::string kEndOfCalculations = "   \r\n            END OF CALCULATIONS.\r\n";

std::vector<Case> kavex_cases() {
  using namespace kavex_dialogue;
  std::vector<Case> cases;
  const std::vector<std::string> prompts = kavex_prompts();
  const FileCheck report_empty{.name = "otvet.txt", .equals = ""};
  const FileCheck report_echo_only{.name = "otvet.txt", .equals = std::string(kReportEcho)};

  // End of standard input at each of the 21 prompts: nothing reaches the report.
  for (int k = 0; k < 21; ++k)
    cases.push_back(stops_at("EndOfInputAtPrompt" + std::to_string(k + 1), first_answers(k),
                             prompts[static_cast<std::size_t>(k)] + "\n", kEof, report_empty));
  // ... and at the menu, after the echoes, which stay in the report.
  const std::string menu_shown = std::string(kConsoleEcho) + kMenu + kPrompt;
  cases.push_back(stops_at("EndOfInputAtTheMenu", kAnswers, menu_shown, kEof, report_echo_only));
  // Wrong selections of every kind repeat the prompt; then the end of input.
  std::string wrong_then_end = kPrompt;
  for (int k = 0; k < 5; ++k) wrong_then_end += std::string(kWrong) + kPrompt;
  cases.push_back(stops_at(
      "WrongSelectionsThenEndOfInput",
      std::string(kAnswers) + "7\n" + std::string("\0\n", 2) + "\x80\xff\x01\n\n" + longest_of('x') + "\n",
      std::string(kMenu) + wrong_then_end, kEof, report_echo_only));
  cases.push_back(stops_at("EndOfInputAfterChangeHoroscope", std::string(kAnswers) + "2\n",
                           std::string(kMenu) + kPrompt + kIntroduction + "        \n" + prompts[0] + "\n",
                           kEof, report_echo_only));

  // What a prompt refuses: the error report, the prompt last on the console.
  const std::vector<Refused> refused = {
      {"Word", "ten\n", kNotANumber, {"'ten'"}},
      {"LonePlus", "+\n", kNotANumber, {}},
      {"LoneMinus", "-\n", kNotANumber, {}},
      {"NaN", "nan\n", kNotANumber, {}},
      {"Infinity", "inf\n", kNotANumber, {}},
      {"NulBytes", std::string("\0\0\n", 3), kNotANumber, {"\\x00\\x00"}},
      {"BinaryData", "\x01\x02\xff\xfe\x80" "abc\n", kNotANumber, {"'\\x01\\x02\\xFF\\xFE\\x80abc'"}},
      {"BinaryWithoutLineEnd", "\x01\x02\x03", kNotANumber, {}},
      {"BeyondADouble", "1e999\n", kOutOfRange, {"1e999"}},
      {"NegativeBeyondADouble", "-1e999\n", kOutOfRange, {}},
      {"LongestLineOfLetters", longest_of('x') + "\n", kNotANumber, {}},
      {"LongestLineOfDigits", longest_of('7') + "\n", kOutOfRange, {}},
      // One character more, or a line that never ends, is refused as it is read.
      {"LineOneTooLong", longest_of('7') + "7\n", too_long("console", 1), {}},
      {"MegabyteOfLetters", mb_of('x') + "\n", too_long("console", 1), {}},
  };
  for (const Refused& r : refused)
    cases.push_back(stops_at(std::string(r.name) + "AtThePrompt", r.line, prompts[0] + "\n", r.err,
                             report_empty, r.err_has));
  cases.push_back(stops_at("WordAtTheLastPrompt", first_answers(20) + "ten\n", prompts[20] + "\n",
                           kNotANumber, report_empty));
  // Blanks are only separators: the value after the longest line of them is read.
  cases.push_back(stops_at("LongestLineOfBlanksBeforeAValue", longest_of(' ').substr(1) + "5\n", prompts[1] + "\n",
                           kEof, report_empty));
  // A line that is too long at the menu; standard input that never ends.
  cases.push_back(stops_at("MegabyteLineAtTheMenu", std::string(kAnswers) + mb_of(' ') + "\n", menu_shown,
                           too_long("console", 22), report_echo_only));
  Case endless_keyboard = stops_at("EndlessStandardInput", "", prompts[0] + "\n", too_long("console", 1), report_empty);
  endless_keyboard.setup = Setup::EndlessStdin;
  cases.push_back(endless_keyboard);

  // Values the scale conversions refuse end the run before the first day.
  cases.push_back({.name = "NegativeValueAtTheKeyboard",  // Venus's best point -10
                   .stdin_bytes = std::string(kAnswers) + "1\n",
                   .status = 1,
                   .out_ends = menu_shown + kStarted + "ANGLE ----1\n",
                   .files = {report_echo_only}});
  // The same refusals in input.txt: the echo of what was read, then the stop.
  const auto refused_in_file = [&](const char* name, const std::string& text, const char* stop,
                                   const std::string& echo) {
    cases.push_back({.name = name,
                     .input = InputFile::Text,
                     .input_text = text,
                     .status = 1,
                     .out_equals = kLoading + kStarted + stop,
                     .files = {{.name = "otvet.txt", .equals = echo}}});
  };
  const double best[7] = {11.1, 4.1, 6.2, 7.9, 6.4, 10.6, 99};
  refused_in_file("BestPointAbove24InTheFile",  // 99 counts as known
                  "#\n" + kExLowerLine + "#\n" + kExUpperLine + "#\n11.1 4.1 6.2 7.9 6.4 10.6 99\n",
                  "ANGLE ----2\n", report_echo(kExLower, kExUpper, best));
  const double upper[7] = {25, 5, 7, 8, 7, 11, 0};
  refused_in_file("UpperLimit25InTheFile", "#\n" + kExLowerLine + "#\n25 5 7 8 7 11 0\n#\n" + kExBestLine,
                  "ANGLE ----2\n", report_echo(kExLower, upper, kExBest));
  const double lower[7] = {11, 4, 6, 7, 6, 10, -0.5};
  refused_in_file("NegativeLowerLimitInTheFile",
                  "#\n11 4 6 7 6 10 -0.5\n#\n" + kExUpperLine + "#\n" + kExBestLine, "ANGLE ----1\n",
                  report_echo(lower, kExUpper, kExBest));

  // ---- input.txt ----
  const FileCheck complete_example{.name = "otvet.txt",
                                   .starts = example_echo() + "  \r\n == CSN ON ECLIPTIC J2000",
                                   .ends = kEndOfCalculations};
  const std::vector<std::string> no_dialogue_ok = {kLoading + kStarted};
  // No marker at all: the search starts at once with every value 0, so every
  // day fits; a file-size limit cuts the run short.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"EmptyInputFile", ""},
           {"OnlyComments", "A horoscope was to be here.\n\n  no marker # on this line\n\t\n"}})
    cases.push_back({.name = name,
                     .input = InputFile::Text,
                     .input_text = text,
                     .setup = Setup::FileSizeLimit,
                     .status = 1,
                     .out_has = no_dialogue_ok,
                     .out_lacks = "ATTENTION",
                     .err_starts = report_error("F3001", "WRITE", "otvet.txt", "write failed"),
                     .prefix = Prefix::AllDaysNoEcho});
  // The best-point block ends after three values: they are kept, the rest
  // stay 0, there is no echo, and the search runs.
  cases.push_back({.name = "BlockCutShort",
                   .input = InputFile::Text,
                   .input_text = "#\n" + kExLowerLine + "#\n" + kExUpperLine + "#\n100 100 100\n",
                   .status = 0,
                   .out_ends = kPlainStop,
                   .out_has = {kLoading + kStarted + "BEST POINT FOR SUN NOT DETERMINED\n"
                               "BEST POINT FOR SATURN NOT DETERMINED\nBEST POINT FOR MOON NOT DETERMINED\n"},
                   .files = {{.name = "otvet.txt",
                              .starts = " BEST POINT FOR SUN NOT DETERMINED\r\n"
                                        " BEST POINT FOR SATURN NOT DETERMINED\r\n"
                                        " BEST POINT FOR MOON NOT DETERMINED\r\n  \r\n == CSN ON ECLIPTIC",
                              .ends = kEndOfCalculations}}});
  // Texts that read as the example horoscope: the run is a sound one.
  std::string crlf_text;
  for (char ch : "Comment\n" + kExample) crlf_text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  struct ReadsAsExample {
    std::string name, text;
    std::string lacks;  // "ATTENTION": no warning may be shown
  };
  const ReadsAsExample reads_as_example[] = {
      // Lines before a marker are passed over whatever they hold; a block
      // with a word, NUL bytes or a number beyond a double is read again
      // from the next marker.
      {"GarbageBetweenAndInsideBlocks",
       "Comments\n" + std::string("\0\0\x01\xff binary\n", 12) + longest_of('x') +
           "\n#\n11 4 six 7 6 10 11\nstray line\n#\n" + kExLowerLine + "9 9 9 9\n#\n0 5 7\n" +
           std::string("8 \0 11 0\n", 9) + "#\n" + kExUpperLine + "#\n1e999 4.1 6.2 7.9 6.4 10.6 11.5\n#\n" +
           kExBestLine,
       "ATTENTION"},
      // A byte-order mark before the first line, as some editors write it,
      // is passed over: the first marker is seen.
      {"ByteOrderMarkAtTheStart", "\xEF\xBB\xBF" + kExample, "ATTENTION"},
      {"CrLfLineEnds", crlf_text, ""},
      {"NoLineEndAfterTheLastValue", kExample.substr(0, kExample.size() - 1), ""},
  };
  for (const ReadsAsExample& r : reads_as_example)
    cases.push_back({.name = r.name,
                     .input = InputFile::Text,
                     .input_text = r.text,
                     .status = 0,
                     .out_ends = kPlainStop,
                     .out_lacks = r.lacks,
                     .files = {complete_example}});
  // A file without line ends is refused at its first record, before the
  // search: a megabyte of zero bytes, and /dev/zero.
  for (const auto& [name, kind] : std::vector<std::pair<std::string, InputFile>>{
           {"InputFileWithoutLineEnds", InputFile::Text}, {"InputFileIsDevZero", InputFile::Endless}})
    cases.push_back({.name = name,
                     .input = kind,
                     .input_text = std::string(1 << 20, '\0'),
                     .status = 1,
                     .out_equals = kLoading,
                     .err_starts = too_long("input.txt", 1),
                     .err_equals = too_long("input.txt", 1),
                     .files = {report_empty}});
  // The marker is read as text; "0*" is no text value and the read has no
  // error branch.
  cases.push_back({.name = "ZeroRepeatCountBeforeAMarker",
                   .input = InputFile::Text,
                   .input_text = "Comment\n0*5\n" + kExample,
                   .status = 1,
                   .out_equals = kLoading,
                   .err_starts = report_error("F2004", "READ", "input.txt", "bad text value"),
                   .err_has = {"line 2"},
                   .files = {report_empty}});
  // An input.txt that cannot be read is no horoscope file: keyboard entry.
  for (InputFile kind : {InputFile::Directory, InputFile::Unreadable})
    cases.push_back({.name = kind == InputFile::Directory ? "InputFileIsADirectory" : "InputFileUnreadable",
                     .input = kind,
                     .input_text = kExample,
                     .status = 1,
                     .out_ends = std::string(kIntroduction) + "        \n" + prompts[0] + "\n",
                     .out_has = {"File INPUT.TXT was not found => please,   \n"},
                     .err_starts = kEof,
                     .files = {report_empty}});

  // ---- SERIES85 ----
  cases.push_back(series_missing(report_empty));
  const std::vector<Broken> broken = {
      {"SeriesEmpty", Series::Empty, "F2001", "end of file", {"line 1"}},
      {"SeriesCutInABlock", Series::CutInBlock, "F2001", "end of file", {"line 5"}},
      {"SeriesNegativeCount", Series::NegativeCount, "F2003", "number out of range", {"line 1"}},
      {"SeriesCountAboveItsRecords", Series::CountAboveRecords, "F2003", "number out of range", {"line 5"}},
      {"SeriesRecordOutOfItsColumns", Series::ShiftedRecord, "F2003", "number out of range", {"line 4"}},
      {"SeriesUnreadableField", Series::BadField, "F2002", "not a number", {"line 3"}},
      {"SeriesFieldBeyondADouble", Series::HugeField, "F2003", "number out of range", {"line 3"}},
      {"SeriesTooManyMainTerms", Series::TooManyMain, "F2005", "", {"block 1", "line 220"}},
      {"SeriesTooManyPerturbationTerms", Series::TooManyPert, "F2005", "", {"block 7", "line 431"}},
  };
  for (const Broken& b : broken) cases.push_back(series_broken(b, report_empty));

  // ---- the report file cannot be written ----
  add_write_failure_cases(cases, "ReportFileIsADirectory", "otvet.txt",
                          {.input = InputFile::Text, .input_text = kExample},
                          {.input = InputFile::Text, .input_text = read_file(kAllDaysFit)},
                          Prefix::AllDaysWithEcho, std::nullopt);
  return cases;
}

// ---- kav_scan ----------------------------------------------------------------------

const std::vector<std::string> kScanPrompts = {"Enter first day (lower limit)",
                                               "Enter last day (upper limit)", "Enter step in days"};

std::string scan_menu_shown() {
  std::string s;
  for (const std::string& line : scantest::menu()) s += line + "\n";
  return s;
}

std::vector<Case> scan_cases() {
  using scantest::kSelect;
  using scantest::kWrong;
  std::vector<Case> cases;
  const std::string select = kSelect + "\n";
  const FileCheck table_empty{.name = "scan.txt", .equals = ""};
  const FileCheck banner_only{.name = "scan.txt", .equals = crlf(scantest::banner())};
  std::vector<std::string> no_rows = scantest::banner();
  for (const std::string& r : scantest::closing()) no_rows.push_back(r);

  // End of standard input at each prompt, at the menu, after a wrong
  // selection, and at the prompts again after "2".
  const std::vector<std::string> answers = {"2451545\n", "2451546\n", "1\n"};
  for (int k = 0; k < 3; ++k) {
    std::string in;
    for (int j = 0; j < k; ++j) in += answers[static_cast<std::size_t>(j)];
    cases.push_back(stops_at("EndOfInputAtPrompt" + std::to_string(k + 1), in,
                             kScanPrompts[static_cast<std::size_t>(k)] + "\n", kEof, table_empty));
  }
  const std::string limits = answers[0] + answers[1] + answers[2];
  cases.push_back(stops_at("EndOfInputAtTheMenu", limits, scan_menu_shown(), kEof, table_empty));
  std::string wrong_then_end = select;
  for (int k = 0; k < 5; ++k) wrong_then_end += kWrong + "\n" + select;
  cases.push_back(stops_at("WrongSelectionsThenEndOfInput",
                           limits + "0\n" + std::string("\0\n", 2) + "\xff\x80\n\n" + longest_of('x') + "\n",
                           wrong_then_end, kEof, table_empty));
  cases.push_back(stops_at("EndOfInputAfterChangeLimits", limits + "2\n",
                           select + "        \n" + kScanPrompts[0] + "\n", kEof, table_empty));

  const std::vector<Refused> refused = {
      {"Word", "ten\n", kNotANumber},
      {"LonePlus", "+\n", kNotANumber},
      {"LoneMinus", "-\n", kNotANumber},
      {"NaN", "nan\n", kNotANumber},
      {"NulBytes", std::string("\0\n", 2), kNotANumber},
      {"BinaryData", "\x7f\x1b[2J\xc3\n", kNotANumber},
      {"BeyondADouble", "1e999\n", kOutOfRange},
      {"LongestLineOfLetters", longest_of('x') + "\n", kNotANumber},
      {"LongestLineOfDigits", longest_of('9') + "\n", kOutOfRange},
  };
  for (const Refused& r : refused) {
    cases.push_back(
        stops_at(std::string(r.name) + "AsFirstDay", r.line, kScanPrompts[0] + "\n", r.err, table_empty));
    cases.push_back(stops_at(std::string(r.name) + "AsStep", answers[0] + answers[1] + r.line,
                             kScanPrompts[2] + "\n", r.err, table_empty));
  }
  // A line too long is refused as it is read, and so is an endless input.
  cases.push_back(stops_at("MegabyteOfLettersAsFirstDay", mb_of('x') + "\n", kScanPrompts[0] + "\n",
                           too_long("console", 1), table_empty));
  cases.push_back(stops_at("MegabyteOfLettersAsStep", answers[0] + answers[1] + mb_of('x') + "\n",
                           kScanPrompts[2] + "\n", too_long("console", 3), table_empty));
  Case endless = stops_at("EndlessStandardInput", "", kScanPrompts[0] + "\n", too_long("console", 1), table_empty);
  endless.setup = Setup::EndlessStdin;
  cases.push_back(endless);
  // Other endings at a prompt: the prompt (0..2) last on the console.
  struct AtPrompt {
    const char* name;
    std::string stdin_bytes;
    std::size_t prompt;
    std::string err;
  };
  for (const AtPrompt& a : std::vector<AtPrompt>{
           {"WordWithDigitsAsLastDay", answers[0] + "12x\n", 1, kNotANumber},
           // The last value without its line end is read; the end of input comes at the step.
           {"EndOfInputAfterALastDayWithoutLineEnd", answers[0] + "2451546", 2, kEof},
           // Blanks are only separators: the value after the longest line of them is read.
           {"LongestLineOfBlanksBeforeAValue", longest_of(' ').substr(7) + "2451545\n", 1, kEof}})
    cases.push_back(stops_at(a.name, a.stdin_bytes, kScanPrompts[a.prompt] + "\n", a.err, table_empty));

  // ---- the row count ----
  // It divides the span by the step: x/0 and 0/0 end the run after the banner,
  // with the console as it stood at the menu.
  std::string opening;
  for (const std::string& line : scantest::opening()) opening += line + "\n";
  for (const auto& [name, in, report] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"StepZero", "2451545\n2451547\n0\n1\n",
            "\nrun-time error M6001: MATH\n- floating-point error: divide by zero\n"},
           {"StepZeroOverAnEmptySpan", "2451545\n2451545\n0\n1\n",
            "\nrun-time error M6002: MATH\n- floating-point error: invalid\n"}})
    cases.push_back({.name = name,
                     .stdin_bytes = in,
                     .status = 1,
                     .out_equals = opening,
                     .err_starts = report,
                     .err_equals = report,
                     .files = {banner_only}});
  // A quotient too large for the row counter stops the run after the banner;
  // one below zero, however far, simply gives no row.
  const std::string too_many = "TOO MANY ROWS: (LAST DAY - FIRST DAY) / STEP MUST BE BELOW 2147483647\n";
  const FileCheck no_rows_file{.name = "scan.txt", .equals = crlf(no_rows)};
  struct RowCount {
    const char* name;
    std::string in;
    bool stops;  // too many rows: a stop after the banner; else no row and the plain end
  };
  for (const RowCount& r : std::vector<RowCount>{
           {"RowCountBeyond32Bits", "0\n1e10\n1\n1\n", true},
           {"RowCountBeyond32BitsByAFractionalStep", "2451545\n2451546\n1e-10\n1\n", true},
           {"RowCountJustAtTheLimit", "0\n2147483647\n1\n1\n", true},
           {"RowCountOfATinyStep", "0\n1\n1e-300\n1\n", true},
           {"RowCountOfAHugeSpan", "-1e300\n1e300\n1\n1\n", true},
           {"ReversedSpan", "2451545\n2451544\n1\n1\n", false},
           {"ReversedSpanFarBeyond32Bits", "1e12\n0\n1\n1\n", false},
           {"StepAwayFromTheLastDay", "2451545\n2451600\n-1\n1\n", false},
           {"NegativeQuotientBelowTheCounter", "0\n-2147483649\n1\n1\n", false},
           {"NegativeQuotientAtTheCounterLimit", "0\n-2147483648\n1\n1\n", false},
           {"NegativeQuotientFarBelowZero", "0\n-1e300\n1\n1\n", false}})
    cases.push_back({.name = r.name,
                     .stdin_bytes = r.in,
                     .status = r.stops ? 1 : 0,
                     .out_equals = opening + (r.stops ? too_many : kPlainStop),
                     .files = {r.stops ? banner_only : no_rows_file}});

  // ---- SERIES85 ----
  cases.push_back(series_missing(table_empty));
  for (const Broken& b : {Broken{"SeriesEmpty", Series::Empty, "F2001", "end of file", {"line 1"}},
                          Broken{"SeriesTooManyMainTerms", Series::TooManyMain, "F2005", "", {"block 1", "line 220"}}})
    cases.push_back(series_broken(b, table_empty));

  // ---- the table cannot be written ----
  const std::string one_day = "2451545\n2451545\n1\n1\n";
  const std::string thousand_days = "2451545\n2452545\n1\n1\n";  // 1001 rows, some 420 kB
  add_write_failure_cases(cases, "TableFileIsADirectory", "scan.txt", {.stdin_bytes = one_day},
                          {.stdin_bytes = thousand_days}, Prefix::UnlimitedRun, table_empty);
  return cases;
}

// ---- running a case ----------------------------------------------------------------

// Places SERIES85 and input.txt and prepares the setup; the returned action
// runs in the child before the program starts.
std::function<void()> prepare(const Case& c, const std::string& dir, const std::string& report) {
  if (c.series != Series::Missing) write_file(dir + "/SERIES85", series_text(c.series));
  if (c.input == InputFile::Text || c.input == InputFile::Unreadable)
    write_file(dir + "/input.txt", c.input_text);
  if (c.input == InputFile::Directory) fs::create_directory(dir + "/input.txt");
  if (c.input == InputFile::Endless) fs::create_symlink("/dev/zero", dir + "/input.txt");
  if (c.input == InputFile::Unreadable) chmod((dir + "/input.txt").c_str(), 0);
  if (c.setup == Setup::ReportIsDirectory) fs::create_directory(dir + "/" + report);
  if (c.setup == Setup::ReadOnlyFolder) chmod(dir.c_str(), 0555);
  const Setup setup = c.setup;
  const bool endless = c.setup == Setup::EndlessStdin || c.input == InputFile::Endless;
  return [setup, endless] {
    // As a shell leaves them: the program must set what it needs itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (setup == Setup::FileSizeLimit) {
      const rlimit lim{static_cast<rlim_t>(kFileLimit), static_cast<rlim_t>(kFileLimit)};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (setup == Setup::WorkingFolderGone) {
      if (mkdir("gone", 0755) != 0 || chdir("gone") != 0 || rmdir("../gone") != 0) _exit(125);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // An endless input that were read whole would fill the memory: a failed
    // case, not a stalled machine. (AddressSanitizer needs more address space.)
    if (endless) {
      const rlimit lim{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &lim);
    }
#endif
    if (setup == Setup::EndlessStdin) {
      const int zero = open("/dev/zero", O_RDONLY);
      if (zero < 0 || dup2(zero, 0) != 0) _exit(125);
      close(zero);
    }
    if (setup == Setup::ClosedStdout) {
      int p[2];
      if (pipe(p) != 0) _exit(125);
      dup2(p[1], 1);
      close(p[0]);
      close(p[1]);
    }
  };
}

// A run of kavex in which every day fits: the file must be the start of
// echo (when read from a file), preamble and one block for every day from
// 1538432 on, the blocks as the console shows them with the record blank in
// front and, after the scale row, the verdict line that only the file gets.
std::string all_days_expected(const std::string& console, bool echo) {
  std::string out = (echo ? report_echo(kZeros, kZeros, kZeros) : "") + preamble_of_zeros();
  const std::size_t start = console.find(kStarted);
  EXPECT_NE(start, std::string::npos) << "no start banner";
  if (start == std::string::npos) return out;
  std::vector<std::string> lines;
  for (const std::string& l : testsupport::console_lines(console.substr(start + kStarted.size())))
    if (!has(l, " centuries from 25 done(-500 -> +2000)")) lines.push_back(l);
  const std::string dashes(40, '-');
  for (std::size_t k = 0; 14 * k < lines.size(); ++k) {
    const std::size_t first = 14 * k;
    EXPECT_EQ(lines[first], dashes) << "block " << k;
    if (first + 1 < lines.size()) {
      char jd[64];
      std::snprintf(jd, sizeof jd, "PLANETS FIT THE HOROSCOPE AT JD: %11d", 1538432 + static_cast<int>(k));
      EXPECT_EQ(lines[first + 1], jd);
      if (lines[first + 1] != jd) break;
    }
    for (std::size_t j = first; j < first + 14 && j < lines.size(); ++j) {
      out += " " + lines[j] + "\r\n";
      if (j == first + 9) out += " ORDER OF PLANETS  NOT DETERMINED BY BEST POINTS\r\n";
    }
  }
  // The first day is 31 December -501 (both date lines).
  EXPECT_TRUE(has(out, " YEAR/MONTH/DAY=   -501/ 12/ 31\r\n")) << starts(out, 3000);
  EXPECT_TRUE(has(out, "                  YEAR/MONTH/DAY=   -501/12/31\r\n"));
  return out;
}

void check_prefix(const Case& c, const std::string& program, const std::string& report, const std::string& file,
                  const testsupport::ProcessResult& r) {
  std::string expected;
  if (c.prefix == Prefix::UnlimitedRun || c.prefix == Prefix::SoundRun) {
    Case sound = c;
    sound.setup = Setup::None;
    const testsupport::TempDir folder;
    const std::string dir = folder.path();
    const auto s = testsupport::run_process(program, dir, c.stdin_bytes, kTimeoutMs, prepare(sound, dir, ""));
    EXPECT_EQ(s.status, 0) << s.err;
    expected = read_file(dir + "/" + report);
    if (c.prefix == Prefix::SoundRun) {
      EXPECT_TRUE(ends_with(expected, kEndOfCalculations) || report != "otvet.txt") << "the sound run did not end";
    }
  } else {
    expected = all_days_expected(r.out, c.prefix == Prefix::AllDaysWithEcho);
  }
  if (c.prefix != Prefix::SoundRun) {
    EXPECT_GT(file.size(), 20000u) << "the run stopped before the limit";
  }
  ASSERT_LE(file.size(), expected.size()) << "the file holds more than the run wrote";
  const auto diff = std::mismatch(file.begin(), file.end(), expected.begin());
  if (diff.first != file.end()) {
    const std::size_t at = static_cast<std::size_t>(diff.first - file.begin());
    const std::size_t from = at < 300 ? 0 : at - 300;
    ADD_FAILURE() << "the file is not the start of the run's output at byte " << at << ":\n"
                  << file.substr(from, 600) << "\n-- expected --\n"
                  << expected.substr(from, 600);
  }
}

// Standard error: a short report of printable lines.
void check_err(const Case& c, const std::string& err) {
  if (c.err_starts.empty()) {
    EXPECT_EQ(err, "");
    return;
  }
  EXPECT_EQ(starts(err, c.err_starts.size()), c.err_starts) << err.substr(0, 400);
  if (c.err_equals) {
    EXPECT_EQ(err, *c.err_equals);
  }
  for (const std::string& part : c.err_has) EXPECT_TRUE(has(err, part)) << "missing '" << part << "' in\n" << err;
  EXPECT_TRUE(ends_with(err, "\n"));
  EXPECT_LE(err.size(), 400u) << "an overlong report";
  for (char ch : err) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u != '\n' && (u < 0x20 || u >= 0x7f)) {
      ADD_FAILURE() << "raw byte " << static_cast<int>(u) << " in the report";
      break;
    }
  }
}

void run_case(const Case& c, const std::string& program, const std::string& report) {
  if (geteuid() == 0 && (c.setup == Setup::ReadOnlyFolder || c.input == InputFile::Unreadable))
    GTEST_SKIP() << "running as root, which writes into read-only folders and reads unreadable files";
  const testsupport::TempDir folder;
  const std::string dir = folder.path();
  const auto in_child = prepare(c, dir, report);
  const auto r = testsupport::run_process(program, dir, c.stdin_bytes, kTimeoutMs, in_child);
  if (c.setup == Setup::ReadOnlyFolder) chmod(dir.c_str(), 0755);

  ASSERT_NE(r.status, -1) << "no end within " << kTimeoutMs << " ms";
  EXPECT_EQ(r.status, c.status) << r.err.substr(0, 400) << "\nconsole tail:\n"
                                << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 400));
  if (c.out_equals) {
    EXPECT_EQ(r.out, *c.out_equals);
  }
  if (!c.out_ends.empty()) {
    EXPECT_TRUE(ends_with(r.out, c.out_ends))
        << "console ends:\n" << r.out.substr(r.out.size() - std::min(r.out.size(), c.out_ends.size() + 200));
  }
  for (const std::string& part : c.out_has) EXPECT_TRUE(has(r.out, part)) << "missing on the console: " << part;
  if (!c.out_lacks.empty()) {
    EXPECT_FALSE(has(r.out, c.out_lacks));
  }
  if (c.status != 0) {
    EXPECT_FALSE(has(r.out, kPlainStop)) << "a failure shown as a normal end";
  }
  check_err(c, r.err);

  // The series file is only read; a missing one is not created.
  if (c.series == Series::Missing) {
    EXPECT_FALSE(fs::exists(dir + "/SERIES85"));
  } else {
    EXPECT_EQ(read_file(dir + "/SERIES85"), series_text(c.series));
  }

  for (const FileCheck& f : c.files) {
    const std::string path = dir + "/" + f.name;
    EXPECT_EQ(fs::exists(path), f.exists) << f.name;
    if (!f.exists) continue;
    EXPECT_EQ(fs::is_directory(path), f.directory) << f.name;
    if (f.directory) continue;
    const std::string text = read_file(path);
    if (f.equals) {
      EXPECT_EQ(text, *f.equals) << f.name;
    }
    if (!f.starts.empty()) {
      EXPECT_EQ(starts(text, f.starts.size()), f.starts) << f.name;
    }
    if (!f.contains.empty()) {
      EXPECT_TRUE(has(text, f.contains)) << f.name;
    }
    if (!f.ends.empty()) {
      EXPECT_TRUE(ends_with(text, f.ends))
          << f.name << " ends:\n" << text.substr(text.size() - std::min<std::size_t>(text.size(), 300));
    }
    if (!f.lacks.empty()) {
      EXPECT_FALSE(has(text, f.lacks)) << f.name;
    }
  }
  if (c.prefix != Prefix::None) {
    const std::string file = read_file(dir + "/" + report);
    if (c.setup == Setup::FileSizeLimit) {
      EXPECT_EQ(file.size(), static_cast<std::size_t>(kFileLimit)) << "bytes the limit let through were lost";
    }
    check_prefix(c, program, report, file, r);
  }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class KavexHardening : public ::testing::TestWithParam<Case> {};
TEST_P(KavexHardening, EndsAsItShould) { run_case(GetParam(), testsupport::kKavex, "otvet.txt"); }
INSTANTIATE_TEST_SUITE_P(Cases, KavexHardening, ::testing::ValuesIn(kavex_cases()), case_name);

class ScanHardening : public ::testing::TestWithParam<Case> {};
TEST_P(ScanHardening, EndsAsItShould) { run_case(GetParam(), testsupport::kScan, "scan.txt"); }
INSTANTIATE_TEST_SUITE_P(Cases, ScanHardening, ::testing::ValuesIn(scan_cases()), case_name);

// ---- a disk that fills up ------------------------------------------------------------
//
// The program runs on a small tmpfs mounted in a mount namespace of its own
// (a user namespace makes that possible without privileges); the report file
// is copied out before the namespace goes away. Skipped where mounting is
// not allowed.

struct DiskCase {
  const char* name;
  std::string program;
  std::string report;
  std::string stdin_bytes;
  std::string input_text;  // empty: no input.txt
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class DiskFull : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskFull, ReportedWithTheWrittenRecordsKept) {
  const DiskCase& d = GetParam();
  const testsupport::TempDir folder;
  const std::string dir = folder.path();
  write_file(dir + "/SERIES85", series_text(Series::Minimal));
  if (!d.input_text.empty()) write_file(dir + "/input.txt", d.input_text);
  const std::string script =
      "#!/bin/sh\n"
      "command -v unshare >/dev/null 2>&1 || exit 77\n"
      "exec unshare --user --map-root-user --mount sh -c '\n"
      "  mkdir disk && mount -t tmpfs -o size=256k tmpfs disk 2>/dev/null || exit 77\n"
      "  touch mounted\n"
      "  cp SERIES85 disk/ && { [ ! -e input.txt ] || cp input.txt disk/; } || exit 77\n"
      "  cd disk && \"$0\"; st=$?\n"
      "  cp " + d.report + " ..; exit $st' '" + d.program + "'\n";
  write_file(dir + "/run-on-small-disk", script);
  chmod((dir + "/run-on-small-disk").c_str(), 0755);
  const auto r = testsupport::run_process(dir + "/run-on-small-disk", dir, d.stdin_bytes, kTimeoutMs,
                                          [] { signal(SIGPIPE, SIG_DFL); });
  if (!fs::exists(dir + "/mounted")) {
    GTEST_SKIP() << "no tmpfs could be mounted here (status " << r.status << ") " << r.err;
  }
  ASSERT_NE(r.status, -1) << "no end within " << kTimeoutMs << " ms";
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string head =
      "\nrun-time error F3001: WRITE(" + d.report + ")\n- write failed: No space left on device\n";
  EXPECT_EQ(r.err, head);
  EXPECT_FALSE(has(r.out, kPlainStop));
  const std::string file = read_file(dir + "/" + d.report);
  Case c{.name = d.name, .stdin_bytes = d.stdin_bytes, .input_text = d.input_text};
  c.input = d.input_text.empty() ? InputFile::Absent : InputFile::Text;
  c.prefix = d.report == "scan.txt" ? Prefix::UnlimitedRun : Prefix::AllDaysWithEcho;
  EXPECT_GT(file.size(), 200000u) << "the disk was not filled with records";
  check_prefix(c, d.program, d.report, file, r);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, DiskFull,
    ::testing::Values(DiskCase{"Kavex", testsupport::kKavex, "otvet.txt", "", read_file(kAllDaysFit)},
                      DiskCase{"Scan", testsupport::kScan, "scan.txt", "2451545\n2452545\n1\n1\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace test_hardening
}  // namespace
