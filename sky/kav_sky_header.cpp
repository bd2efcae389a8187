#include "sky/kav_sky_header.h"

#include <fmt/core.h>

#include <cmath>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "zodiac/angle-csn.h"

namespace kavsky {
namespace {

using Json = nlohmann::ordered_json;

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

Json horoscope_json(const Settings& s, const Horoscope& h) {
  Json bodies = Json::object();
  for (int b = 0; b < kav::kBodies; ++b) {
    const bool best = h.best[b] < zodiac::kNoBestPoint;
    bodies[kav::kBodyName[b]] = {
        {"zodiac", zodiac_name(h.zodiac[b])},
        {"stretch", {h.lower[b], h.upper[b]}},
        {"stretch_deg", {scale_degrees(h.lower[b]), scale_degrees(h.upper[b])}},
        {"best", best ? Json(h.best[b]) : Json(nullptr)},
        {"best_deg", best ? Json(scale_degrees(h.best[b])) : Json(nullptr)},
    };
  }
  return {{"file", s.horoscope},
          {"layout", layout_name(h.layout)},
          {"best_points_given", h.best_known},
          {"bodies", bodies}};
}

// By sky::EphemerisKind.
constexpr const char* kKindKey[] = {"files", "jpl", "moshier"};
const char* kind_key(sky::EphemerisKind k) { return kKindKey[static_cast<int>(k)]; }

// Delta T: the model or the fixed value; with the Moshier ephemeris, how far
// the library's model for it differs from the model for the files at the
// first and the last date.
void delta_t_part(const Settings& s, const Context& c, const sky::EphemerisInfo& i, Header& out) {
  const bool moshier = i.kind == sky::EphemerisKind::Moshier;
  std::string dt = s.delta_t_s ? fmt::format("fixed {:g} s", *s.delta_t_s)
                               : std::string("the library's model (") + kModel + ")";
  Json moshier_diff = nullptr;
  if (moshier && !s.delta_t_s) {
    // The library scales its model to the ephemeris's tidal acceleration.
    const double at[2] = {sky::ut_of_local_time(c.first_jd0, s.hour, s.minute, s.lon_deg),
                          sky::ut_of_local_time(c.last_jd0, s.hour, s.minute, s.lon_deg)};
    double diff[2];
    for (int k = 0; k < 2; ++k)
      diff[k] = rounded(sky::delta_t_seconds(c.delta_t, at[k]) - sky::files_delta_t_seconds(at[k]), 1);
    std::int32_t y0, m0, d0, y1, m1, d1;
    calendar::civil_date(c.first_jd0 + 0.5, y0, m0, d0);
    calendar::civil_date(c.last_jd0 + 0.5, y1, m1, d1);
    dt += fmt::format(", for the Moshier ephemeris: {:+.1f} s from the files' on {}", diff[0], date_text(y0, m0, d0));
    if (c.last_jd0 != c.first_jd0) dt += fmt::format(", {:+.1f} s on {}", diff[1], date_text(y1, m1, d1));
    moshier_diff = {diff[0], diff[1]};
  }
  out.lines.push_back({"delta_t", "delta T", dt});
  out.json["delta_t"] = {{"model", s.delta_t_s ? Json(nullptr) : Json(kModel)},
                         {"fixed_s", s.delta_t_s ? Json(*s.delta_t_s) : Json(nullptr)},
                         {"moshier_minus_files_s", moshier_diff}};
}

// The ephemeris, frame, place, time and Delta T: lines and data (null data
// when the sky is not computed).
void sky_part(const Settings& s, const Context& c, const sky::EphemerisInfo& i, Header& out) {
  auto& h = out.lines;
  Json& j = out.json;
  if (!c.sky) {
    h.push_back({"ephemeris", "ephemeris", "not used (--theory classic)"});
    j["ephemeris"] = {{"kind", nullptr},        {"name", nullptr},  {"de_number", nullptr},
                      {"library_version", nullptr}, {"search_path", nullptr}, {"files", nullptr},
                      {"coverage_jd_tt", nullptr}};
    j["frame"] = {{"ecliptic", "mean ecliptic and equinox of J2000"}, {"nutation", false},
                  {"apparent", nullptr}, {"topocentric", nullptr}};
    j["place"] = {{"lon_deg", nullptr}, {"lat_deg", nullptr}, {"height_m", nullptr}};
    j["time"] = {{"any_time", nullptr}, {"local_mean_time", nullptr}, {"ut_minus_local_h", nullptr}};
    j["delta_t"] = {{"model", nullptr}, {"fixed_s", nullptr}, {"moshier_minus_files_s", nullptr}};
    return;
  }
  const bool moshier = i.kind == sky::EphemerisKind::Moshier;
  const std::string files = moshier ? std::string("no files")
                            : i.kind == sky::EphemerisKind::Jpl
                                ? "file " + i.planet_file
                                : "files from " + i.searched + " (first used: " + i.planet_file + ", " + i.moon_file + ")";
  h.push_back({"ephemeris", "ephemeris",
               fmt::format("{}, Swiss Ephemeris library {}, {}; coverage JD {:.1f} to {:.1f} (TT)", sky::kind_text(i),
                           i.version, files, i.first_tt, i.last_tt)});
  Json file_list = Json::array();
  if (!i.planet_file.empty()) file_list.push_back(i.planet_file);
  if (!i.moon_file.empty()) file_list.push_back(i.moon_file);
  j["ephemeris"] = {{"kind", kind_key(i.kind)},
                    {"name", sky::kind_text(i)},
                    {"de_number", moshier ? Json(nullptr) : Json(i.de_number)},
                    {"library_version", i.version},
                    {"search_path", i.searched.empty() ? Json(nullptr) : Json(i.searched)},
                    {"files", file_list},
                    {"coverage_jd_tt", {rounded(i.first_tt, 1), rounded(i.last_tt, 1)}}};

  const bool topo = s.lat_deg.has_value();
  h.push_back({"frame", "frame",
               std::string("mean ecliptic and equinox of J2000, no nutation; ") +
                   (s.geometric ? "geometric" : "apparent (light time, aberration)") + ", " +
                   (topo ? "topocentric" : "geocentric")});
  j["frame"] = {{"ecliptic", "mean ecliptic and equinox of J2000"}, {"nutation", false},
                {"apparent", !s.geometric}, {"topocentric", topo}};
  h.push_back({"place", "place",
               "east longitude " + degrees(s.lon_deg) + " deg" +
                   (topo ? ", latitude " + degrees(*s.lat_deg) + " deg, height " + degrees(s.height_m) + " m"
                         : std::string())});
  j["place"] = {{"lon_deg", s.lon_deg},
                {"lat_deg", topo ? Json(*s.lat_deg) : Json(nullptr)},
                {"height_m", topo ? Json(s.height_m) : Json(nullptr)}};
  const std::string hhmm = fmt::format("{:02d}:{:02d}", s.hour, s.minute);
  h.push_back({"time", "time",
               s.any_time ? std::string("any minute of the local day 00:00 to 24:00 (--any-time), local mean time, "
                                        "UT = local time - lon/15 h")
                          : hhmm + " local mean time, UT = local time - lon/15 h"});
  j["time"] = {{"any_time", s.any_time},
               {"local_mean_time", s.any_time ? Json(nullptr) : Json(hhmm)},
               {"ut_minus_local_h", rounded(-s.lon_deg / 15.0, 6) + 0.0}};  // no -0

  delta_t_part(s, c, i, out);
}

}  // namespace

void make_header(const Settings& s, const Context& c, const Opened& opened, const Horoscope* h, Header& out) {
  out = Header{};
  Json& j = out.json;
  j["schema"] = kJsonSchema;
  j["program"] = {{"name", "kav_sky"}, {"version", std::string(io::version())}};
  j["command"] = s.command;
  j["theory"] = c.sky && c.classic ? "both" : c.sky ? "sky" : "classic";
  out.lines.push_back({"command", "command", s.command_line});
  if (h) {
    out.lines.push_back(
        {"horoscope", "horoscope",
         fmt::format("{} (lower limits {}; upper limits {}; best points {}; {} of 7 best points given)", s.horoscope,
                     values(h->lower), values(h->upper), values(h->best), h->best_known)});
  }
  j["horoscope"] = h ? horoscope_json(s, *h) : Json(nullptr);
  sky_part(s, c, opened.ephemeris, out);

  std::string classic;
  if (c.classic)
    classic = "1994 planetary theory and the SERIES85 Moon (" + opened.series +
              ") at the day number of the date (JD of its noon) taken as the time, no delta T";
  else if (!opened.classic_note.empty())
    classic = opened.classic_note;
  else if (s.theory == Theory::Sky)
    classic = "not used (--theory sky)";
  else
    classic = "not available: no SERIES85 beside the horoscope (--series FILE)";
  out.lines.push_back({"classic", "classic", classic});
  j["classic"] = {{"used", c.classic},
                  {"series_file", opened.series.empty() ? Json(nullptr) : Json(opened.series)},
                  {"note", c.classic ? Json(nullptr) : Json(classic)}};

  out.lines.push_back({"tolerance", "tolerance", degrees(s.tolerance_deg) + " deg at both ends of every stretch"});
  j["tolerance_deg"] = s.tolerance_deg;
  out.lines.push_back({"years", "years",
                       fmt::format("{} to {}, civil dates {} to {} of the Julian calendar (astronomical years)",
                                   s.from_year, s.to_year, date_text(s.from_year, 1, 1), date_text(s.to_year, 12, 31))});
  j["years"] = {{"from", s.from_year},
                {"to", s.to_year},
                {"first_date", date_text(s.from_year, 1, 1)},
                {"last_date", date_text(s.to_year, 12, 31)}};
}

}  // namespace kavsky
