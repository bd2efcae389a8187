// What the tests of kav_sky's readable horoscope share: the per-date CSV's
// new columns, readable horoscopes written around the library's own
// positions in a zodiac, and the program's outputs parsed.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kav_sky_support.h"
#include "sky/ephemeris/zodiacs.h"

namespace readabletest {

// The per-date CSV's columns after the first 23 (kav_sky_search's), and one
// margin.
enum Column {
  kDate = 0,
  kJdUt = 1,
  kFirstMargin = 10,
  kAvg = 17,
  kSky = 21,
  kClassic = 22,
  kVariant = 23,
  kCandidate = 24,
  kNeeded = 25,
  kWindows = 26,
  kColumns = 27
};

// The seven bodies' longitudes in a zodiac's units (degrees, or scale values)
// from the library (sky::zodiac_positions, apparent, geocentric, the model's
// Delta T) at local mean time hh:mm at east longitude lon on a civil date.
inline std::array<double, 7> zodiac_at(const sky::Zodiac& z, int y, int m, int d, int hh, int mm, double lon) {
  const sky::PositionRequest request = sky::zodiac_request(z, kavskytest::open_sky());
  const double ut = sky::ut_of_local_time(calendar::calendar_to_jd(y, m, d), hh, mm, lon);
  sky::SkyPositions p;
  sky::zodiac_positions(z, request, sky::tt_of_ut(sky::DeltaT{}, ut), p);
  std::array<double, 7> v{};
  for (int b = 0; b < 7; ++b) v[b] = sky::value_of_frame_deg(z, p.lon_deg[b]);
  return v;
}

inline std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// A reading from x - half to x + half (the zodiac's units): in a zodiac of
// degrees "Sign a-b" when both ends fall in one sign and `sign_form`, else a
// range "lo-hi" (through 0 when it must).
inline std::string reading_around(const sky::Zodiac& z, double x, double half, bool sign_form) {
  const double turn = sky::units_per_turn(z);
  auto wrap = [&](double v) { return std::fmod(v + turn, turn); };
  const double lo = wrap(x - half), hi = wrap(x + half);
  const int k = static_cast<int>(lo / 30.0);
  if (sign_form && z.kind != sky::ZodiacKind::Scale && static_cast<int>(hi / 30.0) == k && hi > lo)
    return std::string(sky::kSignName[k]) + " " + number(lo - 30.0 * k) + "-" + number(hi - 30.0 * k);
  return number(lo) + "-" + number(hi);
}

// The sign (constellation on the scale) that holds x.
inline std::string sign_of(const sky::Zodiac& z, double x) {
  return std::string(sky::kSignName[static_cast<int>(x / (sky::units_per_turn(z) / 12.0)) % 12]);
}

// A readable horoscope: the lines before [stretch] (zodiac, title...), then
// each body's value as TOML (a quoted string, or a list), then what follows.
inline std::string toml(const std::string& head, const std::array<std::string, 7>& values,
                        const std::string& tail = "") {
  std::string t = head + "[stretch]\n";
  for (int b = 0; b < 7; ++b)
    if (!values[b].empty()) t += std::string(kav::kBodyName[b]) + " = " + values[b] + "\n";
  return t + tail;
}

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The report's lines that begin with `start` (after blanks).
inline std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> out;
  for (const std::string& line : testsupport::console_lines(text)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, start.size(), start) == 0) out.push_back(line);
  }
  return out;
}

// A line's words, split at blanks.
inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    w.push_back(line.substr(at, end - at));
    at = end;
  }
  return w;
}

}  // namespace readabletest
