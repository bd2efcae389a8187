// Faults once planted in kav_sky and caught by no test, or by one only, each
// with a test on the program's outputs, where a user would see it: a tie of
// needed tolerance among the candidates, a byte-order mark before either
// layout, a string with escaped quotes and letters outside ASCII after them,
// the sky filter near its limits against every date, the sign of a body's
// needed tolerance in the explanation, a user's zodiac whose offset grows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kav_sky_readable_support.h"
#include "support.h"

namespace {
namespace test_kav_sky_faults {

using kavskytest::csv_rows;
using kavskytest::kav_sky;
using readabletest::quoted;
using readabletest::toml;
using testsupport::TempDir;

constexpr const char* kInputTxt = "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n";

// The candidates' CSV as rows of named fields.
std::vector<std::map<std::string, std::string>> candidates(const std::string& csv) {
  const auto rows = csv_rows(csv);
  std::vector<std::map<std::string, std::string>> out;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::map<std::string, std::string> r;
    for (std::size_t k = 0; k < rows[0].size() && k < rows[i].size(); ++k) r[rows[0][k]] = rows[i][k];
    out.push_back(r);
  }
  return out;
}

// Two readings of Saturn that hold it wherever it is (a circle less a
// degree each), the Sun in Leo: each year's run of dates comes once for each
// variant, with the same needed tolerance (the Sun's), no best points and
// the same first date, so that only the variant's order parts them; over
// the years the needed tolerance differs. The candidates must come by
// needed tolerance, then (equal) by the first date, then by the variant.
TEST(KavSkyFaults, TiesOfNeededToleranceGoByFirstDateThenVariant) {
  TempDir dir;
  testsupport::write_file(dir.file("h.toml"),
                          toml("zodiac = \"tropical\"\n", {quoted("Leo"), quoted("?"), "[\"1-360\", \"0-359\"]",
                                                           quoted("?"), quoted("?"), quoted("?"), quoted("?")}));
  const auto r = kav_sky({"h.toml", "--from", "100", "--to", "109", "--theory", "sky", "--quiet", "--candidates",
                          "c.csv"},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto c = candidates(testsupport::read_file(dir.file("c.csv")));
  ASSERT_EQ(c.size(), 20u) << "ten years, two variants";
  int ties = 0;
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    const double a = std::stod(c[i].at("needed_tolerance")), b = std::stod(c[i + 1].at("needed_tolerance"));
    ASSERT_LE(a, b) << "rank " << i + 1;
    if (a != b) continue;
    ++ties;
    ASSERT_LE(c[i].at("first_date"), c[i + 1].at("first_date")) << "rank " << i + 1;  // years 0100-0109 sort as text
    if (c[i].at("first_date") == c[i + 1].at("first_date")) {
      EXPECT_EQ(c[i].at("variant"), "saturn=1-360") << "rank " << i + 1 << ": the first variant first";
    }
  }
  EXPECT_GE(ties, 10) << "each year's two variants tie";
}

// A UTF-8 byte-order mark before a horoscope is passed over in both layouts
// and by both programs: the outputs are those without it.
TEST(KavSkyFaults, AByteOrderMarkBeforeEitherLayoutIsPassedOver) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string readable =
      toml("zodiac = \"tropical\"\ntitle = \"with a mark\"\n",
           {quoted("Leo"), quoted("?"), quoted("?"), quoted("?"), quoted("?"), quoted("?"), quoted("?")});
  for (const std::string& text : {std::string(kInputTxt), readable}) {
    TempDir plain, marked;
    testsupport::write_file(plain.file("h.txt"), text);
    testsupport::write_file(marked.file("h.txt"), bom + text);
    const std::vector<std::string> args = {"h.txt", "--from", "-1552", "--to", "-1550", "--theory", "sky", "--quiet",
                                           "--csv", "o.csv"};
    const auto a = kav_sky(args, plain.path()), b = kav_sky(args, marked.path());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(testsupport::read_file(marked.file("o.csv")), testsupport::read_file(plain.file("o.csv")));
    EXPECT_GT(csv_rows(testsupport::read_file(plain.file("o.csv"))).size(), 1u) << "dates were listed";
  }
  // kavex reads input.txt the same way.
  TempDir plain, marked;
  ASSERT_TRUE(testsupport::place_real_series(plain.path()));
  ASSERT_TRUE(testsupport::place_real_series(marked.path()));
  testsupport::write_file(plain.file("input.txt"), kInputTxt);
  testsupport::write_file(marked.file("input.txt"), bom + kInputTxt);
  const auto a = testsupport::run_process(testsupport::kKavex, plain.path(), "");
  const auto b = testsupport::run_process(testsupport::kKavex, marked.path(), "");
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, a.status) << b.err;
  EXPECT_EQ(testsupport::read_file(marked.file("otvet.txt")), testsupport::read_file(plain.file("otvet.txt")));
}

