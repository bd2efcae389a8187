// kav_sky with the readable horoscope, run as a user runs it: horoscopes
// written in each zodiac around the library's own positions of a date are
// found on that date; the variants of a horoscope searched in one run are
// what separate runs of each find; the candidates are what grouping and
// ranking the per-date rows by hand gives; --explain tells the margins the
// CSV gives and draws a chart that renders; --positions over a span gives the
// positions of --positions DATE.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "kav_sky_readable_support.h"
#include "sky/run/dates.h"
#include "sky/cli/options.h"

namespace {
namespace test_kav_sky_readable {

using kavskytest::csv_rows;
using kavskytest::kav_sky;
using readabletest::quoted;
using testsupport::TempDir;
namespace rt = readabletest;

using Rows = std::vector<std::vector<std::string>>;

struct ZodiacCase {
  const char* zodiac;
  int y, m, d, hh, mm;
  double lon;
};

// Every named zodiac and a user's, each at a date of its own: the Sun and
// the Moon within 1 degree (1.2 on the scale) of their places, Jupiter within
// 2, Saturn's whole sign, Venus a range, Mercury a point, Mars not given; a
// tolerance of 0.5 degrees. Over three years only that date fits (the Moon
// moves 13 degrees a day, and comes back to the Sun's place a month later).
TEST(KavSkyReadable, EachZodiacFindsTheDatesOfItsOwnPositions) {
  const ZodiacCase cases[] = {
      {"scale", 1000, 6, 15, 6, 0, 30.0},           {"j2000", -2000, 3, 10, 20, 0, 45.0},
      {"tropical", -500, 9, 20, 23, 30, -5.5},      {"babylonian-huber", -567, 4, 12, 18, 0, 44.4},
      {"babylonian-britton", -380, 1, 5, 4, 0, 44.4}, {"babylonian-kugler1", -700, 7, 7, 12, 0, 44.4},
      {"babylonian-kugler2", -250, 11, 30, 21, 0, 44.4}, {"babylonian-kugler3", -150, 2, 14, 3, 30, 44.4},
      {"babylonian-eta-piscium", -330, 10, 1, 19, 0, 44.4}, {"babylonian-aldebaran", -600, 5, 20, 5, 0, 44.4},
      {"lahiri", 1200, 8, 15, 6, 0, 78.0},          {"fagan-bradley", 1700, 12, 24, 0, 0, -1.0},
      {"user", -250, 3, 21, 12, 0, 0.0},
  };
  const std::string user_table = "[zodiac_user]\noffset_deg = -6.55\nat_year = -250\nrate_deg_per_year = 0.013825\n";
  for (const ZodiacCase& c : cases) {
    SCOPED_TRACE(c.zodiac);
    sky::Zodiac z;
    ASSERT_TRUE(sky::find_zodiac(c.zodiac, z));
    const bool user = z.kind == sky::ZodiacKind::User;
    if (user) {
      z.user_offset_deg = -6.55;
      z.user_at_year = -250;
      z.user_rate_deg_per_year = 0.013825;
    }
    const std::array<double, 7> v = rt::zodiac_at(z, c.y, c.m, c.d, c.hh, c.mm, c.lon);
    const double deg = sky::units_per_turn(z) / 360.0;  // units per degree
    const std::array<std::string, 7> values = {
        quoted(rt::reading_around(z, v[0], 1.0 * deg, true)), quoted(rt::reading_around(z, v[1], 1.0 * deg, true)),
        quoted(rt::sign_of(z, v[2])),                          quoted(rt::reading_around(z, v[3], 2.0 * deg, true)),
        quoted("?"),                                          quoted(rt::reading_around(z, v[5], 2.0 * deg, false)),
        rt::number(v[6])};
    TempDir dir;
    testsupport::write_file(dir.file("h.toml"),
                            rt::toml(std::string("zodiac = \"") + c.zodiac + "\"\n" + (user ? user_table : ""), values));
    char time[6];
    std::snprintf(time, sizeof time, "%02d:%02d", c.hh, c.mm);
    const auto r = kav_sky({"h.toml", "--from", std::to_string(c.y - 1), "--to", std::to_string(c.y + 1), "--time",
                            time, "--lon", std::to_string(c.lon), "--tolerance", "0.5", "--csv", "o.csv",
                            "--candidates", "c.csv"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Rows rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
    ASSERT_EQ(rows.size(), 2u) << testsupport::read_file(dir.file("h.toml")) << r.out;
    EXPECT_EQ(rows[1][rt::kDate], sky::date_text(c.y, c.m, c.d));
    EXPECT_EQ(rows[1][rt::kSky], "1");
    EXPECT_EQ(rows[1][rt::kCandidate], "1");
    EXPECT_EQ(rows[1][rt::kVariant], "");
    // Mercury is a point, inside only by the tolerance: it needs about 0.
    EXPECT_NEAR(std::stod(rows[1][rt::kNeeded]), 0.0, 0.01);
    const Rows candidates = csv_rows(testsupport::read_file(dir.file("c.csv")));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1][4], rows[1][rt::kDate]);  // best_date
  }
}

// A horoscope of 8 variants: the Sun's two readings, the Moon's two, and
// Mars and Venus in either order.
const char* const kVariants8 =
    "zodiac = \"tropical\"\n"
    "[stretch]\n"
    "sun = [\"Leo\", \"Virgo\"]\n"
    "moon = [\"0-180\", \"180-360\"]\n"
    "saturn = \"?\"\n"
    "jupiter = \"?\"\n"
    "mercury = \"?\"\n"
    "[[either]]\n"
    "bodies = [\"mars\", \"venus\"]\n"
    "readings = [\"Leo\", \"Virgo\"]\n";

// One variant of kVariants8 alone.
std::string one_variant(const std::string& sun, const std::string& moon, const std::string& mars,
                        const std::string& venus) {
  return rt::toml("zodiac = \"tropical\"\n", {quoted(sun), quoted(moon), quoted("?"), quoted("?"), quoted(mars),
                                               quoted(venus), quoted("?")});
}

// A row without its variant and candidate.
std::vector<std::string> without_variant(std::vector<std::string> row) {
  row.erase(row.begin() + rt::kVariant, row.begin() + rt::kCandidate + 1);
  return row;
}

TEST(KavSkyReadable, VariantsInOneRunAreTheSeparateRuns) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } runs[] = {
      {"at noon", {"--from", "1900", "--to", "1940", "--theory", "sky"}},
      {"any time, from a place", {"--from", "1900", "--to", "1910", "--theory", "sky", "--any-time", "--lat", "35"}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    TempDir dir;
    testsupport::write_file(dir.file("all.toml"), kVariants8);
    std::vector<std::string> args = {"all.toml", "--csv", "all.csv"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const auto all = kav_sky(args, dir.path());
    ASSERT_EQ(all.status, 0) << all.err;
    const Rows rows = csv_rows(testsupport::read_file(dir.file("all.csv")));
    std::size_t compared = 0;
    for (const char* sun : {"Leo", "Virgo"})
      for (const char* moon : {"0-180", "180-360"})
        for (const auto& [mars, venus] : {std::pair{"Leo", "Virgo"}, std::pair{"Virgo", "Leo"}}) {
          const std::string label = std::string("sun=") + sun + ";moon=" + moon + ";mars=" + mars + ";venus=" + venus;
          SCOPED_TRACE(label);
          testsupport::write_file(dir.file("one.toml"), one_variant(sun, moon, mars, venus));
          args[0] = "one.toml";
          args[2] = "one.csv";
          const auto one = kav_sky(args, dir.path());
          ASSERT_EQ(one.status, 0) << one.err;
          const Rows alone = csv_rows(testsupport::read_file(dir.file("one.csv")));
          Rows mine;
          for (const auto& row : rows)
            if (row[rt::kVariant] == label) mine.push_back(without_variant(row));
          ASSERT_GT(alone.size(), 1u) << "each variant has dates of its own";
          ASSERT_EQ(mine.size() + 1, alone.size());
          for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], without_variant(alone[i + 1]));
          compared += mine.size();
        }
    EXPECT_EQ(compared + 1, rows.size()) << "every row has one of the eight labels";
  }
}

