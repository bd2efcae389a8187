#include "sky/ephemeris/zodiacs.h"

#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "io/stop.h"
#include "sky/ephemeris/angles.h"
#include "zodiac/angle-csn.h"
#include "zodiac/csn.h"

namespace sky {
namespace {

constexpr double kJulianYear = 365.25;

// The names a horoscope may give, a few to a line (what each is, and its
// source, is in the README's table of zodiacs).
// clang-format off
constexpr ZodiacInfo kZodiacs[] = {
    {"scale", ZodiacKind::Scale, -1}, {"j2000", ZodiacKind::J2000, -1}, {"tropical", ZodiacKind::Tropical, -1},
    {"babylonian-huber", ZodiacKind::Sidereal, SE_SIDM_BABYL_HUBER},
    {"babylonian-britton", ZodiacKind::Sidereal, SE_SIDM_BABYL_BRITTON},
    {"babylonian-kugler1", ZodiacKind::Sidereal, SE_SIDM_BABYL_KUGLER1},
    {"babylonian-kugler2", ZodiacKind::Sidereal, SE_SIDM_BABYL_KUGLER2},
    {"babylonian-kugler3", ZodiacKind::Sidereal, SE_SIDM_BABYL_KUGLER3},
    {"babylonian-eta-piscium", ZodiacKind::Sidereal, SE_SIDM_BABYL_ETPSC},
    {"babylonian-aldebaran", ZodiacKind::Sidereal, SE_SIDM_ALDEBARAN_15TAU},
    {"lahiri", ZodiacKind::Sidereal, SE_SIDM_LAHIRI}, {"fagan-bradley", ZodiacKind::Sidereal, SE_SIDM_FAGAN_BRADLEY},
    {"user", ZodiacKind::User, -1},
};
// clang-format on

// Degrees in (-180, 180] and [0, 360).
double half_turn(double deg) { return sky::half_turn(deg, 360.0); }
double turn(double deg) { return normalised(deg, 360.0); }

// The library's mean ayanamsa of a mode at jd_tt, degrees (tropical minus sidereal).
double ayanamsa_deg(int mode, double jd_tt) {
  swe_set_sid_mode(mode, 0, 0);
  double aya = 0;
  char serr[AS_MAXCH];
  serr[0] = '\0';
  if (swe_get_ayanamsa_ex(jd_tt, SEFLG_SWIEPH | SEFLG_NONUT, &aya, serr) < 0) {
    char jd[40];
    std::snprintf(jd, sizeof jd, "%.1f", jd_tt);
    io::fail_line(std::string("Swiss Ephemeris: the offset of sidereal mode ") + std::to_string(mode) +
                  " at JD " + jd + " (TT): " + serr);
  }
  return aya;
}

double user_offset_deg(const Zodiac& z, double jd_tt) {
  const double year = 2000.0 + (jd_tt - kav::kJ2000) / kJulianYear;
  return z.user_offset_deg + z.user_rate_deg_per_year * (year - z.user_at_year);
}

// Lower-case ASCII copy.
std::string lower(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

}  // namespace

const std::array<std::string_view, 12> kSignName = {"Aries", "Taurus",  "Gemini",      "Cancer",
                                                    "Leo",   "Virgo",   "Libra",       "Scorpio",
                                                    "Sagittarius", "Capricorn", "Aquarius", "Pisces"};

// The largest gaps measured (Sun 0.0255, Moon 0.2265 seen from latitude
// 60, Saturn 0.0590, Jupiter 0.0737, Mars 0.2418, Venus 0.3080, Mercury
// 0.1700, all near the ends of the coverage) with a fifth more.
const std::array<double, 7> kFrameGapDeg = {0.031, 0.272, 0.071, 0.089, 0.291, 0.370, 0.205};

std::span<const ZodiacInfo> named_zodiacs() { return kZodiacs; }

bool find_zodiac(std::string_view name, Zodiac& z) {
  for (const ZodiacInfo& info : kZodiacs) {
    if (info.name != name) continue;
    z = Zodiac{};
    z.kind = info.kind;
    z.sid_mode = info.sid_mode;
    return true;
  }
  return false;
}

std::string_view zodiac_name(const Zodiac& z) {
  for (const ZodiacInfo& info : kZodiacs)
    if (info.kind == z.kind && (z.kind != ZodiacKind::Sidereal || info.sid_mode == z.sid_mode))
      return info.name;
  return "?";
}

std::string zodiac_names_text() {
  std::string s;
  for (const ZodiacInfo& info : kZodiacs) {
    if (!s.empty()) s += ", ";
    s += info.name;
  }
  return s;
}

bool of_date(const Zodiac& z) { return z.kind != ZodiacKind::Scale && z.kind != ZodiacKind::J2000; }

double units_per_turn(const Zodiac& z) { return z.kind == ZodiacKind::Scale ? 12.0 : 360.0; }

int sign_of_name(std::string_view name) {
  // Full names (the constellations' Latin forms too), then abbreviations:
  // the first three letters, and the IAU's constellation abbreviations.
  static constexpr std::string_view kOther[12] = {"", "", "", "", "", "", "", "scorpius", "",
                                                  "capricornus", "", ""};
  static constexpr std::string_view kIau[12] = {"ari", "tau", "gem", "cnc", "leo", "vir",
                                                "lib", "sco", "sgr", "cap", "aqr", "psc"};
  const std::string n = lower(name);
  if (n.empty()) return -1;
  for (int k = 0; k < 12; ++k) {
    const std::string full = lower(kSignName[k]);
    if (n == full || n == kOther[k] || n == kIau[k] || (n.size() == 3 && full.compare(0, 3, n) == 0))
      return k;
  }
  return -1;
}

void sign_range(const Zodiac& z, int k, double& lower_value, double& upper_value) {
  const double width = units_per_turn(z) / 12.0;
  lower_value = k * width;
  upper_value = (k + 1) * width;
}

double zodiac_offset_deg(const Zodiac& z, double jd_tt) {
  switch (z.kind) {
    case ZodiacKind::Scale:
    case ZodiacKind::J2000:
      return half_turn(ayanamsa_deg(SE_SIDM_J2000, jd_tt));
    case ZodiacKind::Tropical:
      return 0.0;
    case ZodiacKind::Sidereal:
      return half_turn(ayanamsa_deg(z.sid_mode, jd_tt));
    case ZodiacKind::User:
      return half_turn(user_offset_deg(z, jd_tt));
  }
  return 0.0;
}

double shift_to_j2000_deg(const Zodiac& z, double jd_tt) {
  if (!of_date(z)) return 0.0;
  const double own = z.kind == ZodiacKind::Sidereal ? ayanamsa_deg(z.sid_mode, jd_tt)
                     : z.kind == ZodiacKind::User   ? user_offset_deg(z, jd_tt)
                                                    : 0.0;
  return half_turn(own - ayanamsa_deg(SE_SIDM_J2000, jd_tt));
}

double to_j2000_deg(const Zodiac& z, double frame_deg, double jd_tt) {
  return turn(frame_deg + shift_to_j2000_deg(z, jd_tt));
}

double from_j2000_deg(const Zodiac& z, double j2000_deg, double jd_tt) {
  return turn(j2000_deg - shift_to_j2000_deg(z, jd_tt));
}

double frame_deg_of_value(const Zodiac& z, double value) {
  if (z.kind != ZodiacKind::Scale) return turn(value);
  double x = value;  // longitude_of_cs reduces its argument in place
  return turn(zodiac::longitude_of_cs(x) * kav::kRadToDeg);
}

double value_of_frame_deg(const Zodiac& z, double frame_deg) {
  if (z.kind != ZodiacKind::Scale) return turn(frame_deg);
  double lon = turn(frame_deg);  // cs_of_longitude normalises in place
  return zodiac::cs_of_longitude(lon);
}

PositionRequest zodiac_request(const Zodiac& z, const PositionRequest& j2000) {
  PositionRequest r = j2000;
  if (!of_date(z)) return r;
  r.flags = (r.flags & ~SEFLG_J2000) | SEFLG_NONUT;
  return r;
}

double frame_offset_deg(const Zodiac& z, double jd_tt) {
  switch (z.kind) {
    case ZodiacKind::Sidereal: return ayanamsa_deg(z.sid_mode, jd_tt);
    case ZodiacKind::User: return user_offset_deg(z, jd_tt);
    default: return 0.0;
  }
}

void zodiac_positions(const Zodiac& z, const PositionRequest& request, double jd_tt,
                      SkyPositions& out) {
  sky_positions(request, jd_tt, out);
  if (z.kind != ZodiacKind::Sidereal && z.kind != ZodiacKind::User) return;
  const double offset = frame_offset_deg(z, jd_tt);
  for (double& lon : out.lon_deg) lon = turn(lon - offset);
  if (z.kind == ZodiacKind::User && (request.flags & SEFLG_SPEED))
    for (double& v : out.speed_deg_per_day) v -= z.user_rate_deg_per_year / kJulianYear;
}

double zodiac_longitude(const PositionRequest& request, double jd_tt, int body, double offset_deg) {
  const double lon = sky_longitude(request, jd_tt, body);
  return offset_deg == 0.0 ? lon : turn(lon - offset_deg);
}

double shift_rate_bound_deg_per_day(const Zodiac& z, double first_tt, double last_tt) {
  if (!of_date(z)) return 0.0;
  constexpr double kStep = 100 * kJulianYear;
  double largest = 0;
  double t = first_tt, before = shift_to_j2000_deg(z, t);
  while (t < last_tt) {
    const double next = std::min(t + kStep, last_tt);
    const double now = shift_to_j2000_deg(z, next);
    largest = std::max(largest, std::fabs(half_turn(now - before)) / (next - t));
    t = next;
    before = now;
  }
  return largest * 1.02 + 1e-9;
}

}  // namespace sky
