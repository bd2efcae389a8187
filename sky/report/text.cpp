#include "sky/report/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "sky/ephemeris/ephemeris.h"

namespace sky {

std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return {};
  return fmt::format("{:.{}f}", v, decimals);
}

std::string decimal_text(double v, int decimals) {
  if (std::isnan(v)) return "";
  std::string s = fmt::format("{:.{}f}", v, decimals);
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string hhmm(int minutes) {
  return minutes < 0 ? std::string() : fmt::format("{:02d}:{:02d}", minutes / 60, minutes % 60);
}

std::string local_hhmm(double jd0, double lon_deg, double jd_ut) {
  return hhmm(static_cast<int>(std::lround((jd_ut - ut_of_local_time(jd0, 0, 0, lon_deg)) * 1440.0)));
}

std::string fit_text(int v) { return v < 0 ? std::string() : std::to_string(v); }

const char* order_text(std::int32_t irdX) {
  switch (irdX) {
    case 0: return "precise";
    case 1: return "within-1.5";
    case 11: return "different";
    default: return "undetermined";
  }
}

std::string windows_text(const DateRecord& r) {
  std::string t;
  for (int i = 0; i < std::min(r.windows, kMaxWindows); ++i)
    t += fmt::format("{}{}-{}", i ? " " : "", hhmm(r.window_min[i][0]), hhmm(r.window_min[i][1]));
  return t;
}

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace sky
