#include "sky/kav_sky_judge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calendar/date.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/any_time.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace kavsky {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int minute_of_day(double ut, double day_start_ut) {
  return static_cast<int>(std::lround((ut - day_start_ut) * 1440.0));
}

// The least widening (degrees) at which lon lies on the stretch lower ..
// upper (radians, forward from lower): how far outside (positive), or minus
// the distance from the nearer end when inside.
double body_needed(double lower, double upper, double lon) {
  auto forward = [](double from, double to) {
    double d = std::fmod(to - from, kav::kTwoPi);
    return d < 0 ? d + kav::kTwoPi : d;
  };
  const double len = forward(lower, upper);
  const double d = forward(lower, lon);
  const double need = d <= len ? -std::min(d, len - d) : std::min(d - len, kav::kTwoPi - d);
  return need * kav::kRadToDeg;
}

}  // namespace

// ---- the frame --------------------------------------------------------------

double FrameShift::deg(double jd_tt) {
  if (!of_date_) return 0.0;
  const double node = std::floor(jd_tt / kNodeDays) * kNodeDays;
  if (node != node_) {
    // The next node's value is this one's when the dates move on by one
    // (the same computation, so the same bits).
    at_node_ = node == node_ + kNodeDays ? at_next_ : sky::shift_to_j2000_deg(zodiac_, node);
    at_next_ = sky::shift_to_j2000_deg(zodiac_, node + kNodeDays);
    node_ = node;
  }
  return at_node_ + std::remainder(at_next_ - at_node_, 360.0) * ((jd_tt - node) / kNodeDays);
}

void sky_frame_positions(const Context& c, double jd_tt, sky::SkyPositions& out) {
  sky::zodiac_positions(c.zodiac, c.frame_request, jd_tt, out);
}

double sky_frame_longitude(const Context& c, double jd_tt, int body, double offset_deg) {
  return sky::zodiac_longitude(c.frame_request, jd_tt, body, offset_deg);
}

void set_frame(Context& c) { c.frame_request = sky::zodiac_request(c.zodiac, c.request); }

// ---- verdicts -------------------------------------------------------------

const char* order_text(std::int32_t irdX) {
  switch (irdX) {
    case 0: return "precise";
    case 1: return "within-1.5";
    case 11: return "different";
    default: return "undetermined";
  }
}

double margin_deg(const Context& c, int variant, int slot, double lon_deg) {
  const zodiac::Prepared& p = c.variants[variant].p;
  const zodiac::Stretch s = zodiac::widened_stretch(p.lower_rad[slot - 1], p.upper_rad[slot - 1], c.tolerance_rad);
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

double needed_deg(const Context& c, int variant, const std::array<double, kav::kBodies>& frame_deg) {
  const zodiac::Prepared& p = c.variants[variant].p;
  double worst = kNaN;
  for (int b = 0; b < kav::kBodies; ++b) {
    const int s = kav::kSlotOfBody[b] - 1;
    if (p.lower_rad[s] == p.upper_rad[s]) continue;  // the whole circle: not given
    const double need = body_needed(p.lower_rad[s], p.upper_rad[s], frame_deg[b] * kav::kDegToRad);
    if (!(need <= worst)) worst = need;
  }
  return worst;
}

void date_positions(const Context& c, double jd0, DatePositions& out) {
  out = DatePositions{};
  FrameShift shift(c.zodiac);
  if (c.sky) {
    out.jd_ut = sky::ut_of_local_time(jd0, c.hour, c.minute, c.lon_deg);
    out.delta_t_s = sky::delta_t_seconds(c.delta_t, out.jd_ut);
    out.jd_tt = sky::tt_of_ut(c.delta_t, out.jd_ut);
    sky::SkyPositions pos;
    sky::sky_positions(c.request, out.jd_tt, pos);
    out.sky_deg = pos.lon_deg;
    sky_frame_positions(c, out.jd_tt, pos);
    out.sky_frame_deg = pos.lon_deg;
  }
  if (c.classic) {
    out.classic_day = jd0 + 0.5;
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, out.classic_day);
    for (int b = 0; b < kav::kBodies; ++b) {
      out.classic_deg[b] = ephemeris::geocentric_longitude(g, kav::kSlotOfBody[b]).deg;
      out.classic_frame_deg[b] = classic_frame_deg(shift, out.classic_deg[b], out.classic_day);
    }
  }
}

// ---- a date ----------------------------------------------------------------

void DateJudge::begin(double jd0) {
  jd0_ = jd0;
  sky_.known = false;
  classic_.known = false;
}

const DateJudge::Seven& DateJudge::sky_at_instant() {
  if (!sky_.known) {
    const double ut = sky::ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg);
    sky::SkyPositions pos;
    sky_frame_positions(c_, sky::tt_of_ut(c_.delta_t, ut), pos);
    sky_.deg = pos.lon_deg;
    for (int b = 0; b < kav::kBodies; ++b) sky_.rad[b] = sky_.deg[b] * kav::kDegToRad;
    sky_.known = true;
  }
  return sky_;
}

const DateJudge::Seven& DateJudge::classic_seven() {
  if (!classic_.known) {
    const double day = jd0_ + 0.5;
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, day);
    for (int b = 0; b < kav::kBodies; ++b) {
      const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, kav::kSlotOfBody[b]);
      classic_.deg[b] = classic_frame_deg(shift_, lon.deg, day);
      classic_.rad[b] = shift_.of_date() ? classic_.deg[b] * kav::kDegToRad : lon.rad;
    }
    classic_.known = true;
  }
  return classic_;
}

