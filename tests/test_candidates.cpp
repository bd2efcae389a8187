// Candidates (sky/candidates.h): the needed tolerance against a search over
// widenings in steps of 0.001 deg, the grouping into runs against a plain
// regrouping of random listings, the ranking of a small hand-made listing,
// and the CSV and JSON written for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calendar/date.h"
#include <nlohmann/json.hpp>

#include "sky/ephemeris/angles.h"
#include "sky/horoscope/horoscope.h"
#include "sky/report/candidates.h"
#include "sky/report/json.h"
#include "sky/search/candidates.h"
#include "sky/search/positions.h"
#include "sky/search/variants.h"
#include "support.h"

namespace {
namespace test_candidates {

using sky::Candidate;
using sky::DateFit;

using testsupport::expect_near;
using testsupport::number_text;

sky::Horoscope toml_horoscope(const std::string& text) {
  sky::Horoscope h;
  sky::parse_horoscope(sky::Layout::Toml, "h.toml", text, h);
  return h;
}

// The needed tolerance of variant v of a horoscope at longitudes of its
// zodiac's frame (degrees), by the search's conditions.
double variant_needed(const sky::Horoscope& h, int v, const std::array<double, 7>& lon) {
  sky::Zodiac z;
  std::vector<sky::SearchVariant> variants;
  sky::prepare_variants(h, z, variants);
  return sky::needed_deg(variants[v].conditions, sky::instant_of_deg(lon));
}

// The candidates' JSON objects as one array.
nlohmann::ordered_json json_of(const std::vector<std::string>& objects) {
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const std::string& o : objects) all.push_back(nlohmann::ordered_json::parse(o));
  return all;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double forward(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// Is lon inside the stretch lower..upper with both ends moved out by w
// (in, for w < 0)?
bool inside_widened(double lower, double upper, double w, double lon) {
  const double len = forward(lower, upper) + 2 * w;
  if (len >= 360.0) return true;
  if (len < 0) return false;
  return forward(lower - w, lon) <= len + 1e-9;
}

// The least w on a grid of 0.001 deg at which every (stretch, lon) fits.
double brute_needed(const std::vector<std::array<double, 3>>& bodies) {
  for (int i = -180000; i <= 180000; ++i) {
    const double w = i / 1000.0;
    bool all = true;
    for (const auto& [lower, upper, lon] : bodies) all = all && inside_widened(lower, upper, w, lon);
    if (all) return w;
  }
  return kNaN;
}

TEST(Candidates, NeededToleranceOfABody) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> deg(0, 360);
  std::uniform_int_distribution<int> shape(0, 3);
  for (int i = 0; i < 150; ++i) {
    const double lower = deg(gen);
    // A point, a narrow, a wide and a nearly whole stretch.
    const double widths[] = {0.0, 10.0, 120.0, 350.0};
    const double upper = std::fmod(lower + widths[shape(gen)], 360.0);
    const double lon = deg(gen);
    expect_near(sky::needed_widening(lower, upper, lon, 360.0), brute_needed({{lower, upper, lon}}), 0.0011,
                "needed_widening",
                "stretch " + number_text(lower) + " to " + number_text(upper) + ", body at " + number_text(lon));
  }
  // By hand: 10 outside the end, 5 inside the nearer end, on a point.
  EXPECT_DOUBLE_EQ(sky::needed_widening(300, 330, 340, 360.0), 10.0);
  EXPECT_DOUBLE_EQ(sky::needed_widening(300, 330, 305, 360.0), -5.0);
  EXPECT_DOUBLE_EQ(sky::needed_widening(350, 10, 5, 360.0), -5.0);
  EXPECT_DOUBLE_EQ(sky::needed_widening(350, 10, 20, 360.0), 10.0);
  EXPECT_DOUBLE_EQ(sky::needed_widening(350, 10, 340, 360.0), 10.0);
  EXPECT_DOUBLE_EQ(sky::needed_widening(315, 315, 310, 360.0), 5.0);
}

// A variant's needed tolerance is that of its worst body; bodies not given
// do not count; the scale's stretches are taken by its boundaries.
TEST(Candidates, NeededToleranceOfAVariant) {
  const sky::Horoscope h = toml_horoscope(
      "zodiac = \"tropical\"\n[stretch]\nsun = \"Capricorn\"\nmoon = \"Aquarius 10-20\"\nsaturn = \"Leo\"\n"
      "jupiter = [\"Taurus\", \"Gemini\"]\nmars = \"?\"\nvenus = \"300-330\"\nmercury = \"Cap 15\"\n");
  const std::array<double, 7> lon = {275.5, 321.25, 140.0, 62.0, 10.0, 301.0, 285.5};
  const std::vector<std::array<double, 3>> taurus = {{270, 300, 275.5}, {310, 320, 321.25}, {120, 150, 140},
                                                     {30, 60, 62},      {300, 330, 301},    {285, 285, 285.5}};
  std::vector<std::array<double, 3>> gemini = taurus;
  gemini[3] = {60, 90, 62};
  const double taurus_needed = variant_needed(h, 0, lon);
  const double gemini_needed = variant_needed(h, 1, lon);
  expect_near(taurus_needed, brute_needed(taurus), 0.0011, "needed_deg", "Jupiter in Taurus, by search");
  expect_near(gemini_needed, brute_needed(gemini), 0.0011, "needed_deg", "Jupiter in Gemini, by search");
  expect_near(taurus_needed, 2.0, 1e-9, "needed_deg", "Jupiter 2 past Taurus");
  expect_near(gemini_needed, 1.25, 1e-9, "needed_deg", "the Moon 1.25 past Aquarius 20");

  const sky::Horoscope none = toml_horoscope("[stretch]\nsun = \"?\"\nmoon = \"?\"\nsaturn = \"?\"\njupiter = \"?\"\n"
                                              "mars = \"?\"\nvenus = \"?\"\nmercury = \"?\"\n");
  EXPECT_TRUE(std::isnan(variant_needed(none, 0, lon)));

  // The scale: PISCES runs from 349.556 to 391.556 (31.556) on the J2000 ecliptic.
  const sky::Horoscope scale = toml_horoscope("[stretch]\nsun = \"Pisces\"\nmoon = \"?\"\nsaturn = \"?\"\njupiter = \"?\"\n"
                                               "mars = \"?\"\nvenus = \"?\"\nmercury = \"?\"\n");
  expect_near(variant_needed(scale, 0, {40.0, 0, 0, 0, 0, 0, 0}), 40 - 31.5555556, 1e-4,
              "needed_deg", "the Sun at 40 on the scale's PISCES");
}

DateFit fit(int y, int m, int d, int variant, double needed, double avg = kNaN) {
  DateFit f;
  f.year = y;
  f.month = m;
  f.day = d;
  f.jd_ut = calendar::calendar_to_jd(y, m, d) + 0.5;
  f.variant = variant;
  f.needed_deg = needed;
  f.avg_distance = avg;
  f.sky = 1;
  f.classic = needed < 0 ? 1 : 0;
  return f;
}

// A run as a plain regrouping finds it.
struct PlainRun {
  int variant;
  double first, last;  // day numbers
  int days;
  double best_day, needed;
};

std::vector<PlainRun> regroup(const std::vector<DateFit>& fits) {
  std::map<int, std::vector<const DateFit*>> by_variant;
  for (const DateFit& f : fits) by_variant[f.variant].push_back(&f);
  std::vector<PlainRun> runs;
  for (auto& [variant, list] : by_variant) {
    for (std::size_t i = 0; i < list.size();) {
      std::size_t j = i + 1;
      auto day = [&](std::size_t k) { return calendar::calendar_to_jd(list[k]->year, list[k]->month, list[k]->day); };
      while (j < list.size() && day(j) == day(j - 1) + 1) ++j;
      PlainRun r{variant, day(i), day(j - 1), static_cast<int>(j - i), day(i), list[i]->needed_deg};
      for (std::size_t k = i; k < j; ++k)
        if (list[k]->needed_deg < r.needed) r = PlainRun{variant, r.first, r.last, r.days, day(k), list[k]->needed_deg};
      runs.push_back(r);
      i = j;
    }
  }
  return runs;
}

TEST(Candidates, GroupingMatchesAPlainRegrouping) {
  std::mt19937 gen(5);
  for (int trial = 0; trial < 40; ++trial) {
    const int variants = 1 + trial % 4;
    std::vector<DateFit> fits;
    std::uniform_real_distribution<double> u(0, 1);
    const double start = calendar::calendar_to_jd(-1, 12, 20);  // across year 0 and its 29 February
    for (int day = 0; day < 90; ++day) {
      std::int32_t y, m, d;
      calendar::civil_date(start + day, y, m, d);
      for (int v = 0; v < variants; ++v)
        if (u(gen) < 0.5) fits.push_back(fit(y, m, d, v, std::round(u(gen) * 8) / 4 - 1, u(gen) * 10));
    }
    sky::CandidateGrouper g(variants);
    std::vector<int> ids;
    for (const DateFit& f : fits) ids.push_back(g.add(f));
    const std::vector<Candidate>& got = g.finish();
    const std::vector<PlainRun> want = regroup(fits);
    ASSERT_EQ(got.size(), want.size());
    for (const PlainRun& r : want) {
      const auto c = std::find_if(got.begin(), got.end(), [&](const Candidate& c) {
        return c.variant == r.variant && calendar::calendar_to_jd(c.first_year, c.first_month, c.first_day) == r.first;
      });
      ASSERT_NE(c, got.end());
      EXPECT_EQ(calendar::calendar_to_jd(c->last_year, c->last_month, c->last_day), r.last);
      EXPECT_EQ(c->days, r.days);
      EXPECT_EQ(calendar::calendar_to_jd(c->best.year, c->best.month, c->best.day), r.best_day);
      EXPECT_EQ(c->best.needed_deg, r.needed);
    }
    // Ranks follow the needed tolerance; every date's run knows its rank.
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].rank, static_cast<int>(i + 1));
      if (i > 0) {
        EXPECT_LE(got[i - 1].best.needed_deg, got[i].best.needed_deg);
      }
    }
    for (std::size_t i = 0; i < fits.size(); ++i) {
      const Candidate& c = got[g.rank_of(ids[i]) - 1];
      EXPECT_EQ(c.variant, fits[i].variant);
      const double day = calendar::calendar_to_jd(fits[i].year, fits[i].month, fits[i].day);
      EXPECT_LE(calendar::calendar_to_jd(c.first_year, c.first_month, c.first_day), day);
      EXPECT_GE(calendar::calendar_to_jd(c.last_year, c.last_month, c.last_day), day);
    }
  }
}

