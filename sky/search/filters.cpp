#include "sky/search/filters.h"

#include <algorithm>
#include <cmath>

#include "classic/filter.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/ephemeris/angles.h"
#include "sky/ephemeris/estimate.h"
#include "sky/ephemeris/frame_shift.h"
#include "sky/ephemeris/motion.h"
#include "sky/search/positions.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace sky {
// Named rather than anonymous: StretchFilters::Dates holds its types.
namespace stretch_filters {

constexpr double kUnknown = -1.0;  // a longitude not computed yet

// What the filters of the variants share on a date they test: the classic
// estimates and the exact longitudes, each computed at most once, in the
// zodiac's frame (radians). exact_of(slot) gives an exact longitude.
struct DateLongitudes {
  explicit DateLongitudes(FrameShift& shift) : shift(shift) {}
  FrameShift& shift;
  bool begun = false;          // a day is begun: `day`
  double day = 0;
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
      if (shift.of_date()) e = normalised(e - shift.deg(g.day) * kav::kDegToRad, kav::kTwoPi);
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

// The sky's: estimates at the instant's TT, Delta T interpolated
// (sky/ephemeris/estimate.h); the library's longitudes at its own TT; the
// bounds of the estimates at the date's instant (its century's), the frame's
// gap added in a zodiac of date.
struct SkyDate : DateLongitudes {
  SkyDate(const Context& c, FrameShift& shift)
      : DateLongitudes(shift), c(c), clock(c.delta_t), moon_estimate(c.sky_estimates && moon_estimate_applies()) {}
  const Context& c;
  EstimateClock clock;
  bool moon_estimate;
  CenturyErrors errors;
  double ut = 0, tt = 0;  // tt: the library's own, 0 until asked for
  double offset = 0;               // the frame's offset at tt (frame_offset_deg)

  void begin(double d) {
    if (begun && day == d) return;
    begun = true;
    day = d;
    ut = ut_of_local_time(day - 0.5, c.hour, c.minute, c.lon_deg);
    tt = 0;
    begin_estimates(clock.tt_of_ut(ut));
    if (!c.sky_estimates || (g.day >= errors.from_tt && g.day < errors.to_tt)) return;
    century_errors(g.day, c.topocentric, moon_estimate, errors);
    if (!shift.of_date()) return;
    for (int s = 0; s < kav::kSlots; ++s)
      if (errors.error_deg[s] >= 0) errors.error_deg[s] += kFrameGapDeg[kav::kBodyOfSlot[s]] + 1e-6;
  }
  double exact(std::int32_t slot) {
    return DateLongitudes::exact(slot, [&](std::int32_t s) {
      if (tt == 0) {
        tt = tt_of_ut(c.delta_t, ut);
        offset = frame_offset_deg(c.zodiac, tt);
      }
      return sky_frame_longitude(c, tt, kav::kBodyOfSlot[s - 1], offset) * kav::kDegToRad;
    });
  }
};

// The classic theory's, at the day number, as the judgement of the date
// tests them (judge.cpp).
struct ClassicDate : DateLongitudes {
  using DateLongitudes::DateLongitudes;
  void begin(double d) {
    if (begun && day == d) return;
    begun = true;
    day = d;
    begin_estimates(d);
  }
  double exact(std::int32_t slot) {
    return DateLongitudes::exact(slot, [&](std::int32_t s) {
      const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, s);
      return shift.of_date() ? classic_frame_deg(shift, lon.deg, g.day) * kav::kDegToRad : lon.rad;
    });
  }
};

// The day filter of one theory for one variant.
struct TheoryFilter : DayFilter {
  zodiac::DayFilter f;
};

// The sky's filter: the motion bounds of the sky (motion.h), then on a date
// tested the classic estimates at the instant's TT (estimate.h), then the
// library, body by body, only for the bodies they cannot rule out. In a
// zodiac of date the stretches drift against the J2000 motions, and the
// estimates turned into the frame by the shift are further off by the gap
// its tilt leaves (kFrameGapDeg).
struct SkyFilter : TheoryFilter {
  SkyFilter(const Context& c, SkyDate& d) : c(c), d(d) {}
  const Context& c;
  SkyDate& d;
  double errors_from = -1e300;  // the start of the century whose bounds are set

