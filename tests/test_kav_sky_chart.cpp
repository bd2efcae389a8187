// kav_sky --explain DATE --chart FILE.svg run as a user runs it: each body's
// dot in the chart is marked inside or outside (and coloured so) as the sign
// of that body's margin in the explanation says, for the variant and the
// theory the chart draws; on the README's example and on horoscopes written
// around the library's positions of a date, partly inside, partly outside.
#include <gtest/gtest.h>

#include <map>

#include "chart_support.h"
#include "kav_sky_readable_support.h"
#include "sky/report/chart.h"

namespace {
namespace test_kav_sky_chart {

using kavskytest::kav_sky;
using readabletest::quoted;
using testsupport::TempDir;
namespace rt = readabletest;

// One table of the explanation: the positions it is of, as its heading
// names them ("JD 1571788.438417" for the sky's, "day number 1571789.0" for
// the classic theory's), and each body's margin ("" for a body not given).
struct Table {
  std::string when;
  std::array<std::string, kav::kBodies> margin;
};

// The explanation's tables by variant (from 1), and the variant charted.
struct Explained {
  std::map<int, std::vector<Table>> tables;
  int charted = 0;
};

Explained read_explanation(const std::string& out) {
  Explained e;
  int variant = 1;
  std::string when;
  for (const std::string& line : testsupport::console_lines(out)) {
    const std::vector<std::string> w = rt::words(line);
    if (w.empty()) continue;
    const bool in_table = line.rfind("    ", 0) == 0;
    if (line.rfind("variant ", 0) == 0) {
      variant = std::stoi(w[1]);
    } else if (line.rfind("chart: ", 0) == 0) {  // "chart: c.svg (variant 3, ...)", or one variant
      const std::size_t at = line.find("(variant ");
      e.charted = at == std::string::npos ? 1 : std::stoi(line.substr(at + 9));
    } else if (!in_table) {
      for (const std::string key : {"JD ", "day number "}) {
        const std::size_t at = line.find(key);
        if (at == std::string::npos) continue;
        when = line.substr(at, line.find_first_of(" ,)", at + key.size()) - at);
      }
    } else if (w[0] == "body") {
      e.tables[variant].push_back({when, {}});
    } else {
      for (int b = 0; b < kav::kBodies; ++b)
        if (w[0] == kav::kBodyName[b] && !e.tables[variant].empty()) {
          const bool given = w[w.size() - 2] == "inside" || w[w.size() - 2] == "outside";
          e.tables[variant].back().margin[b] = given ? w[w.size() - 3] : "";
        }
    }
  }
  return e;
}

struct Case {
  std::string name;
  std::string toml;  // the horoscope, h.toml
  std::vector<std::string> args;
  bool mixed;        // some bodies inside, some outside
  int charted;       // the variant drawn, as the horoscope is made
};

// A reading around a value x, or around its opposite.
std::string around(const sky::Zodiac& z, double x, double half) {
  return quoted(rt::reading_around(z, x, half, false));
}

std::vector<Case> cases() {
  std::vector<Case> out;
  // The README's example: four variants, the third drawn, at the day's best
  // instant; both theories' tables.
  out.push_back({"the example, birth.toml",
                 testsupport::read_file(std::string(KAV_TEST_DATA) + "/../../examples/birth.toml"),
                 {"--explain", "-0409-04-29", "--any-time", "--lon", "44.42"},
                 false,
                 3});
  // The sun, Mars and Mercury around their places; the Moon and Jupiter at
  // the far side, Venus a point 20 degrees on (the tolerance is 3); Saturn
  // not given. One variant, both theories.
  sky::Zodiac tropical;
  EXPECT_TRUE(sky::find_zodiac("tropical", tropical));
  const std::array<double, 7> t = rt::zodiac_at(tropical, 1900, 6, 15, 5, 30, 10);
  out.push_back({"tropical, one variant",
                 rt::toml("zodiac = \"tropical\"\n",
                          {around(tropical, t[0], 5), around(tropical, t[1] + 180, 5), quoted("?"),
                           around(tropical, t[3] + 90, 10), around(tropical, t[4], 2), rt::number(std::fmod(t[5] + 20, 360)),
                           around(tropical, t[6], 8)}),
                 {"--explain", "1900-06-15", "--time", "05:30", "--lon", "10"},
                 true,
                 1});
  // On the scale, the classic theory alone: the Moon's second reading is its
  // place, the first the far side (a need of some 160 degrees), so the
  // second variant is drawn; the Sun and Mercury inside, Saturn and Mars
  // outside by a constellation or so (a need of 30 degrees at most).
  sky::Zodiac scale;
  EXPECT_TRUE(sky::find_zodiac("scale", scale));
  const std::array<double, 7> s = rt::zodiac_at(scale, 1900, 6, 15, 5, 30, 10);
  out.push_back({"scale, the classic theory, the second variant drawn",
                 rt::toml("zodiac = \"scale\"\n",
                          {around(scale, s[0], 0.5),
                           "[" + around(scale, s[1] + 6, 0.5) + ", " + around(scale, s[1], 0.5) + "]",
                           around(scale, s[2] + 1.5, 0.5), quoted("?"), around(scale, s[4] + 1, 0.5), quoted("?"),
                           around(scale, s[6], 1)}),
                 {"--explain", "1900-06-15", "--time", "05:30", "--lon", "10", "--theory", "classic"},
                 true,
                 2});
  // A sidereal zodiac at any time of the day, Saturn's two readings: the
  // first its place and drawn (the second 120 degrees off); Venus outside
  // in both, by some 22 degrees.
  sky::Zodiac huber;
  EXPECT_TRUE(sky::find_zodiac("babylonian-huber", huber));
  const std::array<double, 7> h = rt::zodiac_at(huber, -350, 3, 1, 12, 0, 44.42);
  out.push_back({"babylonian-huber, any time, the first variant drawn",
                 rt::toml("zodiac = \"babylonian-huber\"\n",
                          {around(huber, h[0], 10), quoted("?"),
                           "[" + around(huber, h[2], 5) + ", " + around(huber, h[2] + 120, 5) + "]",
                           around(huber, h[3], 5), quoted("?"), around(huber, h[5] + 30, 5), quoted("?")}),
                 {"--explain", "-0350-03-01", "--any-time", "--lon", "44.42", "--theory", "sky"},
                 true,
                 1});
  return out;
}

TEST(KavSkyChart, DotsAreMarkedInsideAsTheExplanationsMarginsSay) {
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(testsupport::place_real_series(dir.path()));
    testsupport::write_file(dir.file("h.toml"), c.toml);
    std::vector<std::string> args = {"h.toml"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--chart", "c.svg"});
    const auto r = kav_sky(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = testsupport::read_file(dir.file("c.svg"));
    const Explained e = read_explanation(r.out);
    ASSERT_EQ(e.charted, c.charted) << r.out;
    ASSERT_TRUE(e.tables.count(e.charted)) << r.out;
    // The table of the positions drawn: the one whose instant the chart's
    // title names.
    const Table* drawn = nullptr;
    for (const Table& t : e.tables.at(e.charted))
      if (!t.when.empty() && svg.find(t.when) != std::string::npos) {
        EXPECT_EQ(drawn, nullptr) << "two tables' instants in the chart: " << t.when;
        drawn = &t;
      }
    ASSERT_NE(drawn, nullptr) << r.out;
    const std::array<charttest::Dot, kav::kBodies> dots = charttest::dots(svg);
    int inside = 0, outside = 0;
    for (int b = 0; b < kav::kBodies; ++b) {
      SCOPED_TRACE(std::string(kav::kBodyName[b]) + " " + drawn->margin[b]);
      const std::string& margin = drawn->margin[b];
      ASSERT_TRUE(dots[b].found);
      EXPECT_EQ(dots[b].given, margin.empty() ? "0" : "1");
      if (margin.empty()) {
        EXPECT_EQ(dots[b].inside, "");
        continue;
      }
      const bool in = margin[0] != '-';
      (in ? inside : outside) += 1;
      EXPECT_EQ(dots[b].inside, in ? "1" : "0");
      EXPECT_EQ(dots[b].fill, in ? sky::kChartInsideColour : sky::kChartOutsideColour);
    }
    if (c.mixed) {
      EXPECT_GT(inside, 0);
      EXPECT_GT(outside, 0);
    }
  }
}

}  // namespace test_kav_sky_chart
}  // namespace