bool DateJudge::fits(int v, const Seven& s) const {
  const zodiac::Prepared& p = c_.variants[v].p;
  bool all = true;
  for (int b = 0; b < kav::kBodies; ++b) {
    const int slot = kav::kSlotOfBody[b] - 1;
    double lon = s.rad[b], lower = p.lower_rad[slot], upper = p.upper_rad[slot];
    all = zodiac::arc_contains(lon, lower, upper, c_.tolerance_rad) == 1 && all;
  }
  return all;
}

// --any-time: the windows of the day, the positions at the middle of the
// first (at the local time when there is none), and the instant of least
// needed tolerance: the best minute of each window (sky/any_time.h), the
// needed tolerance there from the positions at that minute.
void DateJudge::sky_any_time(int v, DateRecord& r, Seven& s) {
  const double start = sky::ut_of_local_time(jd0_, 0, 0, c_.lon_deg);
  const double end = sky::ut_of_local_time(jd0_, 24, 0, c_.lon_deg);
  const sky::Windows w =
      sky::fitting_windows(c_.variants[v].p, c_.tolerance_rad, c_.zodiac, c_.frame_request, c_.delta_t, start, end);
  double ut = sky::ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg);
  const int kept = std::min(w.count, sky::Windows::kMax);
  r.windows = w.count;
  for (int i = 0; i < kept; ++i)
    r.window_min[i] = {minute_of_day(w.first_ut[i], start), minute_of_day(w.last_ut[i], start)};
  if (kept > 0) {
    ut = 0.5 * (w.first_ut[0] + w.last_ut[0]);
    r.window_first_min = r.window_min[0][0];
    r.window_last_min = r.window_min[0][1];
  }
  sky::SkyPositions pos;
  sky_frame_positions(c_, sky::tt_of_ut(c_.delta_t, ut), pos);
  s.deg = pos.lon_deg;
  for (int b = 0; b < kav::kBodies; ++b) s.rad[b] = s.deg[b] * kav::kDegToRad;
  r.sky = kept > 0;
  r.jd_ut = ut;
  r.best_jd_ut = ut;
  r.needed_deg = needed_deg(c_, v, s.deg);
  for (int i = 0; i < kept; ++i) {
    double need = r.needed_deg;
    if (w.best_ut[i] != ut) {
      sky_frame_positions(c_, sky::tt_of_ut(c_.delta_t, w.best_ut[i]), pos);
      need = needed_deg(c_, v, pos.lon_deg);
    }
    if (i == 0 || need < r.needed_deg) {
      r.needed_deg = need;
      r.best_jd_ut = w.best_ut[i];
    }
  }
}

// The record of a listed date from the positions shown (the sky's when
// computed) and those of the other theory.
void DateJudge::fill(int v, const Seven& shown, const Seven* other, DateRecord& r) {
  calendar::civil_date(jd0_ + 0.5, r.year, r.month, r.day);
  r.variant = v;
  r.lon_deg = shown.deg;
  const zodiac::Prepared& p = c_.variants[v].p;
  zodiac::SlotDoubles pos{};
  for (int b = 0; b < kav::kBodies; ++b) {
    r.margin_deg[b] = margin_deg(c_, v, kav::kSlotOfBody[b], shown.deg[b]);
    pos[kav::kSlotOfBody[b] - 1] = shown.deg[b];
  }
  const zodiac::OrderVerdict verdict = zodiac::order_verdict(p, pos);
  r.irdX = verdict.ird == 1 ? verdict.ird + verdict.irdD : verdict.ird;
  r.avg_distance = p.ipr != 0 ? zodiac::mean_distance(p, pos) : kNaN;
  if (!c_.any_time || !c_.sky) {
    r.best_jd_ut = r.jd_ut;
    r.needed_deg = needed_deg(c_, v, shown.deg);
  }
  if (other == nullptr) return;
  // The body farthest outside its stretch in the theory that does not fit.
  double worst = 0;
  for (int b = 0; b < kav::kBodies; ++b) {
    const double m = margin_deg(c_, v, kav::kSlotOfBody[b], other->deg[b]);
    if (m < worst) {
      worst = m;
      r.decides_body = b;
    }
  }
  r.decides_deg = -worst;
}

bool DateJudge::judge(int v, DateRecord& r) {
  r = DateRecord{};
  Seven any_time;
  const Seven* sky = nullptr;
  if (c_.sky) {
    if (c_.any_time) {
      sky_any_time(v, r, any_time);
      sky = &any_time;
    } else {
      sky = &sky_at_instant();
      r.sky = fits(v, *sky);
      r.jd_ut = sky::ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg);
    }
    r.has_delta_t = true;
    r.delta_t_s = sky::delta_t_seconds(c_.delta_t, r.jd_ut);
  }
  const Seven* classic = nullptr;
  if (c_.classic) {
    classic = &classic_seven();
    r.classic = fits(v, *classic);
    if (!c_.sky) r.jd_ut = jd0_ + 0.5;
  }
  if (r.sky != 1 && r.classic != 1) return false;
  const bool one_only = c_.sky && c_.classic && r.sky != r.classic;
  fill(v, c_.sky ? *sky : *classic, one_only ? (r.sky == 1 ? classic : sky) : nullptr, r);
  return true;
}

}  // namespace kavsky