  void start(int v, double first_day, double last_day, double drift) {
    const double ones[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
    zodiac::MotionBound bounds[kav::kSlots];
    double reach[kav::kSlots];
    if (c.any_time)
      any_time_bounds(bounds, reach, c.topocentric);
    else
      fixed_instant_bounds(bounds, c.topocentric);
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
    watch(first_day, last_day);
    set_candidate(zodiac::next_candidate(f));
  }

  bool may_pass(double day) override {
    d.begin(day);
    if (c.sky_estimates && d.errors.from_tt != errors_from) {
      zodiac::set_estimate_error(f, d.errors.error_deg, 1.0, classic::kEstimateCost);
      errors_from = d.errors.from_tt;
    }
    auto estimate = [&](std::int32_t slot) { return d.estimate(slot); };
    // The window finder of any time starts from the day's two ends: the
    // exact longitudes at one instant would rarely rule out more than the
    // estimates within a day's reach do, at the cost of the positions.
    const bool may = c.any_time && c.sky_estimates
                         ? zodiac::estimates_may_fit(f, d.day, estimate)
                         : zodiac::may_fit(f, d.day, estimate, [&](std::int32_t slot) { return d.exact(slot); });
    set_candidate(zodiac::next_candidate(f));
    return may;
  }
};

// The classic theory's filter (classic/filter.h) where its tables hold;
// outside them every date is tested, the bodies one by one to the first
// outside.
struct ClassicFilter : TheoryFilter {
  ClassicFilter(const Context& c, int v, ClassicDate& d) : c(c), v(v), d(d) {}
  const Context& c;
  int v;
  ClassicDate& d;

  void start(double first_day, double last_day, double drift) {
    const double first = std::max(first_day, classic::kFirstDay);
    const double last = std::min(last_day, classic::kLastDay);
    if (first > last) return;
    classic::start(f, c.variants[v].p, c.tolerance_rad, first, drift);
    watch(first, last);
    set_candidate(zodiac::next_candidate(f));
  }

  bool may_pass(double day) override {
    d.begin(day);
    if (watches(day)) {
      const bool may = zodiac::may_fit(
          f, day, [&](std::int32_t slot) { return d.estimate(slot); },
          [&](std::int32_t slot) { return d.exact(slot); });
      set_candidate(zodiac::next_candidate(f));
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

}  // namespace stretch_filters

// The shift of a zodiac of date, for both theories' estimates, and each
// theory's longitudes of the date tested.
struct StretchFilters::Dates {
  explicit Dates(const Context& c) : shift(c.zodiac), sky(c, shift), classic(shift) {}
  FrameShift shift;
  stretch_filters::SkyDate sky;
  stretch_filters::ClassicDate classic;
};

StretchFilters::StretchFilters(const Context& c, double first_day, double last_day)
    : dates_(std::make_unique<Dates>(c)) {
  const int n = static_cast<int>(c.variants.size());
  const double drift = shift_rate_bound_deg_per_day(c.zodiac, first_day - 1, last_day + 1);
  for (int v = 0; v < n; ++v) {
    if (c.sky) {
      auto f = std::make_unique<stretch_filters::SkyFilter>(c, dates_->sky);
      f->start(v, first_day, last_day, drift);
      sky_.push_back(std::move(f));
    }
    if (c.classic) {
      auto f = std::make_unique<stretch_filters::ClassicFilter>(c, v, dates_->classic);
      f->start(first_day, last_day, drift);
      classic_.push_back(std::move(f));
    }
  }
}

StretchFilters::~StretchFilters() = default;

DayFilter* StretchFilters::sky(int v) { return sky_.at(v).get(); }
DayFilter* StretchFilters::classic(int v) { return classic_.at(v).get(); }

}  // namespace sky
