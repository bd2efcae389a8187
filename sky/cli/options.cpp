#include "sky/cli/options.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "io/stop.h"
#include "sky/cli/arguments.h"
#include "sky/ephemeris/zodiacs.h"
#include "sky/run/dates.h"

namespace sky {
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
    "    prints the seven bodies' positions on that date, by both theories.\n"
    "  kav_sky record.toml --explain -0500-03-04 --chart wheel.svg\n"
    "    tells body by body why that date fits the horoscope or misses it.\n\n"
    "Dates and years are of the Julian calendar, astronomical (0 is 1 BC, -330 is\n"
    "331 BC), or with an era: -330-09-20, -0330-09-20, '331 BC-09-20',\n"
    "331-09-20BC, '44 AD-03-15'; years -330 or '331 BC' (quote a blank). The\n"
    "outputs write -0330-09-20.\n";

// Where usage errors go (standard error; the fuzz target silences them).
std::FILE* g_messages = stderr;

int usage_error(const std::string& what) {
  std::fprintf(g_messages, "kav_sky: %s (kav_sky --help shows the usage)\n", what.c_str());
  return 2;
}

// A long option that is none of the program's, named before anything else is
// parsed, with the nearest valid one: 2; else -1.
int unknown_option(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options())
    for (const std::string& n : o->get_lnames()) names.push_back(n);
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a.size() <= 2 || a.substr(0, 2) != "--") continue;
    const std::string name(a.substr(2, a.find('=') == std::string_view::npos ? a.npos : a.find('=') - 2));
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    const std::string near = nearest_option(name, names);
    return usage_error("unknown option --" + name + (near.empty() ? std::string() : "; did you mean --" + near + "?"));
  }
  return -1;
}

}  // namespace

ReportTo report_to(const Settings& settings) {
  const Request& s = settings.request;
  if (s.csv_file != "-" && s.json_file != "-" && s.candidates_file != "-") return ReportTo::Stdout;
  return settings.quiet ? ReportTo::Nowhere : ReportTo::Stderr;
}

