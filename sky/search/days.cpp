#include "sky/kav_sky_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "classic/filter.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/kav_sky_frame.h"
#include "sky/kav_sky_judge.h"
#include "sky/sky_estimate.h"
#include "sky/sky_motion.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace kavsky {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kUnknown = -1.0;  // a longitude not computed yet

// Radians in [0, 2 pi) of a longitude less a shift (degrees).
double less_shift(double rad, double shift_deg) {
  double a = std::fmod(rad - shift_deg * kav::kDegToRad, kav::kTwoPi);
  if (a < 0) a += kav::kTwoPi;
  return a >= kav::kTwoPi ? 0.0 : a;
}

// What the filters of the variants share on a date they test: the classic
// estimates and the exact longitudes, each computed at most once, in the
// zodiac's frame (radians). exact_of(slot) gives an exact longitude.
struct DateLongitudes {
  explicit DateLongitudes(FrameShift& shift) : shift(shift) {}
  FrameShift& shift;
  ephemeris::GeocentricDay g;  // the estimates, at the instant's TT (or the day number)
  double estimate_rad[kav::kSlots], exact_rad[kav::kSlots];

  void begin_estimates(double tt) {
    ephemeris::begin_day(g, tt);
    std::fill(estimate_rad, estimate_rad + kav::kSlots, kUnknown);
    std::fill(exact_rad, exact_rad + kav::kSlots, kUnknown);
  }
  double estimate(std::int32_t slot) {
    double& e = estimate_rad[slot - 1];
    if (e == kUnknown) {
      e = ephemeris::estimated_longitude(g, slot);
      if (shift.of_date()) e = less_shift(e, shift.deg(g.day));
    }
    return e;
  }
  template <class ExactOf>
  double exact(std::int32_t slot, ExactOf&& exact_of) {
    double& e = exact_rad[slot - 1];
    if (e == kUnknown) e = exact_of(slot);
    return e;
  }
};

// The sky's: estimates at the instant's TT, Delta T interpolated (sky/sky_estimate.h);
// the library's longitudes at its own TT.
struct SkyDate : DateLongitudes {
  SkyDate(const Context& c, FrameShift& shift) : DateLongitudes(shift), c(c), clock(c.delta_t) {}
  const Context& c;
  sky::EstimateClock clock;
  double day = 0, ut = 0, tt = 0;  // tt: the library's own, 0 until asked for
  double offset = 0;               // the frame's offset at tt (sky::frame_offset_deg)

  void begin(double d) {
    day = d;
    ut = sky::ut_of_local_time(day - 0.5, c.hour, c.minute, c.lon_deg);
    tt = 0;
    begin_estimates(clock.tt_of_ut(ut));
  }
  double exact(std::int32_t slot) {
    return DateLongitudes::exact(slot, [&](std::int32_t s) {
      if (tt == 0) {
        tt = sky::tt_of_ut(c.delta_t, ut);
        offset = sky::frame_offset_deg(c.zodiac, tt);
      }
      return sky_frame_longitude(c, tt, kav::kBodyOfSlot[s - 1], offset) * kav::kDegToRad;
    });
  }
};

// The classic theory's, at the day number, as the judgement of the date
// tests them (kav_sky_judge.cpp).
struct ClassicDate : DateLongitudes {
  using DateLongitudes::DateLongitudes;
  void begin(double day) { begin_estimates(day); }
  double exact(std::int32_t slot) {
    return DateLongitudes::exact(slot, [&](std::int32_t s) {
      const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, s);
      return shift.of_date() ? classic_frame_deg(shift, lon.deg, g.day) * kav::kDegToRad : lon.rad;
    });
  }
};

// The day filter of one theory for one variant.
struct TheoryFilter {
  bool on = false;
  zodiac::DayFilter f;
  double first = 0, last = 0;  // days on which it holds
  double candidate = 0;        // zodiac::next_candidate(f), kept since f was last tested
  bool holds(double day) const { return on && day >= first && day <= last; }
  // The next day, from `day` on, that this theory may fit.
  double next(double day) const {
    if (!holds(day)) return day;
    return std::min(std::max(day, candidate), last + 1.0);
  }
};