// A candidate as the --candidates CSV writes it.
using CandidateRow = std::vector<std::string>;

// The candidates of per-date rows, grouped and ranked by hand: runs of
// consecutive days (jd_ut one day apart) of a variant; the best date the
// least needed tolerance (the earliest of equals); ranked by needed
// tolerance and mean distance as written (missing last), the first date,
// the variant's index.
std::vector<CandidateRow> by_hand(const Rows& rows, const std::vector<std::string>& labels) {
  struct Run {
    int variant;
    std::vector<const std::vector<std::string>*> days;
  };
  std::vector<Run> runs;
  std::map<std::string, int> open;  // label -> index into runs
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto at = open.find(row[rt::kVariant]);
    if (at != open.end() && std::stod(row[rt::kJdUt]) - std::stod(runs[at->second].days.back()->at(rt::kJdUt)) == 1.0) {
      runs[at->second].days.push_back(&row);
      continue;
    }
    const int v = static_cast<int>(std::find(labels.begin(), labels.end(), row[rt::kVariant]) - labels.begin());
    runs.push_back({v, {&row}});
    open[row[rt::kVariant]] = static_cast<int>(runs.size()) - 1;
  }
  auto best = [](const Run& r) {
    const std::vector<std::string>* b = r.days[0];
    for (const auto* d : r.days)
      if (std::stod(d->at(rt::kNeeded)) < std::stod(b->at(rt::kNeeded))) b = d;
    return b;
  };
  auto key = [&](const Run& r) {
    const auto* b = best(r);
    const long needed = std::lround(std::stod(b->at(rt::kNeeded)) * 1000);
    const long avg = b->at(rt::kAvg).empty() ? 1L << 40 : std::lround(std::stod(b->at(rt::kAvg)) * 100);
    return std::tuple(needed, avg, std::stod(r.days[0]->at(rt::kJdUt)), r.variant);
  };
  std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return key(a) < key(b); });
  std::vector<CandidateRow> out;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    const auto* b = best(r);
    out.push_back({std::to_string(k + 1), labels[r.variant], r.days[0]->at(rt::kDate), r.days.back()->at(rt::kDate),
                   b->at(rt::kDate), b->at(rt::kJdUt), b->at(rt::kNeeded), std::to_string(r.days.size()),
                   b->at(rt::kAvg), std::to_string(r.days.size()), ""});
  }
  return out;
}

