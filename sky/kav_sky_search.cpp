#include "sky/kav_sky_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calendar/date.h"
#include "classic/filter.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/any_time.h"
#include "sky/sky_estimate.h"
#include "sky/sky_motion.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace kavsky {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNever = std::numeric_limits<double>::infinity();

bool inside(const Context& c, int slot, double lon_rad) {
  double lower = c.p.lower_rad[slot - 1], upper = c.p.upper_rad[slot - 1];
  return zodiac::arc_contains(lon_rad, lower, upper, c.tolerance_rad) == 1;
}

// One theory's seven longitudes on a date, and whether all are inside.
struct Seven {
  std::array<double, 7> deg{};
  bool fits = true;
};

void classic_seven(const Context& c, double day, Seven& s) {
  ephemeris::GeocentricDay g;
  ephemeris::begin_day(g, day);
  s.fits = true;
  for (int b = 0; b < 7; ++b) {
    const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, kav::kSlotOfBody[b]);
    s.deg[b] = lon.deg;
    s.fits = inside(c, kav::kSlotOfBody[b], lon.rad) && s.fits;
  }
}

void sky_seven(const Context& c, double ut, Seven& s) {
  sky::SkyPositions pos;
  sky::sky_positions(c.request, sky::tt_of_ut(c.delta_t, ut), pos);
  s.fits = true;
  for (int b = 0; b < 7; ++b) {
    s.deg[b] = pos.lon_deg[b];
    s.fits = inside(c, kav::kSlotOfBody[b], pos.lon_deg[b] * kav::kDegToRad) && s.fits;
  }
}

int minute_of_day(double ut, double day_start_ut) {
  return static_cast<int>(std::lround((ut - day_start_ut) * 1440.0));
}

// The body farthest outside its stretch, and by how much (degrees > 0).
void farthest_out(const Context& c, const Seven& s, DateRecord& r) {
  double worst = 0;
  for (int b = 0; b < 7; ++b) {
    const double m = margin_deg(c, kav::kSlotOfBody[b], s.deg[b]);
    if (m < worst) {
      worst = m;
      r.decides_body = b;
    }
  }
  r.decides_deg = -worst;
}

// Examines a date completely by every theory computed; true when it is listed.
bool evaluate(const Context& c, double jd0, DateRecord& r) {
  Seven sky, classic;
  r = DateRecord{};
  if (c.sky) {
    double ut = sky::ut_of_local_time(jd0, c.hour, c.minute, c.lon_deg);
    if (c.any_time) {
      const double start = sky::ut_of_local_time(jd0, 0, 0, c.lon_deg);
      const double end = sky::ut_of_local_time(jd0, 24, 0, c.lon_deg);
      const sky::Window w = sky::fitting_window(c.p, c.tolerance_rad, c.request, c.delta_t, start, end);
      if (w.found) {
        ut = 0.5 * (w.first_ut + w.last_ut);
        r.window_first_min = minute_of_day(w.first_ut, start);
        r.window_last_min = minute_of_day(w.last_ut, start);
      }
      sky_seven(c, ut, sky);
      sky.fits = w.found;
    } else {
      sky_seven(c, ut, sky);
    }
    r.sky = sky.fits;
    r.jd_ut = ut;
    r.has_delta_t = true;
    r.delta_t_s = sky::delta_t_seconds(c.delta_t, ut);
  }
  if (c.classic) {
    classic_seven(c, jd0 + 0.5, classic);
    r.classic = classic.fits;
    if (!c.sky) r.jd_ut = jd0 + 0.5;
  }
  if (r.sky != 1 && r.classic != 1) return false;
  calendar::civil_date(jd0 + 0.5, r.year, r.month, r.day);
  const Seven& shown = c.sky ? sky : classic;
  r.lon_deg = shown.deg;
  zodiac::SlotDoubles pos{};
  for (int b = 0; b < 7; ++b) {
    r.margin_deg[b] = margin_deg(c, kav::kSlotOfBody[b], shown.deg[b]);
    pos[kav::kSlotOfBody[b] - 1] = shown.deg[b];
  }
  const zodiac::OrderVerdict v = zodiac::order_verdict(c.p, pos);
  r.irdX = v.ird == 1 ? v.ird + v.irdD : v.ird;
  r.avg_distance = c.p.ipr != 0 ? zodiac::mean_distance(c.p, pos) : kNaN;
  if (c.sky && c.classic && r.sky != r.classic) farthest_out(c, r.sky ? classic : sky, r);
  return true;
}

