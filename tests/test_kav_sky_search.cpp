// kav_sky's search: horoscopes made from the sky of known dates are found
// again on those dates (and not by the classic theory where ΔT moves the Moon
// out); --any-time finds the minutes at which the Moon enters and leaves its
// stretch; and the filtered search writes, byte for byte, what the
// straightforward loop over every date writes.
#include <nlohmann/json.hpp>
#include <random>

#include "independent_positions.h"
#include "kav_sky_support.h"

namespace {
namespace test_kav_sky_search {

using kavskytest::csv_rows;
using kavskytest::kav_sky;
using kavskytest::row_of;
using kavskytest::scale_add;
using kavskytest::scale_at;
using testsupport::TempDir;

enum Column { kDate = 0, kJdUt = 1, kAvg = 17, kOrder = 18, kWindowStart = 19, kWindowEnd = 20, kSky = 21, kClassic = 22 };

// A horoscope whose stretches are the scale values v of a date, -w .. +w.
std::string narrow_horoscope(const std::array<double, 7>& v, double w) {
  std::array<double, 7> lo{}, hi{};
  for (int b = 0; b < 7; ++b) {
    lo[b] = scale_add(v[b], -w);
    hi[b] = scale_add(v[b], w);
  }
  return kavskytest::horoscope_text(lo, hi, &v);
}

struct RoundTrip {
  const char* name;
  int y, m, d, hh, mm;
  double lon;
  const char* date;   // as the CSV writes it
  bool classic_fits;  // expected classic verdict on that date
  double lat;         // topocentric when not NaN
  double jd_ut = NAN; // expected JD (UT) of the date's instant, when given
  bool span_ends_on_it = false;  // --to is the date's year (else y + 1)
};

TEST(KavSkySearch, HoroscopesFromTheSkyOfADateAreFoundOnThatDate) {
  // With 1 degree of tolerance and stretches of +-0.02 on the scale (about
  // +-0.6 degrees): at 1000 ΔT is about 27 minutes, the classic Moon at noon
  // of the day number is 5.5 h from 06:00 at 30 E (about 3 degrees of Moon):
  // out either way; at -2000 ΔT is about 12.6 h (7 degrees of Moon). The last
  // horoscope is made from topocentric positions and searched with --lat.
  const RoundTrip cases[] = {
      {"1000 at dawn east", 1000, 6, 15, 6, 0, 30.0, "1000-06-15", false, NAN},
      {"-2000 in the evening", -2000, 3, 10, 20, 0, 45.0, "-2000-03-10", false, NAN},
      {"1900 at noon", 1900, 1, 1, 12, 0, 0.0, "1900-01-01", true, NAN},
      {"-500 at night, topocentric at 36 N", -500, 9, 20, 23, 30, -5.5, "-0500-09-20", false, 36.0},
      // 29 February -4, a leap day before year 0 (every fourth year of the
      // Julian calendar, negative ones too): 0h of it is JD 1719655.5 by
      // floor(365.25 (Y + 4716)) + floor(30.6001 (M + 1)) + D - 1524.5 with
      // Y = -5, M = 14, D = 29; 22:00 at longitude 0 adds 22/24.
      {"the leap day of -4", -4, 2, 29, 22, 0, 0.0, "-0004-02-29", false, NAN, 1719655.5 + 22.0 / 24.0},
      // The last evening of the last year searched (--to 1500).
      {"31 December of the last year", 1500, 12, 31, 23, 0, 0.0, "1500-12-31", false, NAN, 2269297.5 + 23.0 / 24.0,
       true},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(testsupport::place_real_series(dir.path()));
    const bool topo = !std::isnan(c.lat);
    const std::array<double, 7> v = scale_at(c.y, c.m, c.d, c.hh, c.mm, c.lon, topo ? &c.lat : nullptr);
    // The classic case: noon at longitude 0, ΔT of 1900 (-2.7 s) is nothing:
    // the stretches are widened so that the classic theory's own error fits.
    testsupport::write_file(dir.file("h.txt"), narrow_horoscope(v, c.classic_fits ? 0.05 : 0.02));
    char time[6];
    std::snprintf(time, sizeof time, "%02d:%02d", c.hh, c.mm);
    std::vector<std::string> args = {"h.txt", "--from", std::to_string(c.y - 1), "--to",
                                     std::to_string(c.span_ends_on_it ? c.y : c.y + 1),
                                     "--time", time, "--lon", std::to_string(c.lon), "--tolerance", "1",
                                     "--csv", "o.csv", "--json", "o.json"};
    if (topo) args.insert(args.end(), {"--lat", std::to_string(c.lat)});
    const testsupport::ProcessResult r = kav_sky(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is no terminal";
    const auto rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
    // The JSON holds the same records under its header, and the summary.
    const nlohmann::json j = nlohmann::json::parse(testsupport::read_file(dir.file("o.json")));
    ASSERT_EQ(j["dates"].size() + 1, rows.size());
    EXPECT_EQ(j["header"]["tolerance_deg"], 1.0);
    EXPECT_EQ(j["summary"]["dates_listed"], rows.size() - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(j["dates"][i - 1]["date"], rows[i][kDate]);
      EXPECT_EQ(j["dates"][i - 1]["order"], rows[i][kOrder]);
      EXPECT_NEAR(j["dates"][i - 1]["moon"].get<double>(), std::stod(rows[i][4]), 1e-9);
    }
    const auto* row = row_of(rows, c.date);
    ASSERT_NE(row, nullptr) << r.out;
    EXPECT_EQ((*row)[kSky], "1");
    EXPECT_EQ((*row)[kClassic], c.classic_fits ? "1" : "0");
    EXPECT_EQ((*row)[kOrder], "precise");
    EXPECT_LT(std::stod((*row)[kAvg]), 0.01);
    if (!std::isnan(c.jd_ut)) {
      EXPECT_NEAR(std::stod((*row)[kJdUt]), c.jd_ut, 1e-6);
    }
    for (const auto& other : rows) {
      if (other[kDate] != "date" && other[kDate] != c.date) {
        EXPECT_EQ(other[kSky], "0") << other[kDate];
      }
    }
    if (!c.classic_fits) {
      // The report names the Moon as the body the classic theory misses by.
      const std::string start = std::string("\n") + c.date + " ";
      const std::size_t at = r.out.find(start);
      ASSERT_NE(at, std::string::npos);
      const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
      EXPECT_NE(line.find("moon"), std::string::npos) << line;
    }
  }
}

TEST(KavSkySearch, AnyTimeFindsTheMinutesTheMoonEntersAndLeaves) {
  // The Moon's stretch runs from where it stands at 14:00 to where it stands at
  // 22:00 local mean time; the other bodies have wide stretches about noon.
  TempDir dir;
  const std::array<double, 7> at14 = scale_at(800, 4, 10, 14, 0, 20.0);
  const std::array<double, 7> at22 = scale_at(800, 4, 10, 22, 0, 20.0);
  std::array<double, 7> lo{}, hi{};
  for (int b = 0; b < 7; ++b) {
    lo[b] = scale_add(at14[b], -0.5);
    hi[b] = scale_add(at14[b], 0.5);
  }
  lo[1] = at14[1];
  hi[1] = at22[1];
  testsupport::write_file(dir.file("h.txt"), kavskytest::horoscope_text(lo, hi, nullptr));
  const testsupport::ProcessResult r = kav_sky(
      {"h.txt", "--any-time", "--from", "800", "--to", "800", "--lon", "20", "--tolerance", "0", "--theory", "sky",
       "--csv", "o.csv", "--quiet"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_rows(testsupport::read_file(dir.file("o.csv")));
  const auto* row = row_of(rows, "0800-04-10");
  ASSERT_NE(row, nullptr) << r.out;
  // The limits are the positions at those minutes, written to 6 decimals of
  // the scale (a few thousandths of a minute of Moon): the minute itself or
  // the next.
  EXPECT_TRUE((*row)[kWindowStart] == "14:00" || (*row)[kWindowStart] == "14:01") << (*row)[kWindowStart];
  EXPECT_TRUE((*row)[kWindowEnd] == "22:00" || (*row)[kWindowEnd] == "21:59") << (*row)[kWindowEnd];
  EXPECT_EQ((*row)[kOrder], "undetermined");
  EXPECT_EQ((*row)[kAvg], "");
  // jd_ut is the middle of the window: 18:00 local at 20 E is 16:40 UT.
  const double jd0 = calendar::calendar_to_jd(800, 4, 10);
  EXPECT_NEAR(std::stod((*row)[kJdUt]), jd0 + (16.0 + 40.0 / 60.0) / 24.0, 1.0 / 1440.0);
  // Without --any-time, at 12:00, the Moon is not yet inside.
  const testsupport::ProcessResult noon = kav_sky(
      {"h.txt", "--from", "800", "--to", "800", "--lon", "20", "--tolerance", "0", "--theory", "sky", "--quiet"},
      dir.path());
  EXPECT_EQ(noon.out.find("\n0800-04-10 "), std::string::npos);
}

// Random horoscopes: stretches about the sky of a random date of the span,
// some best points unknown, sometimes none at all.
std::string random_horoscope(std::mt19937& rng, int from_year, int to_year, bool every_best = false) {
  std::uniform_int_distribution<int> year(from_year, to_year), month(1, 12), day(1, 28), hour(0, 23);
  std::uniform_real_distribution<double> width(0.05, 1.5), moon_width(0.3, 3.0), shift(-0.3, 0.3), u(0, 1);
  const std::array<double, 7> v = scale_at(year(rng), month(rng), day(rng), hour(rng), 0, 0.0);
  std::array<double, 7> lo{}, hi{}, best{};
  for (int b = 0; b < 7; ++b) {
    const double w = b == 1 ? moon_width(rng) : width(rng);
    lo[b] = scale_add(v[b], -w + shift(rng));
    hi[b] = scale_add(v[b], w + shift(rng));
    best[b] = u(rng) < 0.2 && !every_best ? 100.0 : scale_add(v[b], shift(rng));
  }
  return kavskytest::horoscope_text(lo, hi, u(rng) < 0.15 && !every_best ? nullptr : &best);
}

// The classic theory alone lists the days kavex lists (kavex's own run, its
// 25-century span from day 1538432; kav_sky's civil dates from 1 January -500,
// JD 1538433, to kavex's last day, J2000).
TEST(KavSkySearch, ClassicTheoryListsTheDaysKavexLists) {
  std::mt19937 rng(7);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    TempDir dir;
    ASSERT_TRUE(testsupport::place_real_series(dir.path()));
    // First the example horoscope (examples/input.txt), then random ones.
    const std::string h = k == 0 ? "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n# best\n11.1 4.1 6.2 7.9 6.4 10.6 11.5\n"
                           : random_horoscope(rng, -400, 1900, true);  // kavex needs best points
    testsupport::write_file(dir.file("input.txt"), h);
    const testsupport::ProcessResult kavex =
        testsupport::run_process(testsupport::in_build("/search/kavex"), dir.path(), "");
    ASSERT_EQ(kavex.status, 0) << kavex.err;
    std::vector<std::string> want;
    const std::string report = testsupport::read_file(dir.file("otvet.txt"));
    const std::string mark = "FIT THE HOROSCOPE AT JD:";
    for (std::size_t at = report.find(mark); at != std::string::npos; at = report.find(mark, at + 1)) {
      const long day = std::stol(report.substr(at + mark.size()));
      if (day >= 1538433) want.push_back(std::to_string(day) + ".000000");
    }
    const testsupport::ProcessResult sky = kav_sky(
        {"input.txt", "--theory", "classic", "--from", "-500", "--to", "1999", "--csv", "o.csv", "--quiet"}, dir.path());
    ASSERT_EQ(sky.status, 0) << sky.err;
    std::vector<std::string> got;
    for (const auto& row : csv_rows(testsupport::read_file(dir.file("o.csv")))) {
      if (row[kDate] == "date" || std::stod(row[kJdUt]) > 2451545.0) continue;
      got.push_back(row[kJdUt]);
      EXPECT_EQ(row[kSky], "");
      EXPECT_EQ(row[kClassic], "1");
      EXPECT_EQ(row[2], "") << "no delta T without the sky";
    }
    EXPECT_EQ(got, want);
    EXPECT_FALSE(want.empty()) << "a horoscope made from a date of the span fits somewhere";
    if (k == 0) {
      EXPECT_EQ(want.size(), 3u);  // 18 to 20 February 216
    }
  }
}

// The report without its command line, and the JSON without its command:
// the runs compared differ in --every-day only.
std::string without_command(const std::string& report) {
  const std::size_t at = report.find("\n  command:");
  if (at == std::string::npos) return report;
  return report.substr(0, at) + report.substr(report.find('\n', at + 1));
}
std::string json_without_command(const std::string& text) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
  j["header"].erase("command");
  return j.dump(1);
}

// Runs args in two folders that hold the horoscope h and the real SERIES85:
// as given, then with --every-day.
std::pair<testsupport::ProcessResult, testsupport::ProcessResult> run_both_ways(const std::string& h,
                                                                                std::vector<std::string> args,
                                                                                const TempDir& fast,
                                                                                const TempDir& slow,
                                                                                bool series = true) {
  for (const TempDir* d : {&fast, &slow}) {
    testsupport::write_file(d->file("h.txt"), h);
    if (series) {
      EXPECT_TRUE(testsupport::place_real_series(d->path()));
    }
  }
  const testsupport::ProcessResult a = kav_sky(args, fast.path());
  args.push_back("--every-day");
  return {a, kav_sky(args, slow.path())};
}

// The classic filter's estimate errors hold at the far end of the years: on
// day 672998 (-2869) the quick estimate of the Moon (4.1236 degrees) is
// farther below the exact classic Moon (4.2967) than on any other day of the
// 50 centuries (0.1731 degrees; found by computing both on every day, as
// generate/measure_classic_motion does). With the Moon's widened lower limit
// 0.001 degrees below the exact Moon (the other stretches whole circles) the
// date is listed only if the filter allows the estimate its whole error;
// examining every date is the reference.
TEST(KavSkySearch, ClassicEstimatesHoldAtTheFarEndOfTheYears) {
  TempDir fast, slow;
  const double lower = testsupport::scale_of(4.296692 - 0.001 + 5.0);  // 5: the tolerance
  std::array<double, 7> lo{}, hi{};
  lo[1] = lower;
  hi[1] = scale_add(lower, 1.0);
  const std::string h = kavskytest::horoscope_text(lo, hi, nullptr);
  const auto [a, b] = run_both_ways(
      h, {"h.txt", "--theory", "classic", "--from", "-2870", "--to", "-2868", "--csv", "o.csv", "--quiet"}, fast,
      slow);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const std::string every = testsupport::read_file(slow.file("o.csv"));
  bool found = false;
  for (const auto& row : csv_rows(every)) found = found || row[kJdUt] == "672998.000000";
  EXPECT_TRUE(found) << every;
  EXPECT_EQ(testsupport::read_file(fast.file("o.csv")), every);
}

TEST(KavSkySearch, FilteredSearchWritesWhatTheStraightforwardLoopWrites) {
  struct Span {
    int from, to;
    bool any_time;
    bool topocentric = false;
    const char* theory = "both";
    bool series = true;  // SERIES85 beside the horoscope (without it, no estimate of the Moon)
  };
  // Decades inside the classic bounds, across each of their ends, and whole
  // days; the sky's estimates in their first century, across their last
  // one's end, seen from a place, and without the Moon's.
  const Span spans[] = {{1900, 1930, false},
                        {1985, 2010, false},
                        {-3010, -2985, false},
                        {-1200, -1180, false},
                        {500, 501, true},
                        {-4990, -4975, false, true},
                        {2985, 3010, false, false, "sky"},
                        {-2000, -1999, true, true},
                        {1700, 1715, false, true, "sky", false}};
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> hour(0, 23), minute(0, 59);
  std::uniform_real_distribution<double> lon(-180, 180);
  const char* tolerances[] = {"5", "3.5", "8"};
  long listed = 0, one_theory = 0;
  int n = 0;
  for (const Span& s : spans) {
    for (int k = 0; k < (s.any_time ? 1 : 3); ++k, ++n) {
      SCOPED_TRACE(testing::Message() << "span " << s.from << ".." << s.to << " case " << k);
      TempDir fast, slow;
      const std::string h = random_horoscope(rng, s.from, s.to);
      char time[6];
      std::snprintf(time, sizeof time, "%02d:%02d", hour(rng), minute(rng));
      std::vector<std::string> args = {"h.txt", "--from", std::to_string(s.from), "--to", std::to_string(s.to),
                                       "--time", time, "--lon", std::to_string(lon(rng)), "--tolerance",
                                       tolerances[n % 3], "--theory", s.theory, "--csv", "o.csv", "--json",
                                       "o.json", "--quiet"};
      if (s.any_time) args.push_back("--any-time");
      if (s.topocentric) {
        args.insert(args.end(), {"--lat", std::to_string(lon(rng) / 2), "--height", "800"});
      }
      const auto [a, b] = run_both_ways(h, args, fast, slow, s.series);
      ASSERT_EQ(a.status, 0) << a.err;
      ASSERT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(without_command(a.out), without_command(b.out));
      const std::string csv = testsupport::read_file(fast.file("o.csv"));
      EXPECT_EQ(csv, testsupport::read_file(slow.file("o.csv")));
      EXPECT_EQ(json_without_command(testsupport::read_file(fast.file("o.json"))),
                json_without_command(testsupport::read_file(slow.file("o.json"))));
      for (const auto& row : csv_rows(csv)) {
        if (row[kDate] == "date") continue;
        ++listed;
        one_theory += row[kSky] != row[kClassic];
      }
    }
  }
  // The cases must have listed dates, some of them by one theory only.
  EXPECT_GT(listed, 20);
  EXPECT_GT(one_theory, 0);
  std::printf("dates listed: %ld, by one theory only: %ld\n", listed, one_theory);
}

}  // namespace test_kav_sky_search
}  // namespace