// A hand-made listing: its ranking, and the files written for it.
std::vector<Candidate> ranked_example(sky::CandidateGrouper& g) {
  const DateFit fits[] = {
      fit(-500, 3, 3, 0, 1.0, 4.0), fit(-500, 3, 4, 0, 0.25, 3.0), fit(-500, 3, 4, 1, 0.7),
      fit(-500, 3, 5, 0, 0.25, 2.0),  // equal to 3-4: the earlier stays best
      fit(-500, 3, 5, 1, 0.2),      fit(-500, 3, 7, 1, -1.5),     fit(-500, 3, 7, 0, 0.2004, 1.0),
      fit(-500, 3, 8, 0, -0.0004, 9.0),
  };
  for (const DateFit& f : fits) g.add(f);
  return g.finish();
}

TEST(Candidates, RankingOfAHandMadeListing) {
  sky::CandidateGrouper g(2);
  const std::vector<Candidate> c = ranked_example(g);
  // Runs: variant 0 3-3..3-5 (best 3-4, 0.25), variant 1 3-4..3-5 (best
  // 3-5, 0.2), variant 1 3-7 (-1.5), variant 0 3-7..3-8 (best 3-8, -0.0004,
  // written 0.000).
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].variant, 1);
  EXPECT_EQ(c[0].best.needed_deg, -1.5);
  EXPECT_EQ(c[1].variant, 0);
  EXPECT_EQ(c[1].first_day, 7);
  EXPECT_EQ(c[1].last_day, 8);
  EXPECT_EQ(c[1].best.day, 8);
  EXPECT_EQ(c[2].variant, 1);
  EXPECT_EQ(c[2].first_day, 4);
  EXPECT_EQ(c[2].best.day, 5);
  EXPECT_EQ(c[3].variant, 0);
  EXPECT_EQ(c[3].days, 3);
  EXPECT_EQ(c[3].best.day, 4);  // the earlier of two equal bests
  EXPECT_EQ(c[3].best.avg_distance, 3.0);
  EXPECT_EQ(c[3].sky_days, 3);
  EXPECT_EQ(c[3].classic_days, 0);

  // Equal needed tolerances as written: the nearer best points first, a
  // missing mean distance last, then the earlier date.
  sky::CandidateGrouper t(3);
  t.add(fit(100, 1, 1, 0, 0.5004));
  t.add(fit(100, 1, 1, 1, 0.5, 2.0));
  t.add(fit(100, 1, 1, 2, 0.4996, 1.996));
  t.add(fit(100, 1, 3, 1, 0.5, 2.0));
  const std::vector<Candidate>& r = t.finish();
  // All need 0.500 as written; 2.00 before none; then the earlier date,
  // then the lower variant.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].variant, 1);
  EXPECT_EQ(r[0].first_day, 1);
  EXPECT_EQ(r[1].variant, 2);
  EXPECT_EQ(r[2].variant, 1);
  EXPECT_EQ(r[2].first_day, 3);
  EXPECT_EQ(r[3].variant, 0);
}