// The sky's filter: the motion bounds of the sky (sky_motion.h), then on a
// date tested the classic estimates at the instant's TT (sky_estimate.h),
// then the library, body by body, only for the bodies they cannot rule out.
// In a zodiac of date the stretches drift against the J2000 motions, and the
// estimates turned into the frame by the shift are further off by the gap
// its tilt leaves (sky::kFrameGapDeg).
struct SkyFilter : TheoryFilter {
  double errors_from = -1e300;  // the start of the century whose bounds are set

  void start(const Context& c, int v, double first_day, double last_day, double drift) {
    const double ones[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
    zodiac::MotionBound bounds[kav::kSlots];
    double reach[kav::kSlots];
    if (c.any_time)
      sky::any_time_bounds(bounds, reach, c.topocentric);
    else
      sky::fixed_instant_bounds(bounds, c.topocentric);
    for (int s = 0; s < kav::kSlots; ++s) {
      for (int i = 0; i < zodiac::kBoundSpans; ++i) {
        bounds[s].forward[i] += drift * zodiac::kBoundSpanDays[i];
        bounds[s].backward[i] += drift * zodiac::kBoundSpanDays[i];
      }
      reach[s] += drift;
    }
    // The bounds carry their margin already.
    zodiac::start_filter(f, c.variants[v].p, c.tolerance_rad, bounds, 1.0, ones, first_day);
    if (c.any_time) zodiac::set_reach(f, reach, 1.0);
    on = true;
    first = first_day;
    last = last_day;
    candidate = zodiac::next_candidate(f);
  }

  bool may_fit(const Context& c, SkyDate& d, const sky::CenturyErrors& errors) {
    if (c.sky_estimates && errors.from_tt != errors_from) {
      zodiac::set_estimate_error(f, errors.error_deg, 1.0, classic::kEstimateCost);
      errors_from = errors.from_tt;
    }
    auto estimate = [&](std::int32_t slot) { return d.estimate(slot); };
    // The window finder of --any-time starts from the day's two ends: the
    // exact longitudes at one instant would rarely rule out more than the
    // estimates within a day's reach do, at the cost of the positions.
    const bool may = c.any_time && c.sky_estimates
                         ? zodiac::estimates_may_fit(f, d.day, estimate)
                         : zodiac::may_fit(f, d.day, estimate, [&](std::int32_t slot) { return d.exact(slot); });
    candidate = zodiac::next_candidate(f);
    return may;
  }
};

// The classic theory's filter (classic/filter.h) where its tables hold;
// outside them every date is tested, the bodies one by one to the first
// outside.
struct ClassicFilter : TheoryFilter {
  void start(const Context& c, int v, double first_day, double last_day, double drift) {
    first = std::max(first_day, classic::kFirstDay);
    last = std::min(last_day, classic::kLastDay);
    if (first > last) return;
    classic::start(f, c.variants[v].p, c.tolerance_rad, first, drift);
    on = true;
    candidate = zodiac::next_candidate(f);
  }

