// What the kav_sky tests share: running the program, horoscope files, CSV rows,
// and horoscopes made from the sky positions of a date.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky_support.h"
#include "support.h"
#include "zodiac/csn.h"

namespace kavskytest {

inline std::string program() { return testsupport::in_build("/sky/kav_sky"); }

inline testsupport::ProcessResult kav_sky(const std::vector<std::string>& args, const std::string& cwd,
                                          int timeout_ms = 300000) {
  testsupport::Command c;
  c.argv = {program()};
  c.argv.insert(c.argv.end(), args.begin(), args.end());
  c.cwd = cwd;
  c.timeout_ms = timeout_ms;
  return testsupport::run(c);
}

// A horoscope file in kavex's layout; best empty: no third block.
inline std::string horoscope_text(const std::array<double, 7>& lower, const std::array<double, 7>& upper,
                                  const std::array<double, 7>* best) {
  auto line = [](const std::array<double, 7>& v) {
    std::string s;
    char buf[64];
    for (double x : v) {
      std::snprintf(buf, sizeof buf, "%s%.6f", s.empty() ? "" : " ", x);
      s += buf;
    }
    return s + "\n";
  };
  std::string t = "made by a test\n# lower\n" + line(lower) + "# upper\n" + line(upper);
  if (best) t += "# best\n" + line(*best);
  return t;
}

// CSV rows split into fields (the header row first).
inline std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : testsupport::console_lines(text)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::size_t at = 0;
    for (;;) {
      const std::size_t comma = line.find(',', at);
      f.push_back(line.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    rows.push_back(f);
  }
  return rows;
}

// The row of a date, or nullptr.
inline const std::vector<std::string>* row_of(const std::vector<std::vector<std::string>>& rows,
                                              const std::string& date) {
  for (const auto& r : rows)
    if (!r.empty() && r[0] == date) return &r;
  return nullptr;
}

// Opens the installed ephemeris files (tests that build horoscopes from
// positions) and sets the observer: geocentric, or topocentric at (lon, lat)
// when lat is given.
inline sky::PositionRequest open_sky(double lon = 0, const double* lat = nullptr) {
  const sky::EphemerisInfo& info = testsupport::open_sky_files();
  sky::Observer o;
  if (lat) {
    o.topocentric = true;
    o.lon_east_deg = lon;
    o.lat_deg = *lat;
  }
  return sky::position_request(info, o);
}

// Scale values of the seven bodies' sky positions (apparent, ΔT model) at
// local time hh:mm, east longitude lon, on a civil date; topocentric when
// lat is given.
inline std::array<double, 7> scale_at(int y, int m, int d, int hh, int mm, double lon,
                                      const double* lat = nullptr) {
  const sky::PositionRequest r = open_sky(lon, lat);
  const double ut = sky::ut_of_local_time(calendar::calendar_to_jd(y, m, d), hh, mm, lon);
  sky::SkyPositions p;
  sky::sky_positions(r, sky::tt_of_ut(sky::DeltaT{}, ut), p);
  std::array<double, 7> cs{};
  for (int b = 0; b < 7; ++b) {
    double lon_deg = p.lon_deg[b];
    cs[b] = zodiac::cs_of_longitude(lon_deg);
  }
  return cs;
}

// A scale value moved by delta and brought back into [0, 12).
inline double scale_add(double v, double delta) {
  v += delta;
  if (v < 0) v += 12;
  if (v >= 12) v -= 12;
  return v;
}

}  // namespace kavskytest