namespace {

// The options as declared, and the texts they read before checking.
struct Declared {
  CLI::Option *horoscope, *format, *from, *to, *time, *lon, *lat, *height, *delta_t, *tolerance, *theory, *geometric,
      *any_time, *ephe, *jpl, *moshier, *series, *csv, *json, *positions, *quiet, *every_day,
      *candidates, *top, *explain, *chart, *to_date, *step, *zodiac;
  std::string time_text = "12:00", theory_text = "both", positions_text, from_text = "-3000", to_text = "1999";
  std::string explain_text, to_date_text;
  double lat_value = 0, delta_t_value = 0;
};

void declare(CLI::App& app, Settings& settings, Declared& d) {
  Request& s = settings.request;
  app.set_version_flag("--version", std::string("kav_sky ") + std::string(io::version()));
  d.horoscope = app.add_option("horoscope", s.horoscope,
                               "the horoscope: kavex's input.txt layout, or the readable one (TOML)")
                    ->capture_default_str();
  d.format = app.add_option("--format", s.format, "the horoscope's layout: auto (told by its content), input, toml")
                 ->check(CLI::IsMember({"auto", "input", "toml"}))
                 ->capture_default_str();
  d.from = app.add_option("--from", d.from_text, "first year searched (-330, or '331 BC')")->capture_default_str();
  d.to = app.add_option("--to", d.to_text, "last year searched")->capture_default_str();
  d.time = app.add_option("--time", d.time_text, "local mean time HH:MM examined on each date")->capture_default_str();
  d.lon = app.add_option("--lon", s.lon_deg, "east longitude of the place, degrees (west negative)")
              ->check(CLI::Range(-kLonLimitDeg, kLonLimitDeg))
              ->capture_default_str();
  d.lat = app.add_option("--lat", d.lat_value, "latitude, degrees: topocentric positions")
              ->check(CLI::Range(-kLatLimitDeg, kLatLimitDeg));
  d.height = app.add_option("--height", s.height_m, "height above sea level, metres (with --lat)")
                 ->check(CLI::Range(kLowestHeightM, kHighestHeightM));
  d.delta_t = app.add_option("--delta-t", d.delta_t_value, "fixed Delta T = TT - UT, seconds (default: the model)");
  d.tolerance = app.add_option("--tolerance", s.tolerance_deg,
                               "widening of every stretch at both ends, degrees (default 5 on the scale, "
                               "3 in a zodiac of signs)")
                    ->check(CLI::Range(0.0, kMaxToleranceDeg));
  d.theory = app.add_option("--theory", d.theory_text, "sky, classic or both")
                 ->check(CLI::IsMember({"sky", "classic", "both"}))
                 ->capture_default_str();
  d.geometric = app.add_flag("--geometric", s.geometric, "geometric positions (default apparent)");
  d.any_time = app.add_flag("--any-time", s.any_time, "a date fits when all fit at one instant of the local day");
  d.ephe = app.add_option("--ephe-path", s.ephe_path, "folder of the Swiss Ephemeris files");
  d.jpl = app.add_option("--jpl", s.jpl_file, "a JPL DE file to use instead of the files");
  d.moshier = app.add_flag("--moshier", s.moshier, "the analytic ephemeris (-3000..3000), on purpose");
  d.ephe->excludes(d.jpl)->excludes(d.moshier);
  d.jpl->excludes(d.moshier);
  d.series = app.add_option("--series", s.series_file,
                            "the lunar series file SERIES85 of the classic theory (default: beside the horoscope)");
  d.csv = app.add_option("--csv", s.csv_file,
                         "write the dates as CSV to FILE (-: standard output; the report then goes to standard error)");
  d.json = app.add_option("--json", s.json_file, "write the dates as JSON to FILE (- as for --csv)");
  d.candidates = app.add_option("--candidates", s.candidates_file,
                                "write the candidates (runs of consecutive dates of one variant), ranked, as CSV "
                                "to FILE (- as for --csv)");
  d.top = app.add_option("--top", s.top, "the candidates the report's summary lists")
              ->check(CLI::Range(0, kMaxTop))
              ->capture_default_str();
  d.positions = app.add_option("--positions", d.positions_text,
                               "print the positions on DATE (e.g. -0500-03-04) instead of searching");
  d.to_date = app.add_option("--to-date", d.to_date_text,
                             "with --positions FROM: a table of the dates FROM to this one, as CSV (to --csv FILE, "
                             "or standard output)");
  d.zodiac = app.add_option("--zodiac", s.zodiac,
                            "the --to-date table's zodiac when no horoscope gives one (tropical, lahiri, ...)");
  d.step = app.add_option("--step", s.step_days, "days between the dates of the --to-date table")
               ->check(CLI::Range(1, kMaxStepDays))
               ->capture_default_str();
  d.explain = app.add_option("--explain", d.explain_text,
                             "tell body by body why DATE fits the horoscope or misses it (with the place, time and "
                             "horoscope options)");
  d.chart = app.add_option("--chart", s.chart_file, "with --explain: draw the date's sky on the horoscope's wheel "
                                                    "as an SVG picture in FILE");
  d.explain->excludes(d.positions);
  d.quiet = app.add_flag("--quiet", settings.quiet, "no progress bar; with --csv - or --json -, no report either");
  d.every_day = app.add_flag("--every-day", s.every_day, "examine every date (no day skipping), for checks");
  app.footer(
      "Statuses: 0 the search ran (with or without dates found), 1 it failed (a file, the\n"
      "horoscope, the ephemeris, a write), 2 usage error.");
}

constexpr const char* kDateForms = "' is no date of the Julian calendar (-0500-03-04, -500-3-4, '501 BC-03-04')";

// The dates of --positions, --to-date and --explain, and the zodiac of the
// table: -1, or 2 after a usage error.
int read_dates(const Declared& d, Request& s) {
  s.horoscope_given = d.horoscope->count() > 0;
  s.positions = d.positions->count() > 0;
  s.explain = d.explain->count() > 0;
  const std::string& date = s.positions ? d.positions_text : d.explain_text;
  if ((s.positions || s.explain) && !parse_date(date, s.pos_year, s.pos_month, s.pos_day))
    return usage_error(std::string(s.positions ? "--positions" : "--explain") + ": '" + date + kDateForms);
  if (d.to_date->count() == 0) return -1;
  if (!s.positions) return usage_error("--to-date needs --positions FROM, the table's first date");
  s.span = true;
  if (!parse_date(d.to_date_text, s.span_year, s.span_month, s.span_day))
    return usage_error("--to-date: '" + d.to_date_text + kDateForms);
  if (std::tie(s.span_year, s.span_month, s.span_day) < std::tie(s.pos_year, s.pos_month, s.pos_day))
    return usage_error("--to-date " + date_text(s.span_year, s.span_month, s.span_day) + " is before --positions " +
                       date_text(s.pos_year, s.pos_month, s.pos_day));
  if (!s.zodiac.empty() && s.horoscope_given)
    return usage_error("--zodiac " + s.zodiac + " and the horoscope " + s.horoscope +
                       " both give the table's zodiac: name one");
  if (s.zodiac == "user")
    return usage_error("--zodiac user: a zodiac of your own is given by a horoscope's [zodiac_user] table");
  Zodiac z;
  if (!s.zodiac.empty() && !find_zodiac(s.zodiac, z))
    return usage_error("--zodiac: unknown zodiac '" + s.zodiac + "': expected one of " + zodiac_names_text());
  return -1;
}

// The values read as texts, and what the options say together: -1, or 2
// after a usage error.
int read_values(const Declared& d, Request& s) {
  if (!parse_time(d.time_text, s.hour, s.minute))
    return usage_error("--time: '" + d.time_text + "' is no time HH:MM from 00:00 to 24:00");
  if (!parse_year(d.from_text, s.from_year))
    return usage_error("--from: '" + d.from_text + "' is no year from -100000 to 100000 (-330, '331 BC')");
  if (!parse_year(d.to_text, s.to_year))
    return usage_error("--to: '" + d.to_text + "' is no year from -100000 to 100000 (1999, '44 AD')");
  if (d.lat->count() > 0) s.lat_deg = d.lat_value;
  if (d.delta_t->count() > 0) s.delta_t_s = d.delta_t_value;
  s.theory_given = d.theory->count() > 0;
  s.theory = d.theory_text == "sky" ? Theory::Sky : d.theory_text == "classic" ? Theory::Classic : Theory::Both;
  if (const int status = read_dates(d, s); status >= 0) return status;
  switch (request_fault(s)) {
    case RequestFault::YearsReversed:
      return usage_error(fmt::format("--from {} is after --to {}", s.from_year, s.to_year));
    case RequestFault::AnyTimeWithoutSky: return usage_error("--any-time needs the sky (--theory sky or both)");
    case RequestFault::None: break;
  }
  if (!s.positions && !s.explain) {
    const char* on_stdout[3];
    int n = 0;
    for (const auto& [name, file] : {std::pair{"--csv", &s.csv_file}, std::pair{"--json", &s.json_file},
                                      std::pair{"--candidates", &s.candidates_file}})
      if (*file == "-") on_stdout[n++] = name;
    if (n > 1)
      return usage_error(fmt::format("{} - and {} - both take standard output: give one of them a file",
                                     on_stdout[0], on_stdout[1]));
  }
  s.tolerance_given = d.tolerance->count() > 0;
  set_tolerance(s, s.tolerance_deg);
  return -1;
}

// Options given that change nothing in the mode chosen: one warning each.
void warn_unused(const Declared& d, Settings& settings) {
  const Request& s = settings.request;
  const bool classic_only = s.theory == Theory::Classic;
  const char* const kClassic =
      "with --theory classic (the classic theory takes the day number as the time, for the centre of the Earth)";
  const char* const kPositions = "with --positions (no search)";
  const char* const kExplain = "with --explain (one date, no search)";
  const bool one_date = s.positions || s.explain;
  const bool table = s.positions && s.span;
  const struct {
    CLI::Option* option;
    bool no_effect;
    const char* why;
  } unused[] = {
      {d.height, !d.lat->count() && !classic_only, "without --lat (positions are geocentric)"},
      {d.time, s.any_time, "with --any-time (every minute of the day is examined)"},
      {d.lon, classic_only, kClassic},
      {d.lat, classic_only, kClassic},
      {d.height, classic_only, kClassic},
      {d.time, classic_only, kClassic},
      {d.delta_t, classic_only, kClassic},
      {d.geometric, classic_only, kClassic},
      {d.ephe, classic_only, kClassic},
      {d.jpl, classic_only, kClassic},
      {d.moshier, classic_only, kClassic},
      {d.series, s.theory == Theory::Sky, "with --theory sky (no classic theory)"},
      {d.horoscope, s.positions && !table, "with --positions DATE (no search; with --to-date it gives the "
                                           "table's zodiac)"},
      {d.format, s.positions && !(table && s.horoscope_given), kPositions},
      {d.from, s.positions, kPositions},
      {d.to, s.positions, kPositions},
      {d.tolerance, s.positions, kPositions},
      {d.any_time, s.positions, kPositions},
      {d.csv, s.positions && !table, "with --positions DATE (no search; with --to-date the table goes there)"},
      {d.json, s.positions, kPositions},
      {d.candidates, s.positions, kPositions},
      {d.top, s.positions, kPositions},
      {d.from, s.explain, kExplain},
      {d.to, s.explain, kExplain},
      {d.csv, s.explain, kExplain},
      {d.json, s.explain, kExplain},
      {d.candidates, s.explain, kExplain},
      {d.top, s.explain, kExplain},
      {d.every_day, one_date, s.positions ? kPositions : kExplain},
      {d.quiet, one_date, s.positions ? kPositions : kExplain},
      {d.chart, !s.explain, "without --explain (the chart is of one date)"},
      {d.step, !table, "without --to-date (the step of the table's dates)"},
      {d.zodiac, !table, "without --to-date (the zodiac of the table)"},
  };
  for (const auto& u : unused)
    if (u.no_effect && u.option->count() > 0)
      settings.warnings.push_back(fmt::format("kav_sky: warning: {} has no effect {}", u.option->get_name(), u.why));
}

}  // namespace

int parse_options(int argc, char** argv, Settings& s, std::FILE* messages) {
  g_messages = messages;
  CLI::App app{kDescription, "kav_sky"};
  Declared d;
  declare(app, s, d);
  if (const int status = unknown_option(app, argc, argv); status >= 0) return status;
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
  if (const int status = read_values(d, s.request); status >= 0) return status;
  s.request.command.assign(argv, argv + argc);
  s.request.command_line = shell_command(s.request.command);
  warn_unused(d, s);
  return -1;
}

}  // namespace sky