// The needed tolerance of a row from its margins: a body inside its widened
// stretch by m needs the tolerance less m (outside by m: the tolerance plus
// m); the date needs the largest of the bodies given.
double needed_by_hand(const std::vector<std::string>& row, double tolerance) {
  double worst = -1e9;
  for (int b = 0; b < 7; ++b)
    if (!row[rt::kFirstMargin + b].empty()) worst = std::max(worst, tolerance - std::stod(row[rt::kFirstMargin + b]));
  return worst;
}

TEST(KavSkyReadable, CandidatesAreTheRowsGroupedAndRankedByHand) {
  TempDir dir;
  testsupport::write_file(dir.file("h.toml"), rt::toml("zodiac = \"tropical\"\n",
                                                       {quoted("Leo 0-20"), "[\"Aries\", \"Taurus\"]", quoted("?"),
                                                        quoted("?"), quoted("?"), quoted("?"), quoted("?")},
                                                       "[best]\nmoon = \"Aries 15\"\nsun = \"Leo 10\"\n"));
  const auto r = kav_sky({"h.toml", "--from", "1900", "--to", "1912", "--theory", "sky", "--every-day", "--csv",
                          "o.csv", "--json", "o.json", "--candidates", "c.csv", "--top", "3"},
                         dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const Rows rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
  ASSERT_GT(rows.size(), 40u);
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_NEAR(std::stod(rows[i][rt::kNeeded]), needed_by_hand(rows[i], 3.0), 0.0015) << rows[i][rt::kDate];
  const std::vector<CandidateRow> want = by_hand(rows, {"moon=Aries", "moon=Taurus"});
  const Rows got = csv_rows(testsupport::read_file(dir.file("c.csv")));
  ASSERT_EQ(got.size(), want.size() + 1);
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k + 1], want[k]) << "rank " << k + 1;
  // Each row's candidate is the rank of the run that holds it.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const int rank = std::stoi(rows[i][rt::kCandidate]);
    const CandidateRow& c = want[rank - 1];
    EXPECT_EQ(c[1], rows[i][rt::kVariant]);
    EXPECT_LE(c[2], rows[i][rt::kDate]);
    EXPECT_GE(c[3], rows[i][rt::kDate]);
  }
  // The JSON holds the same candidates and ranks; the report the first three.
  const nlohmann::json j = nlohmann::json::parse(testsupport::read_file(dir.file("o.json")));
  ASSERT_EQ(j["candidates"].size(), want.size());
  EXPECT_EQ(j["summary"]["candidates"], want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(j["candidates"][k]["best_date"], want[k][4]);
    EXPECT_EQ(j["candidates"][k]["variant"], want[k][1]);
  }
  EXPECT_EQ(j["dates"][0]["candidate"], std::stoi(rows[1][rt::kCandidate]));
  EXPECT_EQ(j["dates"][0]["variant"], rows[1][rt::kVariant]);
  const std::size_t at = r.out.find("  candidates (runs of consecutive dates of one variant): " +
                                    std::to_string(want.size()) + ", the first 3 ranked");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::vector<std::string> table = testsupport::console_lines(r.out.substr(at));
  ASSERT_EQ(table.size(), 5u);  // the line, the heading, three candidates
  for (int k = 0; k < 3; ++k) {
    const std::vector<std::string> w = rt::words(table[2 + k]);
    EXPECT_EQ(w[0], want[k][0]);
    EXPECT_EQ(w[3], want[k][4]);
    EXPECT_EQ(w[6], want[k][6]);
    EXPECT_EQ(w.back(), want[k][1]);
  }
}