TEST(Candidates, CsvAndJson) {
  sky::CandidateGrouper g(2);
  const std::vector<Candidate> c = ranked_example(g);
  const std::vector<std::string> labels = {"jupiter=Taurus", "jupiter=Gemini"};
  // The instant of noon of a day of March -500, as the CSV writes it.
  auto noon = [](int y, int m, int d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", calendar::calendar_to_jd(y, m, d) + 0.5);
    return std::string(buf);
  };
  const std::string csv = sky::candidates_csv(c, labels);
  const std::string head =
      "rank,variant,first_date,last_date,best_date,best_jd_ut,needed_tolerance,days,avg_distance,sky,classic\n";
  ASSERT_EQ(csv.substr(0, head.size()), head);
  std::vector<std::string> rows;
  for (std::size_t at = head.size(); at < csv.size();) {
    const std::size_t nl = csv.find('\n', at);
    rows.push_back(csv.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "1,jupiter=Gemini,-0500-03-07,-0500-03-07,-0500-03-07," + noon(-500, 3, 7) + ",-1.500,1,,1,1");
  EXPECT_EQ(rows[1], "2,jupiter=Taurus,-0500-03-07,-0500-03-08,-0500-03-08," + noon(-500, 3, 8) + ",0.000,2,9.00,2,1");
  EXPECT_EQ(rows[2], "3,jupiter=Gemini,-0500-03-04,-0500-03-05,-0500-03-05," + noon(-500, 3, 5) + ",0.200,2,,2,0");
  EXPECT_EQ(rows[3], "4,jupiter=Taurus,-0500-03-03,-0500-03-05,-0500-03-04," + noon(-500, 3, 4) + ",0.250,3,3.00,3,0");

  const nlohmann::ordered_json j = json_of(sky::candidates_json(c, labels));
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[0]["variant"], "jupiter=Gemini");
  EXPECT_EQ(j[0]["needed_tolerance"], -1.5);
  EXPECT_TRUE(j[0]["avg_distance"].is_null());
  EXPECT_EQ(j[3]["best_date"], "-0500-03-04");
  EXPECT_EQ(j[3]["days"], 3);
  EXPECT_EQ(j[3]["sky"], 3);
  std::vector<std::string> keys;
  for (auto it = j[0].begin(); it != j[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"rank", "variant", "first_date", "last_date", "best_date", "best_jd_ut",
                                            "needed_tolerance", "days", "avg_distance", "sky", "classic"}));

  // One variant: the variant column is empty (null in JSON); a theory not
  // computed leaves its column empty.
  sky::CandidateGrouper one(1);
  DateFit f = fit(1999, 12, 31, 0, 2.0);
  f.classic = -1;
  one.add(f);
  const std::string single = sky::candidates_csv(one.finish(), {""});
  EXPECT_EQ(single.substr(head.size()), "1,,1999-12-31,1999-12-31,1999-12-31," + noon(1999, 12, 31) + ",2.000,1,,1,\n");
  EXPECT_TRUE(json_of(sky::candidates_json(one.finish(), {""}))[0]["variant"].is_null());
  EXPECT_TRUE(json_of(sky::candidates_json(one.finish(), {""}))[0]["classic"].is_null());
}

}  // namespace test_candidates
}  // namespace