// Escaped quotes inside a string do not end it: the letters outside ASCII
// after them stand inside the string, which TOML allows.
TEST(KavSkyFaults, EscapedQuotesDoNotEndAString) {
  TempDir dir;
  // the "Greek" horoscope, 5" of arc: ὥρα (an odd number of escaped quotes,
  // so that a guard that ended the string at one would see the Greek outside)
  const std::string title = "the \\\"Greek\\\" horoscope, 5\\\" of arc: \xE1\xBD\xA5\xCF\x81\xCE\xB1";
  testsupport::write_file(dir.file("h.toml"),
                          toml("zodiac = \"tropical\"\ntitle = \"" + title + "\"\n",
                               {quoted("Leo"), quoted("?"), quoted("?"), quoted("?"), quoted("?"), quoted("?"),
                                quoted("?")}));
  const auto r = kav_sky({"h.toml", "--from", "0", "--to", "0", "--theory", "sky"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"the \"Greek\" horoscope, 5\" of arc: \xE1\xBD\xA5\xCF\x81\xCE\xB1\""), std::string::npos)
      << r.out;
}

// One slow or fast body in a narrow stretch at tolerance 0 is where the sky
// filter passes over the most days; its bounds a fifth too small lose dates
// (Saturn in Leo 0-5 over the years 0 to 10: 47 dates instead of 50). The
// filtered search lists what every date gives.
TEST(KavSkyFaults, TheFilterAtItsLimitsListsWhatEveryDateGives) {
  const struct {
    int body;
    const char* reading;
    const char* from;
    const char* to;
  } cases[] = {{kav::Saturn, "Leo 0-5", "0", "10"},      {kav::Jupiter, "Aries 10-12", "100", "112"},
               {kav::Mars, "Virgo 20-21", "-500", "-490"}, {kav::Sun, "Capricorn 3-4", "200", "206"},
               {kav::Venus, "Gemini 0-1", "-50", "-44"},   {kav::Mercury, "Pisces 15-16", "700", "706"},
               {kav::Moon, "Libra 7-8", "1500", "1501"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading);
    std::array<std::string, 7> values;
    values.fill(quoted("?"));
    values[c.body] = quoted(c.reading);
    for (const char* when : {"--time=12:00", "--any-time"}) {
      SCOPED_TRACE(when);
      TempDir dir;
      testsupport::write_file(dir.file("h.toml"), toml("zodiac = \"tropical\"\n", values));
      const std::vector<std::string> args = {"h.toml", "--from", c.from, "--to", c.to, "--tolerance", "0",
                                             "--theory", "sky", "--quiet", when};
      auto filtered = args, every = args;
      filtered.insert(filtered.end(), {"--csv", "f.csv"});
      every.insert(every.end(), {"--csv", "e.csv", "--every-day"});
      const auto a = kav_sky(filtered, dir.path()), b = kav_sky(every, dir.path());
      ASSERT_EQ(a.status, 0) << a.err;
      ASSERT_EQ(b.status, 0) << b.err;
      const std::string every_csv = testsupport::read_file(dir.file("e.csv"));
      EXPECT_GT(csv_rows(every_csv).size(), 2u) << "dates were listed";
      EXPECT_EQ(testsupport::read_file(dir.file("f.csv")), every_csv);
    }
  }
}