// The margins of --explain's table for each variant (sky first), by body;
// "" for a body not given.
std::vector<std::array<std::string, 7>> explained_margins(const std::string& out) {
  std::vector<std::array<std::string, 7>> tables;
  for (const std::string& line : testsupport::console_lines(out)) {
    const std::vector<std::string> w = rt::words(line);
    if (w.empty()) continue;
    const int b = static_cast<int>(std::find(std::begin(kav::kBodyName), std::end(kav::kBodyName), w[0]) -
                                   std::begin(kav::kBodyName));
    if (b == 7 || line.rfind("    ", 0) != 0) continue;
    if (b == 0) tables.emplace_back();
    const bool given = w[w.size() - 2] == "inside" || w[w.size() - 2] == "outside";
    tables.back()[b] = given ? w[w.size() - 3] : "";
  }
  return tables;
}

TEST(KavSkyReadable, ExplainTellsTheMarginsOfTheCsvAndDrawsAChart) {
  TempDir dir;
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  // The signs of the Sun, Saturn, Jupiter and Mars on -598-08-01, the Moon's
  // sign or a half of the circle.
  sky::Zodiac huber;
  ASSERT_TRUE(sky::find_zodiac("babylonian-huber", huber));
  const std::array<double, 7> v = rt::zodiac_at(huber, -598, 8, 1, 5, 30, 44.4);
  const std::string moon = "[" + quoted(rt::sign_of(huber, v[1])) + ", \"0-180\"]";
  testsupport::write_file(dir.file("h.toml"),
                          "title = \"Two readings of the Moon, \u00fcber Babylon\"  # \u00e9\n" +
                              rt::toml("zodiac = \"babylonian-huber\"\n",
                                       {quoted(rt::sign_of(huber, v[0])), moon, quoted(rt::sign_of(huber, v[2])),
                                        quoted(rt::sign_of(huber, v[3])), quoted(rt::sign_of(huber, v[4])), quoted("?"),
                                        quoted("?")}));
  const std::vector<std::string> place = {"--time", "05:30", "--lon", "44.4"};
  std::vector<std::string> args = {"h.toml", "--from", "-600", "--to", "-597", "--csv", "o.csv"};
  args.insert(args.end(), place.begin(), place.end());
  const auto search = kav_sky(args, dir.path());
  ASSERT_EQ(search.status, 0) << search.err;
  const Rows rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
  ASSERT_GT(rows.size(), 3u);
  for (std::size_t i : {std::size_t{1}, rows.size() / 2, rows.size() - 1}) {
    const std::string date = rows[i][rt::kDate];
    SCOPED_TRACE(date);
    std::vector<std::string> explain = {"h.toml", "--explain", date, "--chart", "w.svg"};
    explain.insert(explain.end(), place.begin(), place.end());
    const auto e = kav_sky(explain, dir.path());
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    const auto tables = explained_margins(e.out);
    ASSERT_EQ(tables.size(), 4u) << e.out;  // two variants, each by the sky and the classic theory
    const int k = rows[i][rt::kVariant] == "moon=0-180" ? 1 : 0;
    for (int b = 0; b < 7; ++b) EXPECT_EQ(tables[2 * k][b], rows[i][rt::kFirstMargin + b]) << kav::kBodyName[b];
    EXPECT_NE(e.out.find("needed tolerance: " + rows[i][rt::kNeeded] + " ("), std::string::npos) << e.out;
    const std::string svg = testsupport::read_file(dir.file("w.svg"));
    EXPECT_NE(svg.find("Two readings of the Moon, \u00fcber Babylon"), std::string::npos);
    EXPECT_NE(svg.find(date), std::string::npos);
    EXPECT_NE(svg.find(">variant: moon="), std::string::npos) << "the variant drawn";
  }
  // rsvg-convert renders the last chart, and it is not blank.
  testsupport::Command c;
  c.argv = {"/usr/bin/rsvg-convert", "-f", "png", "-o", dir.file("w.png"), dir.file("w.svg")};
  c.cwd = dir.path();
  if (::access(c.argv[0].c_str(), X_OK) != 0) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) not installed";
  const auto png = testsupport::run(c);
  ASSERT_EQ(png.status, 0) << png.err;
  const std::string image = testsupport::read_file(dir.file("w.png"));
  ASSERT_GT(image.size(), 8u);
  EXPECT_EQ(image.substr(1, 3), "PNG");
  EXPECT_GT(image.size(), 20000u) << "a white page of 720 by 800 compresses to a few kilobytes";
}