// The day filter of one theory, or none (every date a candidate).
struct TheoryFilter {
  bool on = false;
  zodiac::DayFilter f;
  double first = 0, last = 0;  // days on which it holds
  bool holds(double day) const { return on && day >= first && day <= last; }
  // The next day, from `day` on, that this theory may fit.
  double next(double day) const {
    if (!holds(day)) return day;
    return std::min(std::max(day, zodiac::next_candidate(f)), last + 1.0);
  }
};

// The sky's filter: the motion bounds of the sky (sky_motion.h), then on a
// date tested the classic estimates at the instant's TT (sky_estimate.h),
// then the library, body by body, only for the bodies they cannot rule out.
struct SkyFilter : TheoryFilter {
  explicit SkyFilter(const Context& c) : clock(c.delta_t) {}
  sky::EstimateClock clock;
  sky::CenturyErrors errors;  // the estimates' bounds of the last century tested
  bool moon_estimate = false;

  void start(const Context& c, double first_day, double last_day) {
    const double ones[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
    zodiac::MotionBound bounds[kav::kSlots];
    double reach[kav::kSlots];
    if (c.any_time)
      sky::any_time_bounds(bounds, reach, c.topocentric);
    else
      sky::fixed_instant_bounds(bounds, c.topocentric);
    // The bounds carry their margin already.
    zodiac::start_filter(f, c.p, c.tolerance_rad, bounds, 1.0, ones, first_day);
    if (c.any_time) zodiac::set_reach(f, reach, 1.0);
    on = true;
    first = first_day;
    last = last_day;
    moon_estimate = c.sky_estimates && sky::moon_estimate_applies();
  }

  bool may_fit(const Context& c, double day) {
    const double ut = sky::ut_of_local_time(day - 0.5, c.hour, c.minute, c.lon_deg);
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, clock.tt_of_ut(ut));
    if (c.sky_estimates && !(g.day >= errors.from_tt && g.day < errors.to_tt)) {
      sky::century_errors(g.day, c.topocentric, moon_estimate, errors);
      zodiac::set_estimate_error(f, errors.error_deg, 1.0, classic::kEstimateCost);
    }
    auto estimate = [&](std::int32_t slot) { return ephemeris::estimated_longitude(g, slot); };
    // The window finder of --any-time starts from the day's two ends: the
    // exact longitudes at one instant would rarely rule out more than the
    // estimates within a day's reach do, at the cost of the positions.
    if (c.any_time && c.sky_estimates) return zodiac::estimates_may_fit(f, day, estimate);
    double tt = 0;  // the library's own, asked for when a body needs the library
    return zodiac::may_fit(f, day, estimate, [&](std::int32_t slot) {
      if (tt == 0) tt = sky::tt_of_ut(c.delta_t, ut);
      return sky::sky_longitude(c.request, tt, kav::kBodyOfSlot[slot - 1]) * kav::kDegToRad;
    });
  }
};

// The classic theory's filter (classic/filter.h) where its tables hold;
// outside them every date is tested, the bodies one by one to the first
// outside.
struct ClassicFilter : TheoryFilter {
  void start(const Context& c, double first_day, double last_day) {
    first = std::max(first_day, classic::kFirstDay);
    last = std::min(last_day, classic::kLastDay);
    if (first > last) return;
    classic::start(f, c.p, c.tolerance_rad, first);
    on = true;
  }

