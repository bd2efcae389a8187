// kav_sky: the dates on which a horoscope fits the real sky (Swiss Ephemeris,
// Delta T, the observer's place and hour), the classic theory beside it.
#include <fmt/core.h>

#include <cstdio>
#include <exception>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "io/units.h"
#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_output.h"
#include "sky/kav_sky_search.h"
#include "sky/sky_estimate.h"
#include "sky/sky_motion.h"
#include "zodiac/csn.h"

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

// Reads the lunar series of the classic theory; a failure is one line that
// names the file.
void load_series(const std::string& file) {
  try {
    ephemeris::open_lunar_series(file);
    ephemeris::read_lunar_series(3);
  } catch (const io::Stop& stop) {
    io::fail_line("classic theory: cannot read the lunar series " + file + ": " + io::one_line(stop));
  }
}

// Without the classic theory, the lunar series (--series, or SERIES85 beside
// the horoscope), when there is one that reads, still gives the sky filter
// its quick estimate of the Moon; else the filter computes the Moon.
void load_series_for_the_filter(const Settings& s) {
  namespace fs = std::filesystem;
  const fs::path file =
      !s.series_file.empty() ? fs::path(s.series_file) : fs::path(s.horoscope).parent_path() / "SERIES85";
  if (!fs::is_regular_file(file)) return;
  try {
    ephemeris::open_lunar_series(file.string());
    ephemeris::read_lunar_series(3);
  } catch (const io::Stop&) {
    ephemeris::lunar_series = ephemeris::LunarSeries{};  // no Moon estimate then
  }
}

std::string degrees(double v) { return fmt::format("{:g}", v); }

