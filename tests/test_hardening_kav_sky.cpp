// kav_sky against bad input, run as a user runs it: each case in a folder of
// its own holding the horoscope, SERIES85 and the CSV and JSON of an earlier
// run. Each ends with the status and the first words of its one line on
// standard error, and leaves every file of the folder as it was: no output
// written over an input or over an earlier output, no file left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support.h"

namespace fs = std::filesystem;

namespace {
namespace test_hardening_kav_sky {

constexpr const char* kGood =
    "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n# best\n11.1 4.1 6.2 7.9 6.4 10.6 11.5\n";
const std::string kEarlierCsv = "date,jd_ut\n0216-02-18,1800000.000000\n";
const std::string kEarlierJson = "{\"header\": {}, \"dates\": []}\n";

std::string kav_sky_program() { return testsupport::in_build("/sky/kav_sky"); }

struct Case {
  const char* name;
  std::string horoscope;          // the contents of h.txt
  std::vector<std::string> args;  // the command's arguments
  int status;
  std::string starts;             // the first words of the line on standard error
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Every entry of a folder, below it too: its kind and contents (a link: its
// target), so that any change shows.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> s;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      s[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      s[name] = "folder";
    else
      s[name] = testsupport::read_file(e.path().string());
  }
  return s;
}

std::vector<Case> cases() {
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<std::string> outputs = {"--csv", "earlier.csv", "--json", "earlier.json"};
  auto with_outputs = [&](std::vector<std::string> args) {
    args.insert(args.end(), outputs.begin(), outputs.end());
    return args;
  };
  return {
      // Usage errors: status 2, before anything is read.
      {"MisspeltOption", kGood, with_outputs({"h.txt", "--frm", "-400"}), 2,
       "kav_sky: unknown option --frm; did you mean --from?"},
      {"MisspeltOptionWithValue", kGood, with_outputs({"h.txt", "--toleranse=3"}), 2,
       "kav_sky: unknown option --toleranse; did you mean --tolerance?"},
      {"OptionOfABeginning", kGood, with_outputs({"h.txt", "--every"}), 2,
       "kav_sky: unknown option --every; did you mean --every-day?"},
      {"UnknownOption", kGood, with_outputs({"h.txt", "--zzzzzzzz"}), 2, "kav_sky: unknown option --zzzzzzzz ("},
      {"CsvOverTheHoroscope", kGood, {"h.txt", "--csv", "h.txt", "--json", "earlier.json"}, 2,
       "kav_sky: --csv h.txt is the same file as the horoscope h.txt"},
      {"JsonOverTheHoroscopeSpeltOtherwise", kGood, {"h.txt", "--csv", "earlier.csv", "--json", "sub/../h.txt"}, 2,
       "kav_sky: --json sub/../h.txt is the same file as the horoscope h.txt"},
      {"CsvOverAHardLinkOfTheHoroscope", kGood, {"h.txt", "--csv", "hard-link.txt"}, 2,
       "kav_sky: --csv hard-link.txt is the same file as the horoscope h.txt"},
      {"CsvOverASymbolicLinkToTheHoroscope", kGood, {"h.txt", "--csv", "soft-link.txt"}, 2,
       "kav_sky: --csv soft-link.txt is the same file as the horoscope h.txt"},
      {"JsonOverTheSeries", kGood, {"h.txt", "--json", "SERIES85"}, 2,
       "kav_sky: --json SERIES85 is the same file as the lunar series SERIES85"},
      {"JsonOverTheSeriesNamed", kGood, {"h.txt", "--series", "sub/../SERIES85", "--json", "./SERIES85"}, 2,
       "kav_sky: --json ./SERIES85 is the same file as the lunar series sub/../SERIES85"},
      {"CsvAndJsonOneFile", kGood, {"h.txt", "--csv", "earlier.csv", "--json", "./earlier.csv"}, 2,
       "kav_sky: --json ./earlier.csv is the same file as the CSV output (--csv) earlier.csv"},
      {"CsvAndJsonOneNewFile", kGood, {"h.txt", "--csv", "new.out", "--json", "sub/../new.out"}, 2,
       "kav_sky: --json sub/../new.out is the same file as the CSV output (--csv) new.out"},
      {"CsvAndJsonBothOnStandardOutput", kGood, {"h.txt", "--csv", "-", "--json", "-"}, 2,
       "kav_sky: --csv - and --json - both take standard output"},
      {"DateOfNoEra", kGood, {"--positions", "331 XY-09-20"}, 2, "kav_sky: --positions: '331 XY-09-20' is no date"},
      {"YearZeroBC", kGood, with_outputs({"h.txt", "--from", "0 BC"}), 2, "kav_sky: --from: '0 BC' is no year"},
      {"LeapDayOfACommonYear", kGood, {"--positions", "4 BC-02-29"}, 2,
       "kav_sky: --positions: '4 BC-02-29' is no date"},
      // Failures: status 1, before any output is opened.
      {"EndlessHoroscope", kGood, with_outputs({"/dev/zero"}), 1,
       "kav_sky: /dev/zero: larger than 1048576 bytes (1 MiB)"},
      {"HugeHoroscope", std::string(kGood) + std::string(2 << 20, '\n'), with_outputs({"h.txt"}), 1,
       "kav_sky: h.txt: larger than 1048576 bytes (1 MiB)"},
      {"HoroscopeIsAFolder", kGood, with_outputs({"sub"}), 1, "kav_sky: cannot read the horoscope sub: Is a directory"},
      {"ByteOrderMarkInsideTheFile", "# lower\n11 4 6 7 6 10 11\n" + bom + "# upper\n0 5 7 8 7 11 0\n",
       with_outputs({"h.txt"}), 1, "kav_sky: h.txt: line 3: a byte-order mark (EF BB BF) at column 1"},
      {"ByteOrderMarkTwice", bom + bom + kGood, with_outputs({"h.txt"}), 1,
       "kav_sky: h.txt: line 1: a byte-order mark (EF BB BF) at column 1"},
      {"ZeroByteInAComment", std::string("a\0comment\n", 10) + kGood, with_outputs({"h.txt"}), 1,
       "kav_sky: h.txt: line 1: byte 0x00 at column 2 is no text"},
      {"ControlCharacterInABlock", "# lower\n11 4 6 7 6 10 11\x1b[2J\n# upper\n0 5 7 8 7 11 0\n",
       with_outputs({"h.txt"}), 1, "kav_sky: h.txt: line 2: byte 0x1B at column 17 is no text"},
      {"Utf16Horoscope", std::string("\xFF\xFE#\0 \0l\0", 8), with_outputs({"h.txt"}), 1,
       "kav_sky: h.txt: UTF-16 text"},
      {"ClassicAloneBeyondItsYears", kGood, {"--positions", "2200-01-01", "--theory", "classic"}, 1,
       "kav_sky: date 2200-01-01: the classic theory serves the years -4700 to 2199"},
  };
}

class KavSkyHardening : public ::testing::TestWithParam<Case> {};

TEST_P(KavSkyHardening, RefusedWithNoFileChanged) {
  const Case& c = GetParam();
  const testsupport::TempDir folder;
  const std::string dir = folder.path();
  testsupport::write_file(dir + "/h.txt", c.horoscope);
  ASSERT_TRUE(testsupport::place_real_series(dir));
  testsupport::write_file(dir + "/earlier.csv", kEarlierCsv);
  testsupport::write_file(dir + "/earlier.json", kEarlierJson);
  fs::create_directory(dir + "/sub");
  fs::create_hard_link(dir + "/h.txt", dir + "/hard-link.txt");
  fs::create_symlink("h.txt", dir + "/soft-link.txt");
  const auto before = snapshot(dir);

  testsupport::Command cmd;
  cmd.argv = {kav_sky_program()};
  cmd.argv.insert(cmd.argv.end(), c.args.begin(), c.args.end());
  cmd.cwd = dir;
  cmd.timeout_ms = 30000;
  cmd.in_child = [] {
#if !defined(__SANITIZE_ADDRESS__)
    // An endless input read whole would fill the memory: a failed case, not
    // a stalled machine. (AddressSanitizer needs more address space.)
    const rlimit lim{rlim_t{1} << 31, rlim_t{1} << 31};
    setrlimit(RLIMIT_AS, &lim);
#endif
  };
  const testsupport::ProcessResult r = testsupport::run(cmd);
  ASSERT_NE(r.status, -1) << "no end within 30 s";
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err.substr(0, c.starts.size()), c.starts) << r.err;
  EXPECT_EQ(testsupport::console_lines(r.err).size(), 1u) << "one line: " << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(snapshot(dir), before) << "a file changed, or one was left";
}

INSTANTIATE_TEST_SUITE_P(Cases, KavSkyHardening, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace test_hardening_kav_sky
}  // namespace