// In the explanation's table a body's needed tolerance is the tolerance less
// its margin (both in degrees; the widened stretch never the whole circle
// here): inside with room, negative; outside, positive.
TEST(KavSkyFaults, ABodysNeededToleranceIsTheToleranceLessItsMargin) {
  TempDir dir;
  testsupport::write_file(dir.file("h.toml"),
                          toml("zodiac = \"tropical\"\n", {quoted("Leo"), quoted("Aries 0-20"), quoted("Cancer"),
                                                           quoted("?"), quoted("Virgo 10-12"), quoted("?"),
                                                           quoted("Leo 1")}));
  const auto r = kav_sky({"h.toml", "--explain", "0200-08-01", "--tolerance", "2"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  int rows = 0, inside = 0, outside = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" inside ") == std::string::npos && line.find(" outside ") == std::string::npos) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    ASSERT_GE(w.size(), 3u) << line;
    const double needed = std::stod(w[w.size() - 1]), margin = std::stod(w[w.size() - 3]);
    EXPECT_NEAR(needed, 2.0 - margin, 0.0015) << line;
    (margin >= 0 ? inside : outside) += 1;
    EXPECT_EQ(needed < 0, margin > 2.0) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 10) << r.out;  // five bodies given, by the sky and the classic theory
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
}

// A user's zodiac: tropical less offset_deg + rate x (year - at_year), the
// year counted in Julian years of TT from J2000.0 (plus 2000). Its
// longitudes against the tropical ones at dates a thousand years apart
// show the offset growing at its rate, not shrinking.
TEST(KavSkyFaults, AUsersZodiacStandsOffByItsOffsetAtItsRate) {
  TempDir dir;
  const std::string user = "zodiac = \"user\"\n";
  const std::string table = "[zodiac_user]\noffset_deg = 4.0\nat_year = -500\nrate_deg_per_year = 0.01\n";
  testsupport::write_file(dir.file("h.toml"), toml(user, {quoted("Leo"), quoted("?"), quoted("?"), quoted("?"),
                                                          quoted("?"), quoted("?"), quoted("?")},
                                                   table));
  // The dates' noons at longitude 0 are JD 1538615.0 and 1903865.0 (the
  // Julian calendar's day count), so 2000 + (JD - 2451545) / 365.25 years.
  const struct {
    const char* date;
    double year;
  } dates[] = {{"-0500-07-01", -499.46612}, {"0500-07-01", 500.53388}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.date);
    const auto in_user = kav_sky({"h.toml", "--positions", d.date, "--to-date", d.date, "--theory", "sky"}, dir.path());
    const auto tropical =
        kav_sky({"--positions", d.date, "--to-date", d.date, "--theory", "sky", "--zodiac", "tropical"}, dir.path());
    ASSERT_EQ(in_user.status, 0) << in_user.err;
    ASSERT_EQ(tropical.status, 0) << tropical.err;
    const auto u = csv_rows(in_user.out), t = csv_rows(tropical.out);
    ASSERT_EQ(u.size(), 2u);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(u[0][3], "sun_user");
    ASSERT_EQ(t[0][3], "sun_tropical");
    // Delta T moves the year by hours at most: 1e-3 years, 1e-5 degrees.
    const double offset = std::remainder(std::stod(t[1][3]) - std::stod(u[1][3]), 360.0);
    EXPECT_NEAR(offset, 4.0 + 0.01 * (d.year - (-500)), 1e-3);
  }
}

}  // namespace test_kav_sky_faults
}  // namespace