  bool may_fit(const Context& c, int v, ClassicDate& d, double day) {
    if (holds(day)) {
      const bool may = zodiac::may_fit(
          f, day, [&](std::int32_t slot) { return d.estimate(slot); },
          [&](std::int32_t slot) { return d.exact(slot); });
      candidate = zodiac::next_candidate(f);
      return may;
    }
    const zodiac::Prepared& p = c.variants[v].p;
    for (const std::int32_t slot : kav::kClassicComputeOrder) {
      double lon = d.exact(slot), lower = p.lower_rad[slot - 1], upper = p.upper_rad[slot - 1];
      if (zodiac::arc_contains(lon, lower, upper, c.tolerance_rad) != 1) return false;
    }
    return true;
  }
};

// The bounds of the sky's estimates at the date's instant (its century's),
// the frame's gap added in a zodiac of date.
void sky_errors(const Context& c, SkyDate& d, bool moon, sky::CenturyErrors& errors) {
  if (!c.sky_estimates || (d.g.day >= errors.from_tt && d.g.day < errors.to_tt)) return;
  sky::century_errors(d.g.day, c.topocentric, moon, errors);
  if (!d.shift.of_date()) return;
  for (int s = 0; s < kav::kSlots; ++s)
    if (errors.error_deg[s] >= 0) errors.error_deg[s] += sky::kFrameGapDeg[kav::kBodyOfSlot[s]] + 1e-6;
}

// The filtered loop: each variant's filters pass over the days on which its
// theory certainly does not fit; a date is judged for the variants that
// either theory may fit.
template <class Progress>
void filtered_days(const Context& c, Sink& sink, double first_day, double last_day, Progress&& progress) {
  const int n = static_cast<int>(c.variants.size());
  const double drift = sky::shift_rate_bound_deg_per_day(c.zodiac, first_day - 1, last_day + 1);
  std::vector<SkyFilter> sky_f(c.sky ? n : 0);
  std::vector<ClassicFilter> classic_f(c.classic ? n : 0);
  for (int v = 0; v < n; ++v) {
    if (c.sky) sky_f[v].start(c, v, first_day, last_day, drift);
    if (c.classic) classic_f[v].start(c, v, first_day, last_day, drift);
  }
  FrameShift shift(c.zodiac);  // the shift of a zodiac of date, for both theories' estimates
  SkyDate sky_date(c, shift);
  ClassicDate classic_date(shift);
  sky::CenturyErrors errors;
  const bool moon_estimate = c.sky_estimates && sky::moon_estimate_applies();
  DateJudge judge(c);
  DateRecord r;
  std::vector<char> sky_due(n), classic_due(n), may(n);
  double day = first_day;
  while (day <= last_day) {
    double next = kNever;
    for (int v = 0; v < n; ++v) {
      const double s = c.sky ? sky_f[v].next(day) : kNever, k = c.classic ? classic_f[v].next(day) : kNever;
      sky_due[v] = s == day;
      classic_due[v] = k == day;
      next = std::min({next, s, k});
    }
    if (next > day) {
      day = next;
      continue;
    }
    progress(day);
    bool sky_begun = false, classic_begun = false, any = false;
    for (int v = 0; v < n; ++v) {
      may[v] = false;
      if (sky_due[v]) {
        if (!sky_begun) {
          sky_date.begin(day);
          sky_errors(c, sky_date, moon_estimate, errors);
          sky_begun = true;
        }
        may[v] = sky_f[v].may_fit(c, sky_date, errors);
      }
      if (classic_due[v]) {
        if (!classic_begun) classic_date.begin(day);
        classic_begun = true;
        may[v] = classic_f[v].may_fit(c, v, classic_date, day) || may[v];
      }
      any = any || may[v];
    }
    if (any) {
      judge.begin(day - 0.5);
      for (int v = 0; v < n; ++v)
        if (may[v] && judge.judge(v, r)) sink.date(r);
    }
    day += 1.0;
  }
}

}  // namespace

void search(const Context& c, Sink& sink, bool every_day) {
  const double first_day = c.first_jd0 + 0.5, last_day = c.last_jd0 + 0.5;
  const double span = last_day - first_day + 1.0;
  constexpr double kProgressEvery = 20000.0;  // days between progress reports
  double next_progress = first_day;
  auto progress = [&](double day) {
    if (day < next_progress) return;
    sink.progress((day - first_day) / span, day - first_day);
    next_progress = day + kProgressEvery;
  };
  if (every_day) {
    DateJudge judge(c);
    DateRecord r;
    for (double day = first_day; day <= last_day; day += 1.0) {
      progress(day);
      judge.begin(day - 0.5);
      for (int v = 0; v < static_cast<int>(c.variants.size()); ++v)
        if (judge.judge(v, r)) sink.date(r);
    }
  } else {
    filtered_days(c, sink, first_day, last_day, progress);
  }
  sink.progress(1.0, span);
}

}  // namespace kavsky
