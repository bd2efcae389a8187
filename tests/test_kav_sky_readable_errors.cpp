// kav_sky against every bad input of the readable horoscope, run as a user
// runs it, in a folder that holds the outputs of an earlier run: status 1,
// one line on standard error naming the file, the line and the key, nothing
// on standard output, and every file of the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

namespace {
namespace test_kav_sky_readable_errors {

// A good horoscope, one line per body; a case replaces, removes or adds lines.
const std::vector<std::string> kGood = {
    "title = \"A birth record\"",    // line 1
    "zodiac = \"tropical\"",         // 2
    "[stretch]",                     // 3
    "sun = \"Leo\"",                 // 4
    "moon = \"Aquarius 10-20\"",     // 5
    "saturn = \"?\"",                // 6
    "jupiter = [\"Taurus\", \"Gemini\"]",  // 7
    "mars = \"?\"",                  // 8
    "venus = \"300-330\"",           // 9
    "mercury = \"Cap\"",             // 10
};

// kGood with lines replaced (line 1 ..; an empty text: removed) and lines
// added (line 0) at its end.
std::string edited(const std::vector<std::pair<int, std::string>>& edits) {
  std::string t, added;
  for (std::size_t i = 0; i < kGood.size(); ++i) {
    std::string line = kGood[i] + "\n";
    for (const auto& [at, text] : edits)
      if (at == static_cast<int>(i) + 1) line = text.empty() ? "" : text + "\n";
    t += line;
  }
  for (const auto& [at, text] : edits)
    if (at == 0) added += text + "\n";
  return t + added;
}

struct Case {
  const char* name;
  std::string horoscope;
  const char* starts;  // the first words of the one line on standard error after "kav_sky: h.toml: "
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
  const std::string three = " = [\"Aries\", \"Taurus\", \"Gemini\"]";
  return {
      {"UnknownSign", edited({{5, "moon = \"Aquarus 10-20\""}}), "line 5: stretch.moon: unknown sign 'Aquarus'"},
      {"UnknownZodiac", edited({{2, "zodiac = \"babylonian\""}}),
       "line 2: zodiac: unknown zodiac 'babylonian': expected one of scale, j2000, tropical"},
      {"UnknownBody", edited({{4, "sunn = \"Leo\""}}), "line 4: stretch.sunn: unknown body: expected sun, moon"},
      {"DegreeOutsideASign", edited({{5, "moon = \"Aquarius 10-35\""}}),
       "line 5: stretch.moon: 35 is outside 0-30 in \"Aquarius 10-35\""},
      {"DegreeOutsideTheCircle", edited({{9, "venus = \"300-370\""}}),
       "line 9: stretch.venus: 370 is outside 0-360 in \"300-370\""},
      {"MissingBody", edited({{10, ""}}), "line 3: stretch: mercury is missing: every body must be given"},
      {"DuplicateKey", edited({{0, "sun = \"Virgo\""}}), "line 11: sun: 'sun' is given twice"},
      {"DecimalComma", edited({{9, "venus = 300,5"}}), "line 9: venus: decimal comma in a number"},
      {"TomlSyntaxError", edited({{5, "moon = \"Aquarius"}}), "line 5, column 17: TOML syntax error: "},
      // toml++ must not see a letter beyond ASCII where it asks whether it is blank space.
      {"LetterBeyondAsciiOutsideAString", edited({{5, "moon = L\u00f6we"}}),
       "line 5, column 9: TOML syntax error: a character outside ASCII outside a one-line string"},
      // 3 x 3 x 3 x 2 x 3 readings are 162 variants; Venus's 3 more make 486.
      {"TooManyVariants",
       edited({{4, "sun" + three}, {5, "moon" + three}, {6, "saturn" + three}, {8, "mars" + three},
               {9, "venus" + three}}),
       "line 9: stretch.venus: the readings give 486 variants or more; at most 256"},
  };
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> files_of(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out[e.path().filename().string()] = testsupport::read_file(e.path().string());
  return out;
}

class KavSkyReadableErrors : public ::testing::TestWithParam<Case> {};

TEST_P(KavSkyReadableErrors, OneLineAndNoFileTouched) {
  const Case& c = GetParam();
  const testsupport::TempDir dir;
  testsupport::write_file(dir.file("h.toml"), c.horoscope);
  testsupport::write_file(dir.file("o.csv"), "date\n0216-02-18\n");
  testsupport::write_file(dir.file("o.json"), "{}\n");
  testsupport::write_file(dir.file("c.csv"), "rank\n1\n");
  testsupport::write_file(dir.file("w.svg"), "<svg/>\n");
  const auto before = files_of(dir.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"h.toml", "--csv", "o.csv", "--json", "o.json", "--candidates", "c.csv"},
        std::vector<std::string>{"h.toml", "--explain", "-0500-03-04", "--chart", "w.svg"}}) {
    SCOPED_TRACE(args[1]);
    testsupport::Command cmd;
    cmd.argv = {testsupport::in_build("/sky/kav_sky")};
    cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
    cmd.cwd = dir.path();
    cmd.timeout_ms = 30000;
    const testsupport::ProcessResult r = testsupport::run(cmd);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string starts = std::string("kav_sky: h.toml: ") + c.starts;
    EXPECT_EQ(r.err.substr(0, starts.size()), starts) << r.err;
    EXPECT_EQ(testsupport::console_lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files_of(dir.path()), before) << "a file changed, or one was left";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KavSkyReadableErrors, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace test_kav_sky_readable_errors
}  // namespace