TEST(KavSkyReadable, ExplainWithAnyTimeGivesTheWindowsOfTheCsv) {
  TempDir dir;
  testsupport::write_file(dir.file("h.toml"), rt::toml("zodiac = \"tropical\"\n",
                                                       {quoted("Leo"), quoted("Aries 0-8"), quoted("?"), quoted("?"),
                                                        quoted("?"), quoted("?"), quoted("?")}));
  const auto search = kav_sky({"h.toml", "--from", "1900", "--to", "1903", "--any-time", "--tolerance", "0",
                               "--theory", "sky", "--csv", "o.csv"},
                              dir.path());
  ASSERT_EQ(search.status, 0) << search.err;
  const Rows rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
  ASSERT_GT(rows.size(), 2u);
  const auto& row = rows[1];
  const auto e = kav_sky({"h.toml", "--explain", row[rt::kDate], "--any-time", "--tolerance", "0", "--theory", "sky"},
                         dir.path());
  ASSERT_EQ(e.status, 0) << e.err;
  EXPECT_NE(e.out.find("fits; windows " + row[rt::kWindows] + "\n"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("needed tolerance: " + row[rt::kNeeded] + " ("), std::string::npos) << e.out;
  // A day without a window: the least needed tolerance of its minutes, positive.
  const auto miss = kav_sky({"h.toml", "--explain", "1901-01-01", "--any-time", "--tolerance", "0", "--theory", "sky"},
                            dir.path());
  ASSERT_EQ(miss.status, 0) << miss.err;
  EXPECT_NE(miss.out.find("does not fit (no minute of the day)"), std::string::npos) << miss.out;
  EXPECT_NE(miss.out.find("(every minute examined)"), std::string::npos) << miss.out;
}

// --positions FROM --to-date TO: the table's rows are --positions DATE's
// positions, in the zodiac named and in J2000 degrees.
TEST(KavSkyReadable, PositionsOverASpanAreThePositionsOfEachDate) {
  TempDir dir;
  ASSERT_TRUE(testsupport::place_real_series(dir.path()));
  const auto table = kav_sky({"--positions", "2199-12-20", "--to-date", "2200-01-03", "--step", "7", "--zodiac",
                              "lahiri", "--time", "06:00", "--lon", "78"},
                             dir.path());
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  const Rows rows = csv_rows(table.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][3], "sun_lahiri");
  EXPECT_EQ(rows[0][10], "sun_j2000");
  EXPECT_EQ(rows[0][17], "classic_sun_lahiri");
  const char* const dates[] = {"2199-12-20", "2199-12-27", "2200-01-03"};
  sky::Zodiac lahiri;
  ASSERT_TRUE(sky::find_zodiac("lahiri", lahiri));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(dates[i]);
    const auto& row = rows[i + 1];
    EXPECT_EQ(row[0], dates[i]);
    const auto one = kav_sky({"--positions", dates[i], "--time", "06:00", "--lon", "78"}, dir.path());
    ASSERT_EQ(one.status, 0) << one.err;
    std::int32_t y, m, d;
    ASSERT_TRUE(sky::parse_date(dates[i], y, m, d));
    const std::array<double, 7> z = rt::zodiac_at(lahiri, y, m, d, 6, 0, 78.0);
    for (int b = 0; b < 7; ++b) {
      const std::vector<std::string> line = rt::lines_starting(one.out, std::string(kav::kBodyName[b]) + " ");
      ASSERT_EQ(line.size(), 1u);
      const std::vector<std::string> w = rt::words(line[0]);
      EXPECT_EQ(row[10 + b], w[1]) << kav::kBodyName[b] << ": the sky's J2000 degrees";
      EXPECT_NEAR(std::stod(row[3 + b]), z[b], 1e-4) << kav::kBodyName[b];
      // The classic theory's on its years only (to 2199).
      EXPECT_EQ(row[24 + b], i < 2 ? w[3] : "") << kav::kBodyName[b];
    }
  }
}