  bool may_fit(const Context& c, double day) {
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, day);
    if (holds(day)) return classic::may_fit(f, g);
    for (const std::int32_t slot : kav::kClassicComputeOrder)
      if (!inside(c, slot, ephemeris::geocentric_longitude(g, slot).rad)) return false;
    return true;
  }
};

}  // namespace

const char* order_text(std::int32_t irdX) {
  switch (irdX) {
    case 0: return "precise";
    case 1: return "within-1.5";
    case 11: return "different";
    default: return "undetermined";
  }
}

double margin_deg(const Context& c, int slot, double lon_deg) {
  const zodiac::Stretch s = zodiac::widened_stretch(c.p.lower_rad[slot - 1], c.p.upper_rad[slot - 1],
                                                    c.tolerance_rad);
  if (s.whole) return kNaN;
  auto forward = [](double from, double to) {
    double d = std::fmod(to - from, kav::kTwoPi);
    return d < 0 ? d + kav::kTwoPi : d;
  };
  const double lon = lon_deg * kav::kDegToRad;
  const double len = s.empty ? 0.0 : forward(s.lower, s.upper);
  const double d = forward(s.lower, lon);
  const double m = d <= len ? std::min(d, len - d) : -std::min(d - len, kav::kTwoPi - d);
  return m * kav::kRadToDeg;
}

void date_positions(const Context& c, double jd0, DatePositions& out) {
  out = DatePositions{};
  if (c.sky) {
    out.jd_ut = sky::ut_of_local_time(jd0, c.hour, c.minute, c.lon_deg);
    out.delta_t_s = sky::delta_t_seconds(c.delta_t, out.jd_ut);
    out.jd_tt = sky::tt_of_ut(c.delta_t, out.jd_ut);
    sky::SkyPositions pos;
    sky::sky_positions(c.request, out.jd_tt, pos);
    out.sky_deg = pos.lon_deg;
  }
  if (c.classic) {
    Seven s;
    out.classic_day = jd0 + 0.5;
    classic_seven(c, out.classic_day, s);
    out.classic_deg = s.deg;
  }
}

void search(const Context& c, Sink& sink, bool every_day) {
  const double first_day = c.first_jd0 + 0.5, last_day = c.last_jd0 + 0.5;
  const double span = last_day - first_day + 1.0;
  DateRecord r;
  constexpr double kProgressEvery = 20000.0;  // days between progress reports
  double next_progress = first_day;
  auto progress = [&](double day) {
    if (day < next_progress) return;
    sink.progress((day - first_day) / span, day - first_day);
    next_progress = day + kProgressEvery;
  };
  if (every_day) {
    for (double day = first_day; day <= last_day; day += 1.0) {
      progress(day);
      if (evaluate(c, day - 0.5, r)) sink.date(r);
    }
    sink.progress(1.0, span);
    return;
  }

  // Each theory's filter passes over the days on which it certainly does not
  // fit; a date is examined when either theory may fit.
  SkyFilter sky_filter(c);
  ClassicFilter classic_filter;
  if (c.sky) sky_filter.start(c, first_day, last_day);
  if (c.classic) classic_filter.start(c, first_day, last_day);
  double day = first_day;
  while (day <= last_day) {
    const double sky_next = c.sky ? sky_filter.next(day) : kNever;
    const double classic_next = c.classic ? classic_filter.next(day) : kNever;
    const double next = std::min(sky_next, classic_next);
    if (next > day) {
      day = next;
      continue;
    }
    progress(day);
    bool may = sky_next == day && sky_filter.may_fit(c, day);
    may = (classic_next == day && classic_filter.may_fit(c, day)) || may;
    if (may && evaluate(c, day - 0.5, r)) sink.date(r);
    day += 1.0;
  }
  sink.progress(1.0, span);
}

}  // namespace kavsky
