#include "sky/run/prepare.h"

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/ephemeris/estimate.h"
#include "sky/run/dates.h"
#include "sky/run/series.h"
#include "sky/search/variants.h"

namespace sky {

void read_request_horoscope(const Request& r, Horoscope& h) {
  const Layout layout = r.format == "toml" ? Layout::Toml : Layout::InputTxt;
  read_horoscope(r.horoscope, h, r.format == "auto" ? nullptr : &layout);
}

void use_variants(Request& r, const Horoscope& h, Context& c) {
  if (!r.tolerance_given) set_tolerance(r, default_tolerance_deg(h));
  prepare_variants(h, c.zodiac, c.variants);
}

void start_search(Request& r, const Horoscope& h, Run& run) {
  Context& c = run.c;
  use_variants(r, h, c);
  prepare(r, run);
  c.first_jd0 = calendar::calendar_to_jd(r.from_year, 1, 1);
  c.last_jd0 = calendar::calendar_to_jd(r.to_year, 12, 31);
  if (c.sky) {
    const double first_tt = tt_of_ut(c.delta_t, ut_of_local_time(c.first_jd0, 0, 0, r.lon_deg));
    const double last_tt = tt_of_ut(c.delta_t, ut_of_local_time(c.last_jd0, 24, 0, r.lon_deg));
    require_covered(run.opened.ephemeris, first_tt, last_tt, fmt::format("years {} to {}", r.from_year, r.to_year));
    c.sky_estimates = estimates_apply(run.opened.ephemeris, first_tt, last_tt);
  }
}

void prepare(const Request& r, Run& run, bool classic_day_ok) {
  Context& c = run.c;
  c.tolerance_rad = r.tolerance_rad;
  c.any_time = r.any_time;
  c.hour = r.hour;
  c.minute = r.minute;
  c.lon_deg = r.lon_deg;
  c.sky = r.theory != Theory::Classic;
  run.opened.series = r.theory == Theory::Sky ? std::string() : classic_series(r);
  run.opened.series_from = run.opened.series.empty() ? SeriesFrom::None : series_choice(r).from;
  c.classic = !run.opened.series.empty() && classic_day_ok;
  if (c.classic) {
    read_series_once(run.opened.series, SeriesUse::Classic);
  } else {
    // Without the classic theory the lunar series, when there is one that
    // reads, still gives the sky filter its quick estimate of the Moon; else
    // the filter computes the Moon.
    const SeriesChoice series = series_choice(r);
    if (series.from != SeriesFrom::None && std::filesystem::is_regular_file(series.path))
      read_series_once(series.path, SeriesUse::FilterOnly);
  }
  if (!c.sky) return;
  EphemerisChoice choice;
  if (r.moshier) {
    choice.kind = EphemerisKind::Moshier;
  } else if (!r.jpl_file.empty()) {
    choice.kind = EphemerisKind::Jpl;
    choice.jpl_file = r.jpl_file;
  } else {
    choice.folder = r.ephe_path;
  }
  open_ephemeris(choice, run.opened.ephemeris);
  Observer obs;
  obs.geometric = r.geometric;
  obs.topocentric = r.lat_deg.has_value();
  obs.lon_east_deg = r.lon_deg;
  obs.lat_deg = r.lat_deg.value_or(0);
  obs.height_m = r.height_m;
  c.request = position_request(run.opened.ephemeris, obs);
  set_frame(c);
  c.topocentric = obs.topocentric;
  c.delta_t.fixed = r.delta_t_s.has_value();
  c.delta_t.fixed_seconds = r.delta_t_s.value_or(0);
}

void prepare_dates(const Request& r, Run& run, double first_jd0, double last_jd0) {
  const std::string dates = first_jd0 == last_jd0
                                ? "date " + date_text_of_jd0(first_jd0)
                                : "dates " + date_text_of_jd0(first_jd0) + " to " + date_text_of_jd0(last_jd0);
  const bool all = classic_serves(first_jd0 + 0.5) && classic_serves(last_jd0 + 0.5);
  const bool some = all || (first_jd0 + 0.5 < calendar::kEndDay && last_jd0 + 0.5 >= calendar::kFirstDay);
  if (!all && r.theory == Theory::Classic)
    io::fail_line(dates + ": the classic theory serves the years -4700 to 2199 only (its calendar's); the sky: "
                  "--theory sky");
  prepare(r, run, some);
  Context& c = run.c;
  if (!some && !run.opened.series.empty())
    run.opened.classic_note = std::string("not shown on this ") + (first_jd0 == last_jd0 ? "date" : "span") +
                              ": the classic theory serves the years -4700 to 2199 only (its calendar's); outside "
                              "them its planets drift (the Sun 7 deg off at 16000)";
  c.first_jd0 = first_jd0;
  c.last_jd0 = last_jd0;
  if (c.sky)
    require_covered(run.opened.ephemeris, tt_of_ut(c.delta_t, first_jd0 - 1), tt_of_ut(c.delta_t, last_jd0 + 2),
                    dates);
}

bool classic_serves(double day_number) {
  return day_number >= calendar::kFirstDay && day_number < calendar::kEndDay;
}

void start_positions(Request& r, const Horoscope* h, double first_jd0, double last_jd0, PositionsRun& out) {
  Context& c = out.run.c;
  out.zodiac = h != nullptr || !r.zodiac.empty();
  if (h)
    use_variants(r, *h, c);
  else if (out.zodiac && !find_zodiac(r.zodiac, c.zodiac))
    io::fail_line("unknown zodiac " + r.zodiac + "; the zodiacs: " + zodiac_names_text());
  else if (!out.zodiac)
    c.zodiac = Zodiac{ZodiacKind::J2000};  // the frame of the positions: nothing to turn
  prepare_dates(r, out.run, first_jd0, last_jd0);
  out.no_classic = c;
  out.no_classic.classic = false;
}

bool positions_of(const PositionsRun& pr, double jd0, DatePositions& p) {
  const bool classic = pr.run.c.classic && classic_serves(jd0 + 0.5);
  date_positions(classic ? pr.run.c : pr.no_classic, jd0, p);
  return classic;
}

}  // namespace sky
