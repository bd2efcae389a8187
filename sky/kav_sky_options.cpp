#include "sky/kav_sky_options.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <charconv>
#include <cstdio>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"

namespace kavsky {
namespace {

constexpr const char* kDescription =
    "kav_sky: the dates on which a horoscope (the stretches of the zodiac in which\n"
    "the Sun, the Moon and the five planets stood) fits the real sky.\n\n"
    "Example:\n"
    "  kav_sky input.txt --time 06:30 --lon 44.5 --csv dates.csv\n"
    "    searches the years -3000 to 1999 at 06:30 local mean time at 44.5 E with\n"
    "    the Swiss Ephemeris files and the classic theory (SERIES85 beside the\n"
    "    horoscope), and writes the report on standard output, the dates to dates.csv.\n"
    "  kav_sky --positions -0500-03-04 --time 21:00 --lon 44.5\n"
    "    prints the seven bodies' positions on that date, by both theories.\n";

// "HH:MM", 00:00 .. 24:00.
bool parse_time(const std::string& t, int& hour, int& minute) {
  if (t.size() != 5 || t[2] != ':') return false;
  for (int i : {0, 1, 3, 4})
    if (t[i] < '0' || t[i] > '9') return false;
  hour = (t[0] - '0') * 10 + (t[1] - '0');
  minute = (t[3] - '0') * 10 + (t[4] - '0');
  return minute < 60 && (hour < 24 || (hour == 24 && minute == 0));
}

// "[+-]YYYY-MM-DD" as date_text writes it; the date must exist.
bool parse_date(const std::string& t, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  std::size_t i = 0;
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    i = 1;
  }
  const std::size_t dash = t.find('-', i);
  if (dash == std::string::npos || dash - i < 4 || t.size() != dash + 6 || t[dash + 3] != '-')
    return false;
  auto number = [&](std::size_t from, std::size_t to, std::int32_t& v) {
    const auto r = std::from_chars(t.data() + from, t.data() + to, v);
    return r.ec == std::errc() && r.ptr == t.data() + to && t[from] != '-' && t[from] != '+';
  };
  if (!number(i, dash, y) || !number(dash + 1, dash + 3, m) || !number(dash + 4, dash + 6, d))
    return false;
  if (negative) y = -y;
  return y >= -100000 && y <= 100000 && calendar::is_calendar_date(y, m, d);
}

int usage_error(const std::string& what) {
  std::fprintf(stderr, "kav_sky: %s (kav_sky --help shows the usage)\n", what.c_str());
  return 2;
}

}  // namespace

