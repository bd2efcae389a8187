#include "sky/kav_sky_prepare.h"

#include <fmt/core.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "sky/sky_estimate.h"

namespace kavsky {
namespace {

// The lunar series of the classic theory: --series FILE, else SERIES85 beside
// the horoscope. Returns the file used, or "" when there is none and the
// classic theory was not asked for by name (it is then left out).
std::string find_series(const Settings& s) {
  namespace fs = std::filesystem;
  if (!s.series_file.empty()) {
    if (!fs::is_regular_file(s.series_file))
      io::fail_line("classic theory: lunar series file not found: " + s.series_file + " (--series)");
    return s.series_file;
  }
  const fs::path beside = fs::path(s.horoscope).parent_path() / "SERIES85";
  const std::string name = beside.string();
  if (fs::is_regular_file(beside)) return name;
  if (s.theory_given)
    io::fail_line("classic theory: lunar series file " + name +
                    " not found beside the horoscope; give it with --series FILE (the build makes build/SERIES85)");
  return {};
}

// The lunar series is one table for the whole process (the classic theory
// and the sky filter's Moon read it), so it is read once, from the first file
// a run names; a run in the same process (the Python module) that names
// another file for the classic theory is refused rather than changing the
// table under a search running beside it. For the sky filter's Moon alone
// any series read serves, and one that does not read leaves the table empty
// (the filter then computes the Moon).
enum class SeriesUse { Classic, FilterOnly };

std::mutex g_series_mutex;
std::string g_series_read;  // the file read, "" when none yet

void read_series_once(const std::string& file, SeriesUse use) {
  const std::lock_guard<std::mutex> lock(g_series_mutex);
  if (g_series_read == file || (!g_series_read.empty() && use == SeriesUse::FilterOnly)) return;
  if (!g_series_read.empty())
    io::fail_line("classic theory: this process already reads the lunar series " + g_series_read +
                  "; it cannot take " + file + " as well (one lunar series per process)");
  try {
    ephemeris::open_lunar_series(file);
    ephemeris::read_lunar_series(3);
  } catch (const io::Stop& stop) {
    ephemeris::lunar_series = ephemeris::LunarSeries{};
    if (use == SeriesUse::Classic)
      io::fail_line("classic theory: cannot read the lunar series " + file + ": " + io::one_line(stop));
    return;
  }
  g_series_read = file;
}

// Without the classic theory, the lunar series (--series, or SERIES85 beside
// the horoscope), when there is one that reads, still gives the sky filter
// its quick estimate of the Moon; else the filter computes the Moon.
void load_series_for_the_filter(const Settings& s) {
  namespace fs = std::filesystem;
  const fs::path file =
      !s.series_file.empty() ? fs::path(s.series_file) : fs::path(s.horoscope).parent_path() / "SERIES85";
  if (fs::is_regular_file(file)) read_series_once(file.string(), SeriesUse::FilterOnly);
}

}  // namespace

void read_horoscope_of(const Settings& s, Horoscope& h) {
  const Layout layout = s.format == "toml" ? Layout::Toml : Layout::InputTxt;
  read_horoscope(s.horoscope, h, s.format == "auto" ? nullptr : &layout);
  for (const std::string& w : h.warnings) std::fprintf(stderr, "kav_sky: warning: %s\n", w.c_str());
}

void read_variants(Settings& s, Horoscope& h, Context& c) {
  read_horoscope_of(s, h);
  use_variants(s, h, c);
}

void use_variants(Settings& s, const Horoscope& h, Context& c) {
  if (!s.tolerance_given) set_tolerance(s, default_tolerance_deg(h));
  prepare_variants(h, c.zodiac, c.variants);
}

void start_search(Settings& s, const Horoscope& h, Prepared& run, bool json_header) {
  Context& c = run.c;
  use_variants(s, h, c);
  prepare(s, run);
  c.first_jd0 = calendar::calendar_to_jd(s.from_year, 1, 1);
  c.last_jd0 = calendar::calendar_to_jd(s.to_year, 12, 31);
  if (c.sky) {
    const double first_tt = sky::tt_of_ut(c.delta_t, sky::ut_of_local_time(c.first_jd0, 0, 0, s.lon_deg));
    const double last_tt = sky::tt_of_ut(c.delta_t, sky::ut_of_local_time(c.last_jd0, 24, 0, s.lon_deg));
    sky::require_covered(run.opened.ephemeris, first_tt, last_tt,
                         fmt::format("years {} to {}", s.from_year, s.to_year));
    c.sky_estimates = sky::estimates_apply(run.opened.ephemeris, first_tt, last_tt);
  }
  make_header(s, c, run.opened, &h, run.header, json_header);
}

void prepare(const Settings& s, Prepared& run, bool classic_day_ok) {
  Context& c = run.c;
  c.tolerance_rad = s.tolerance_rad;
  c.any_time = s.any_time;
  c.hour = s.hour;
  c.minute = s.minute;
  c.lon_deg = s.lon_deg;
  c.sky = s.theory != Theory::Classic;
  run.opened.series = s.theory == Theory::Sky ? std::string() : find_series(s);
  c.classic = !run.opened.series.empty() && classic_day_ok;
  if (c.classic) read_series_once(run.opened.series, SeriesUse::Classic);
  if (!c.classic) load_series_for_the_filter(s);
  if (c.sky) {
    sky::EphemerisChoice choice;
    if (s.moshier) choice.kind = sky::EphemerisKind::Moshier;
    else if (!s.jpl_file.empty()) {
      choice.kind = sky::EphemerisKind::Jpl;
      choice.jpl_file = s.jpl_file;
    } else {
      choice.folder = s.ephe_path;
    }
    sky::open_ephemeris(choice, run.opened.ephemeris);
    sky::Observer obs;
    obs.geometric = s.geometric;
    obs.topocentric = s.lat_deg.has_value();
    obs.lon_east_deg = s.lon_deg;
    obs.lat_deg = s.lat_deg.value_or(0);
    obs.height_m = s.height_m;
    c.request = sky::position_request(run.opened.ephemeris, obs);
    set_frame(c);
    c.topocentric = obs.topocentric;
    c.delta_t.fixed = s.delta_t_s.has_value();
    c.delta_t.fixed_seconds = s.delta_t_s.value_or(0);
  }
}

void prepare_dates(const Settings& s, Prepared& run, double first_jd0, double last_jd0, const Horoscope* h) {
  auto date = [](double jd0) {
    std::int32_t y, m, d;
    calendar::civil_date(jd0 + 0.5, y, m, d);
    return date_text(y, m, d);
  };
  const std::string dates = first_jd0 == last_jd0 ? "date " + date(first_jd0)
                                                  : "dates " + date(first_jd0) + " to " + date(last_jd0);
  const bool all = classic_serves(first_jd0 + 0.5) && classic_serves(last_jd0 + 0.5);
  const bool some = all || (first_jd0 + 0.5 < calendar::kEndDay && last_jd0 + 0.5 >= calendar::kFirstDay);
  if (!all && s.theory == Theory::Classic)
    io::fail_line(dates + ": the classic theory serves the years -4700 to 2199 only (its calendar's); the sky: "
                  "--theory sky");
  prepare(s, run, some);
  Context& c = run.c;
  if (!some && !run.opened.series.empty())
    run.opened.classic_note = std::string("not shown on this ") + (first_jd0 == last_jd0 ? "date" : "span") +
                              ": the classic theory serves the years -4700 to 2199 only (its calendar's); outside "
                              "them its planets drift (the Sun 7 deg off at 16000)";
  c.first_jd0 = first_jd0;
  c.last_jd0 = last_jd0;
  make_header(s, c, run.opened, h, run.header, !s.json_file.empty());
  if (c.sky)
    sky::require_covered(run.opened.ephemeris, sky::tt_of_ut(c.delta_t, first_jd0 - 1),
                         sky::tt_of_ut(c.delta_t, last_jd0 + 2), dates);
}

bool classic_serves(double day_number) {
  return day_number >= calendar::kFirstDay && day_number < calendar::kEndDay;
}

}  // namespace kavsky
