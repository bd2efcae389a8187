#include "sky/report/header.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky/run/dates.h"
#include "zodiac/angle-csn.h"

namespace sky {
namespace {

using Json = nlohmann::ordered_json;

// The header as it is made: its lines, and its JSON when asked for.
struct Building {
  std::vector<HeaderItem> lines;
  Json json;
};

constexpr const char* kModel = "Stephenson, Morrison and Hohenkerk 2016 before 1955";

std::string degrees(double v) { return fmt::format("{:g}", v); }

std::string values(const std::array<double, 7>& v) {
  return fmt::format("{:g} {:g} {:g} {:g} {:g} {:g} {:g}", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// A number rounded to `decimals` for the JSON.
double rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// Ecliptic longitude (degrees, [0, 360)) of a scale value.
double scale_degrees(double scale) {
  double x = scale;
  double deg = zodiac::longitude_of_cs(x) * kav::kRadToDeg;
  if (deg >= 360.0) deg -= 360.0;
  return rounded(deg, 4);
}

// The instant at which the stretches of a zodiac of date are restated in
// J2000 degrees: 1 July of the middle year searched, TT.
double middle_tt(const Request& s) { return calendar::calendar_to_jd((s.from_year + s.to_year) / 2, 7, 1); }

// A pair of degrees, or null.
Json degree_pair(bool given, double lower, double upper) {
  return given ? Json{rounded(lower, 4), rounded(upper, 4)} : Json(nullptr);
}

Json input_bodies(const Horoscope& h) {
  Json bodies = Json::object();
  for (int b = 0; b < kav::kBodies; ++b) {
    const bool best = h.best[b] < zodiac::kNoBestPoint;
    const Json stretch_deg = degree_pair(true, scale_degrees(h.lower[b]), scale_degrees(h.upper[b]));
    bodies[kav::kBodyName[b]] = {
        {"zodiac", "scale"},
        {"stretch", {h.lower[b], h.upper[b]}},
        {"stretch_deg", stretch_deg},
        {"best", best ? Json(h.best[b]) : Json(nullptr)},
        {"best_deg", best ? Json(scale_degrees(h.best[b])) : Json(nullptr)},
        {"readings", Json::array({{{"text", fmt::format("{:g}-{:g}", h.lower[b], h.upper[b])},
                                   {"stretch", {h.lower[b], h.upper[b]}},
                                   {"stretch_deg", stretch_deg}}})},
    };
  }
  return bodies;
}

// A reading in J2000 degrees at the middle of the years.
Json reading_deg(const ReadableHoroscope& r, const Reading& reading, double tt) {
  const J2000Stretch s = j2000_stretch(r.zodiac, reading, tt);
  return degree_pair(s.kind != StretchKind::NotGiven, s.lower_rad * kav::kRadToDeg, s.upper_rad * kav::kRadToDeg);
}

Json readable_bodies(const Request& s, const ReadableHoroscope& r) {
  const double tt = middle_tt(s);
  const std::string zodiac(zodiac_name(r.zodiac));
  Json bodies = Json::object();
  for (int b = 0; b < kav::kBodies; ++b) {
    Json readings = Json::array();
    for (const Reading& reading : r.readings[b]) {
      const bool given = reading.kind != StretchKind::NotGiven;
      readings.push_back({{"text", reading.text},
                          {"stretch", given ? Json{reading.lower, reading.upper} : Json(nullptr)},
                          {"stretch_deg", reading_deg(r, reading, tt)}});
    }
    const BestPoint& best = r.best[b];
    const double best_deg = best.given ? to_j2000_deg(r.zodiac, frame_deg_of_value(r.zodiac, best.value), tt) : 0;
    bodies[kav::kBodyName[b]] = {
        {"zodiac", zodiac},
        {"stretch", readings[0]["stretch"]},
        {"stretch_deg", readings[0]["stretch_deg"]},
        {"best", best.given ? Json(best.value) : Json(nullptr)},
        {"best_deg", best.given ? Json(rounded(best_deg, 4)) : Json(nullptr)},
        {"readings", readings},
    };
  }
  return bodies;
}

Json horoscope_json(const Request& s, const Horoscope& h) {
  const bool readable = h.layout == Layout::Toml;
  Json variants = Json::array();
  if (readable)
    for (const Variant& v : h.readable.variants) variants.push_back(v.label);
  return {{"file", s.horoscope},
          {"layout", layout_name(h.layout)},
          {"title", readable && !h.readable.title.empty() ? Json(h.readable.title) : Json(nullptr)},
          {"zodiac", readable ? std::string(zodiac_name(h.readable.zodiac)) : std::string("scale")},
          {"stretch_deg_at_year", readable && of_date(h.readable.zodiac) ? Json((s.from_year + s.to_year) / 2)
                                                                            : Json(nullptr)},
          {"best_points_given", h.best_known},
          {"variants", readable ? Json(variants) : Json::array({""})},
          {"bodies", readable ? readable_bodies(s, h.readable) : input_bodies(h)}};
}

// The report's line of a readable horoscope: each body's readings as written
// and, in a zodiac of date, in J2000 degrees at the middle of the years.
std::string readable_line(const Request& s, const ReadableHoroscope& r) {
  const bool of_date = sky::of_date(r.zodiac);
  const double tt = middle_tt(s);
  std::string line = fmt::format("{} (zodiac {}{}", s.horoscope, zodiac_name(r.zodiac),
                                 r.title.empty() ? std::string() : ", \"" + r.title + "\"");
  for (int b = 0; b < kav::kBodies; ++b) {
    line += fmt::format("; {} ", kav::kBodyName[b]);
    for (std::size_t k = 0; k < r.readings[b].size(); ++k) {
      const Reading& reading = r.readings[b][k];
      line += (k ? " | " : "") + reading.text;
      if (!of_date || reading.kind == StretchKind::NotGiven) continue;
      const J2000Stretch j = j2000_stretch(r.zodiac, reading, tt);
      line += fmt::format(" [{:.1f}-{:.1f}]", j.lower_rad * kav::kRadToDeg, j.upper_rad * kav::kRadToDeg);
    }
    if (r.best[b].given) line += " best " + r.best[b].text;
  }
  line += fmt::format("; {} variant{}", r.variants.size(), r.variants.size() == 1 ? "" : "s");
  if (of_date) line += fmt::format("; [J2000 degrees in {}]", (s.from_year + s.to_year) / 2);
  return line + ")";
}

// The frame in which the stretches are tested.
std::string tests_frame(const Context& c) {
  switch (c.zodiac.kind) {
    case ZodiacKind::Scale:
    case ZodiacKind::J2000: return "mean ecliptic and equinox of J2000";
    case ZodiacKind::Tropical: return "mean ecliptic and equinox of date";
    case ZodiacKind::Sidereal:
      return fmt::format("mean ecliptic of date from the library's sidereal mode {}", c.zodiac.sid_mode);
    case ZodiacKind::User: return "mean ecliptic of date less the horoscope's own offset";
  }
  return "?";
}

// By EphemerisKind.
constexpr const char* kKindKey[] = {"files", "jpl", "moshier"};
const char* kind_key(EphemerisKind k) { return kKindKey[static_cast<int>(k)]; }

// Delta T: the model or the fixed value; with the Moshier ephemeris, how far
// the library's model for it differs from the model for the files at the
// first and the last date.
void delta_t_part(const Request& s, const Context& c, const EphemerisInfo& i, Building& out, bool json) {
  const bool moshier = i.kind == EphemerisKind::Moshier;
  std::string dt = s.delta_t_s ? fmt::format("fixed {:g} s", *s.delta_t_s)
                               : std::string("the library's model (") + kModel + ")";
  Json moshier_diff = nullptr;
  if (moshier && !s.delta_t_s) {
    // The library scales its model to the ephemeris's tidal acceleration.
    const double at[2] = {ut_of_local_time(c.first_jd0, s.hour, s.minute, s.lon_deg),
                          ut_of_local_time(c.last_jd0, s.hour, s.minute, s.lon_deg)};
    double diff[2];
    for (int k = 0; k < 2; ++k)
      diff[k] = rounded(delta_t_seconds(c.delta_t, at[k]) - files_delta_t_seconds(at[k]), 1);
    std::int32_t y0, m0, d0, y1, m1, d1;
    calendar::civil_date(c.first_jd0 + 0.5, y0, m0, d0);
    calendar::civil_date(c.last_jd0 + 0.5, y1, m1, d1);
    dt += fmt::format(", for the Moshier ephemeris: {:+.1f} s from the files' on {}", diff[0], date_text(y0, m0, d0));
    if (c.last_jd0 != c.first_jd0) dt += fmt::format(", {:+.1f} s on {}", diff[1], date_text(y1, m1, d1));
    moshier_diff = {diff[0], diff[1]};
  }
  out.lines.push_back({"delta_t", "delta T", dt});
  if (json) out.json["delta_t"] = {{"model", s.delta_t_s ? Json(nullptr) : Json(kModel)},
                         {"fixed_s", s.delta_t_s ? Json(*s.delta_t_s) : Json(nullptr)},
                         {"moshier_minus_files_s", moshier_diff}};
}

// The ephemeris, frame, place, time and Delta T: lines and data (null data
// when the sky is not computed).
void sky_part(const Request& s, const Context& c, const EphemerisInfo& i, Building& out, bool json) {
  auto& h = out.lines;
  Json& j = out.json;
  if (!c.sky) {
    h.push_back({"ephemeris", "ephemeris", "not used (--theory classic)"});
    if (json) j["ephemeris"] = {{"kind", nullptr},        {"name", nullptr},  {"de_number", nullptr},
                      {"library_version", nullptr}, {"search_path", nullptr}, {"files", nullptr},
                      {"coverage_jd_tt", nullptr}};
    if (json) j["frame"] = {{"ecliptic", "mean ecliptic and equinox of J2000"}, {"nutation", false},
                  {"apparent", nullptr}, {"topocentric", nullptr}, {"tests", tests_frame(c)}};
    if (json) j["place"] = {{"lon_deg", nullptr}, {"lat_deg", nullptr}, {"height_m", nullptr}};
    if (json) j["time"] = {{"any_time", nullptr}, {"local_mean_time", nullptr}, {"ut_minus_local_h", nullptr}};
    if (json) j["delta_t"] = {{"model", nullptr}, {"fixed_s", nullptr}, {"moshier_minus_files_s", nullptr}};
    return;
  }
  const bool moshier = i.kind == EphemerisKind::Moshier;
  const std::string files = moshier ? std::string("no files")
                            : i.kind == EphemerisKind::Jpl
                                ? "file " + i.planet_file
                                : "files from " + i.searched + " (first used: " + i.planet_file + ", " + i.moon_file + ")";
  h.push_back({"ephemeris", "ephemeris",
               fmt::format("{}, Swiss Ephemeris library {}, {}; coverage JD {:.1f} to {:.1f} (TT)", kind_text(i),
                           i.version, files, i.first_tt, i.last_tt)});
  Json file_list = Json::array();
  if (!i.planet_file.empty()) file_list.push_back(i.planet_file);
  if (!i.moon_file.empty()) file_list.push_back(i.moon_file);
  if (json) j["ephemeris"] = {{"kind", kind_key(i.kind)},
                    {"name", kind_text(i)},
                    {"de_number", moshier ? Json(nullptr) : Json(i.de_number)},
                    {"library_version", i.version},
                    {"search_path", i.searched.empty() ? Json(nullptr) : Json(i.searched)},
                    {"files", file_list},
                    {"coverage_jd_tt", {rounded(i.first_tt, 1), rounded(i.last_tt, 1)}}};

  const bool topo = s.lat_deg.has_value();
  h.push_back({"frame", "frame",
               std::string("mean ecliptic and equinox of J2000, no nutation; ") +
                   (s.geometric ? "geometric" : "apparent (light time, aberration)") + ", " +
                   (topo ? "topocentric" : "geocentric") +
                   (of_date(c.zodiac) ? "; the stretches tested in the frame of the zodiac, " + tests_frame(c)
                                           : std::string())});
  if (json) j["frame"] = {{"ecliptic", "mean ecliptic and equinox of J2000"}, {"nutation", false},
                {"apparent", !s.geometric}, {"topocentric", topo}, {"tests", tests_frame(c)}};
  h.push_back({"place", "place",
               "east longitude " + degrees(s.lon_deg) + " deg" +
                   (topo ? ", latitude " + degrees(*s.lat_deg) + " deg, height " + degrees(s.height_m) + " m"
                         : std::string())});
  if (json) j["place"] = {{"lon_deg", s.lon_deg},
                {"lat_deg", topo ? Json(*s.lat_deg) : Json(nullptr)},
                {"height_m", topo ? Json(s.height_m) : Json(nullptr)}};
  const std::string hhmm = fmt::format("{:02d}:{:02d}", s.hour, s.minute);
  h.push_back({"time", "time",
               s.any_time ? std::string("any minute of the local day 00:00 to 24:00 (--any-time), local mean time, "
                                        "UT = local time - lon/15 h")
                          : hhmm + " local mean time, UT = local time - lon/15 h"});
  if (json) j["time"] = {{"any_time", s.any_time},
               {"local_mean_time", s.any_time ? Json(nullptr) : Json(hhmm)},
               {"ut_minus_local_h", rounded(-s.lon_deg / 15.0, 6) + 0.0}};  // no -0

  delta_t_part(s, c, i, out, json);
}

}  // namespace

void make_header(const Request& s, const Run& run, const Horoscope* h, Header& made, bool json) {
  const Context& c = run.c;
  const Opened& opened = run.opened;
  Building out;
  Json& j = out.json;
  if (json) j["schema"] = kJsonSchema;
  if (json) j["program"] = {{"name", "kav_sky"}, {"version", std::string(io::version())}};
  if (json) j["command"] = s.command;
  if (json) j["theory"] = c.sky && c.classic ? "both" : c.sky ? "sky" : "classic";
  out.lines.push_back({"command", "command", s.command_line});
  if (h && h->layout == Layout::Toml) {
    out.lines.push_back({"horoscope", "horoscope", readable_line(s, h->readable)});
  } else if (h) {
    out.lines.push_back(
        {"horoscope", "horoscope",
         fmt::format("{} (lower limits {}; upper limits {}; best points {}; {} of 7 best points given)", s.horoscope,
                     values(h->lower), values(h->upper), values(h->best), h->best_known)});
  }
  if (json) j["horoscope"] = h ? horoscope_json(s, *h) : Json(nullptr);
  sky_part(s, c, opened.ephemeris, out, json);

  std::string classic;
  if (c.classic)
    classic = "1994 planetary theory and the SERIES85 Moon (" + opened.series + ", " +
              series_from_text(opened.series_from) +
              ") at the day number of the date (JD of its noon) taken as the time, no delta T";
  else if (!opened.classic_note.empty())
    classic = opened.classic_note;
  else if (s.theory == Theory::Sky)
    classic = "not used (--theory sky)";
  else
    classic = "not available: no SERIES85 beside the horoscope nor installed with the program (--series FILE)";
  out.lines.push_back({"classic", "classic", classic});
  if (json) j["classic"] = {{"used", c.classic},
                  {"series_file", opened.series.empty() ? Json(nullptr) : Json(opened.series)},
                  {"series_from", opened.series.empty() ? Json(nullptr) : Json(series_from_text(opened.series_from))},
                  {"note", c.classic ? Json(nullptr) : Json(classic)}};

  out.lines.push_back({"tolerance", "tolerance", degrees(s.tolerance_deg) + " deg at both ends of every stretch"});
  if (json) j["tolerance_deg"] = s.tolerance_deg;
  out.lines.push_back({"years", "years",
                       fmt::format("{} to {}, civil dates {} to {} of the Julian calendar (astronomical years)",
                                   s.from_year, s.to_year, date_text(s.from_year, 1, 1), date_text(s.to_year, 12, 31))});
  if (json) j["years"] = {{"from", s.from_year},
                {"to", s.to_year},
                {"first_date", date_text(s.from_year, 1, 1)},
                {"last_date", date_text(s.to_year, 12, 31)}};
  made.lines = std::move(out.lines);
  made.json = json ? out.json.dump(2) : std::string();
}

}  // namespace sky