std::string date_text(std::int32_t year, std::int32_t month, std::int32_t day) {
  return year < 0 ? fmt::format("-{:04d}-{:02d}-{:02d}", -year, month, day)
                  : fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

int parse_options(int argc, char** argv, Settings& s) {
  CLI::App app{kDescription, "kav_sky"};
  app.set_version_flag("--version", std::string("kav_sky ") + std::string(io::version()));
  std::string time_text = "12:00", theory_text = "both", positions_text;
  double lat = 0, delta_t = 0;
  app.add_option("horoscope", s.horoscope, "the horoscope, in kavex's input.txt layout")
      ->capture_default_str();
  app.add_option("--from", s.from_year, "first year searched (astronomical: 0 is 1 BC)")
      ->capture_default_str();
  app.add_option("--to", s.to_year, "last year searched")->capture_default_str();
  app.add_option("--time", time_text, "local mean time HH:MM examined on each date")
      ->capture_default_str();
  app.add_option("--lon", s.lon_deg, "east longitude of the place, degrees (west negative)")
      ->check(CLI::Range(-180.0, 180.0))
      ->capture_default_str();
  auto* lat_opt = app.add_option("--lat", lat, "latitude, degrees: topocentric positions")
                      ->check(CLI::Range(-90.0, 90.0));
  app.add_option("--height", s.height_m, "height above sea level, metres (with --lat)")
      ->check(CLI::Range(-1000.0, 10000.0));
  auto* dt_opt = app.add_option("--delta-t", delta_t, "fixed Delta T = TT - UT, seconds (default: the model)");
  app.add_option("--tolerance", s.tolerance_deg, "widening of every stretch at both ends, degrees")
      ->check(CLI::Range(0.0, 90.0))
      ->capture_default_str();
  auto* theory_opt = app.add_option("--theory", theory_text, "sky, classic or both")
                         ->check(CLI::IsMember({"sky", "classic", "both"}))
                         ->capture_default_str();
  app.add_flag("--geometric", s.geometric, "geometric positions (default apparent)");
  app.add_flag("--any-time", s.any_time, "a date fits when all fit at one instant of the local day");
  auto* ephe = app.add_option("--ephe-path", s.ephe_path, "folder of the Swiss Ephemeris files");
  auto* jpl = app.add_option("--jpl", s.jpl_file, "a JPL DE file to use instead of the files");
  auto* moshier = app.add_flag("--moshier", s.moshier, "the analytic ephemeris (-3000..3000), on purpose");
  ephe->excludes(jpl)->excludes(moshier);
  jpl->excludes(moshier);
  app.add_option("--series", s.series_file, "the lunar series file SERIES85 of the classic theory "
                                            "(default: beside the horoscope)");
  app.add_option("--csv", s.csv_file, "write the dates as CSV to FILE");
  app.add_option("--json", s.json_file, "write the dates as JSON to FILE");
  auto* pos_opt = app.add_option("--positions", positions_text,
                                 "print the positions on DATE (e.g. -0500-03-04) instead of searching");
  app.add_flag("--quiet", s.quiet, "no progress bar");
  app.add_flag("--every-day", s.every_day, "examine every date (no day skipping), for checks");
  app.footer(
      "Statuses: 0 the search ran (with or without dates found), 1 it failed (a file, the\n"
      "ephemeris), 2 usage error.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    while (!what.empty() && what.back() == '\n') what.pop_back();
    for (char& c : what)
      if (c == '\n') c = ' ';
    return usage_error(what);
  }
  if (!parse_time(time_text, s.hour, s.minute))
    return usage_error("--time: '" + time_text + "' is no time HH:MM from 00:00 to 24:00");
  if (lat_opt->count() > 0) s.lat_deg = lat;
  if (dt_opt->count() > 0) s.delta_t_s = delta_t;
  s.theory_given = theory_opt->count() > 0;
  s.theory = theory_text == "sky" ? Theory::Sky : theory_text == "classic" ? Theory::Classic : Theory::Both;
  if (pos_opt->count() > 0) {
    s.positions = true;
    if (!parse_date(positions_text, s.pos_year, s.pos_month, s.pos_day))
      return usage_error("--positions: '" + positions_text +
                         "' is no date of the Julian calendar written YYYY-MM-DD (-0500-03-04)");
  }
  if (s.from_year > s.to_year)
    return usage_error(fmt::format("--from {} is after --to {}", s.from_year, s.to_year));
  if (s.from_year < -100000 || s.to_year > 100000)
    return usage_error("--from/--to: years from -100000 to 100000");
  if (s.any_time && s.theory == Theory::Classic)
    return usage_error("--any-time needs the sky (--theory sky or both)");
  // 5 degrees is the classic programs' own constant, to the bit.
  s.tolerance_rad = s.tolerance_deg == 5.0 ? kav::dopusk : s.tolerance_deg * kav::kDegToRad;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--every-day" || a == "--quiet") continue;  // change how, not what: the same outputs
    const bool quote = a.empty() || a.find_first_of(" \t'\"$") != std::string::npos;
    if (!s.command_line.empty()) s.command_line += ' ';
    s.command_line += quote ? "'" + a + "'" : a;
  }
  return -1;
}

}  // namespace kavsky