// The new options where they do nothing: one warning each; where they
// cannot be: a usage error.
TEST(KavSkyReadable, NewOptionsWithoutEffectAndMisused) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> lines;  // the first words of each line on standard error
  } cases[] = {
      {{"h.toml", "--from", "1900", "--to", "1900", "--theory", "sky", "--chart", "w.svg", "--step", "2", "--zodiac",
        "lahiri"},
       0,
       {"kav_sky: warning: --chart has no effect without --explain", "kav_sky: warning: --step has no effect without",
        "kav_sky: warning: --zodiac has no effect without"}},
      {{"h.toml", "--explain", "1900-01-01", "--theory", "sky", "--from", "0", "--csv", "o.csv", "--top", "3"},
       0,
       {"kav_sky: warning: --from has no effect with --explain", "kav_sky: warning: --csv has no effect with --explain",
        "kav_sky: warning: --top has no effect with --explain"}},
      {{"--positions", "1900-01-01", "--to-date", "1900-01-02", "--theory", "sky", "--top", "3"},
       0,
       {"kav_sky: warning: --top has no effect with --positions"}},
      {{"--explain", "1900-01-01", "--positions", "1900-01-01"}, 2, {"kav_sky: --positions excludes --explain"}},
      {{"--to-date", "1900-01-01"}, 2, {"kav_sky: --to-date needs --positions FROM"}},
      {{"--positions", "1900-01-02", "--to-date", "1900-01-01"}, 2,
       {"kav_sky: --to-date 1900-01-01 is before --positions 1900-01-02"}},
      {{"--positions", "1900-01-01", "--to-date", "1900-01-02", "--zodiac", "babylonian"}, 2,
       {"kav_sky: --zodiac: unknown zodiac 'babylonian': expected one of scale, j2000, tropical"}},
      {{"h.toml", "--positions", "1900-01-01", "--to-date", "1900-01-02", "--zodiac", "lahiri"}, 2,
       {"kav_sky: --zodiac lahiri and the horoscope h.toml both give the table's zodiac"}},
      {{"h.toml", "--csv", "-", "--candidates", "-"}, 2, {"kav_sky: --csv - and --candidates - both take standard"}},
      {{"h.toml", "--candidates", "h.toml"}, 2, {"kav_sky: --candidates h.toml is the same file as the horoscope"}},
      {{"h.toml", "--explain", "1900-01-01", "--chart", "./h.toml"}, 2,
       {"kav_sky: --chart ./h.toml is the same file as the horoscope h.toml"}},
      {{"h.toml", "--positions", "1900-01-01", "--to-date", "1900-01-02", "--csv", "h.toml"}, 2,
       {"kav_sky: --csv h.toml is the same file as the horoscope h.toml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    testsupport::write_file(dir.file("h.toml"), rt::toml("zodiac = \"tropical\"\n", {quoted("Leo"), quoted("?"),
                                                                                      quoted("?"), quoted("?"),
                                                                                      quoted("?"), quoted("?"),
                                                                                      quoted("?")}));
    const auto r = kav_sky(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::vector<std::string> lines = testsupport::console_lines(r.err);
    ASSERT_EQ(lines.size(), c.lines.size()) << r.err;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    EXPECT_FALSE(std::filesystem::exists(dir.file("w.svg")));
  }
}

}  // namespace test_kav_sky_readable
}  // namespace