std::string values(const std::array<double, 7>& v) {
  return fmt::format("{:g} {:g} {:g} {:g} {:g} {:g} {:g}", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

struct Prepared {
  Context c;
  sky::EphemerisInfo info;
  std::string series;
  std::vector<HeaderItem> header;
};

// Opens what the run needs (series, ephemeris) and states it in the header.
void prepare(const Settings& s, Prepared& run) {
  Context& c = run.c;
  c.tolerance_rad = s.tolerance_rad;
  c.any_time = s.any_time;
  c.hour = s.hour;
  c.minute = s.minute;
  c.lon_deg = s.lon_deg;
  c.sky = s.theory != Theory::Classic;
  run.series = s.theory == Theory::Sky ? std::string() : find_series(s);
  c.classic = !run.series.empty();
  if (c.classic) load_series(run.series);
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
    sky::open_ephemeris(choice, run.info);
    sky::Observer obs;
    obs.geometric = s.geometric;
    obs.topocentric = s.lat_deg.has_value();
    obs.lon_east_deg = s.lon_deg;
    obs.lat_deg = s.lat_deg.value_or(0);
    obs.height_m = s.height_m;
    c.request = sky::position_request(run.info, obs);
    set_frame(c);
    c.topocentric = obs.topocentric;
    c.delta_t.fixed = s.delta_t_s.has_value();
    c.delta_t.fixed_seconds = s.delta_t_s.value_or(0);
  }

  auto& h = run.header;
  h.push_back({"command", "command", s.command_line});
  if (c.sky) {
    const sky::EphemerisInfo& i = run.info;
    std::string files = i.kind == sky::EphemerisKind::Moshier ? std::string("no files")
                        : i.kind == sky::EphemerisKind::Jpl ? "file " + i.planet_file
                                                              : "files from " + i.searched + " (first used: " +
                                                                    i.planet_file + ", " + i.moon_file + ")";
    h.push_back({"ephemeris", "ephemeris",
                 fmt::format("{}, Swiss Ephemeris library {}, {}; coverage JD {:.1f} to {:.1f} (TT)",
                             sky::kind_text(i), i.version, files, i.first_tt, i.last_tt)});
    h.push_back({"frame", "frame",
                 std::string("mean ecliptic and equinox of J2000, no nutation; ") +
                     (s.geometric ? "geometric" : "apparent (light time, aberration)") + ", " +
                     (s.lat_deg ? "topocentric" : "geocentric")});
    h.push_back({"place", "place",
                 "east longitude " + degrees(s.lon_deg) + " deg" +
                     (s.lat_deg ? ", latitude " + degrees(*s.lat_deg) + " deg, height " + degrees(s.height_m) + " m"
                                : std::string())});
    h.push_back({"time", "time",
                 s.any_time ? std::string("any minute of the local day 00:00 to 24:00 (--any-time), local mean time, "
                                          "UT = local time - lon/15 h")
                            : fmt::format("{:02d}:{:02d} local mean time, UT = local time - lon/15 h", s.hour, s.minute)});
    h.push_back({"delta_t", "delta T",
                 s.delta_t_s ? fmt::format("fixed {:g} s", *s.delta_t_s)
                             : std::string("the library's model (Stephenson, Morrison and Hohenkerk 2016 before 1955)")});
  } else {
    h.push_back({"ephemeris", "ephemeris", "not used (--theory classic)"});
  }
  h.push_back({"classic", "classic",
               c.classic ? "1994 planetary theory and the SERIES85 Moon (" + run.series +
                               ") at the day number of the date (JD of its noon) taken as the time, no delta T"
                         : std::string("not available: no SERIES85 beside the horoscope (--series FILE)")});
  h.push_back({"tolerance", "tolerance", degrees(s.tolerance_deg) + " deg at both ends of every stretch"});
  h.push_back({"years", "years",
               fmt::format("{} to {}, civil dates {} to {} of the Julian calendar (astronomical years)", s.from_year,
                           s.to_year, date_text(s.from_year, 1, 1), date_text(s.to_year, 12, 31))});
}

void run_positions(const Settings& s) {
  Prepared run;
  prepare(s, run);
  const Context& c = run.c;
  const double jd0 = calendar::calendar_to_jd(s.pos_year, s.pos_month, s.pos_day);
  if (c.sky)
    sky::require_covered(run.info, sky::tt_of_ut(c.delta_t, jd0 - 1), sky::tt_of_ut(c.delta_t, jd0 + 2),
                         "date " + date_text(s.pos_year, s.pos_month, s.pos_day));
  DatePositions p;
  date_positions(c, jd0, p);
  fmt::print("kav_sky {}: positions on {}\n", io::version(), date_text(s.pos_year, s.pos_month, s.pos_day));
  for (const HeaderItem& h : run.header)
    if (h.key != "tolerance" && h.key != "years") fmt::print("  {:<12} {}\n", h.label + ":", h.value);
  if (c.sky) fmt::print("  {:<12} JD {:.6f} (UT), delta T {:.1f} s, JD {:.6f} (TT)\n", "instant:", p.jd_ut, p.delta_t_s, p.jd_tt);
  if (c.classic) fmt::print("  {:<12} {:.1f}\n", "day number:", p.classic_day);
  fmt::print("\n{:<8} {:>10} {:>9} {:>12} {:>9}\n", "body", "sky deg", "scale", "classic deg", "scale");
  for (int b = 0; b < kav::kBodies; ++b) {
    auto scale = [](double deg) {
      double d = deg;
      return fmt::format("{:.4f}", zodiac::cs_of_longitude(d));
    };
    fmt::print("{:<8} {:>10} {:>9} {:>12} {:>9}\n", kav::kBodyName[b],
               c.sky ? fmt::format("{:.4f}", p.sky_deg[b]) : "", c.sky ? scale(p.sky_deg[b]) : "",
               c.classic ? fmt::format("{:.4f}", p.classic_deg[b]) : "", c.classic ? scale(p.classic_deg[b]) : "");
  }
}

void run_search(const Settings& s) {
  Horoscope hs;
  read_horoscope(s.horoscope, hs);
  const Horoscope& as_read = hs;
  Prepared run;
  Context& c = run.c;
  c.variants.resize(1);
  prepare_horoscope(hs, c.variants[0].p);
  prepare(s, run);
  c.first_jd0 = calendar::calendar_to_jd(s.from_year, 1, 1);
  c.last_jd0 = calendar::calendar_to_jd(s.to_year, 12, 31);
  if (c.sky) {
    const double first_tt = sky::tt_of_ut(c.delta_t, sky::ut_of_local_time(c.first_jd0, 0, 0, s.lon_deg));
    const double last_tt = sky::tt_of_ut(c.delta_t, sky::ut_of_local_time(c.last_jd0, 24, 0, s.lon_deg));
    sky::require_covered(run.info, first_tt, last_tt, fmt::format("years {} to {}", s.from_year, s.to_year));
    c.sky_estimates = sky::estimates_apply(run.info, first_tt, last_tt);
  }
  run.header.insert(run.header.begin() + 1,
                    {"horoscope", "horoscope",
                     fmt::format("{} (lower limits {}; upper limits {}; best points {}; {} of 7 best points given)",
                                 s.horoscope, values(as_read.lower), values(as_read.upper), values(as_read.best),
                                 hs.best_known)});
  AtomicFile csv, json;
  if (!s.csv_file.empty()) csv.open(s.csv_file, "CSV");
  if (!s.json_file.empty()) json.open(s.json_file, "JSON");
  Outputs out(c, run.header, csv.is_open() ? &csv : nullptr, json.is_open() ? &json : nullptr,
              !s.quiet && ::isatty(2));
  search(c, out, s.every_day);
  out.finish();
}

}  // namespace
}  // namespace kavsky

int main(int argc, char** argv) {
  kavsky::Settings s;
  const int status = kavsky::parse_options(argc, argv, s);
  if (status >= 0) return status;
  try {
    if (s.positions)
      kavsky::run_positions(s);
    else
      kavsky::run_search(s);
  } catch (const io::Stop& stop) {
    std::fflush(stdout);
    std::fprintf(stderr, "kav_sky: %s\n", io::one_line(stop).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "kav_sky: internal error: %s\n", e.what());
    return 1;
  }
  return 0;
}
