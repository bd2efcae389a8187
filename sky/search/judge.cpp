#include "sky/search/judge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calendar/date.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/search/positions.h"
#include "sky/search/windows.h"

namespace sky {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int minute_of_day(double ut, double day_start_ut) {
  return static_cast<int>(std::lround((ut - day_start_ut) * 1440.0));
}

}  // namespace

void DateJudge::begin(double jd0) {
  jd0_ = jd0;
  sky_.known = false;
  classic_.known = false;
}

const DateJudge::Seven& DateJudge::sky_at_instant() {
  if (!sky_.known) {
    sky_.at = sky_instant(c_, ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg));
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
      classic_.at.deg[b] = classic_frame_deg(shift_, lon.deg, day);
      classic_.at.rad[b] = shift_.of_date() ? classic_.at.deg[b] * kav::kDegToRad : lon.rad;
    }
    classic_.known = true;
  }
  return classic_;
}

bool DateJudge::fits(int v, const Instant& at) const {
  bool all = true;
  for (const auto& condition : c_.variants[v].conditions) all = condition->holds(at, c_.tolerance_rad) && all;
  return all;
}

// Any time of the day: the windows of the day, the positions at the middle
// of the first (at the local time when there is none), and the instant of
// least needed tolerance: the best minute of each window (windows.h), the
// needed tolerance there from the positions at that minute.
void DateJudge::sky_any_time(int v, DateRecord& r, Seven& s) {
  const Conditions& conditions = c_.variants[v].conditions;
  const double start = ut_of_local_time(jd0_, 0, 0, c_.lon_deg);
  const double end = ut_of_local_time(jd0_, 24, 0, c_.lon_deg);
  const Windows w = fitting_windows(conditions, c_.tolerance_rad, c_.zodiac, c_.frame_request, c_.delta_t, start, end);
  double ut = ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg);
  const int kept = std::min(w.count, Windows::kMax);
  r.windows = w.count;
  for (int i = 0; i < kept; ++i)
    r.window_min[i] = {minute_of_day(w.first_ut[i], start), minute_of_day(w.last_ut[i], start)};
  if (kept > 0) {
    ut = 0.5 * (w.first_ut[0] + w.last_ut[0]);
    r.window_first_min = r.window_min[0][0];
    r.window_last_min = r.window_min[0][1];
  }
  s.at = sky_instant(c_, ut);
  r.sky = kept > 0;
  r.jd_ut = ut;
  r.best_jd_ut = ut;
  r.needed_deg = needed_deg(conditions, s.at);
  for (int i = 0; i < kept; ++i) {
    const double need = w.best_ut[i] != ut ? needed_deg(conditions, sky_instant(c_, w.best_ut[i])) : r.needed_deg;
    if (i == 0 || need < r.needed_deg) {
      r.needed_deg = need;
      r.best_jd_ut = w.best_ut[i];
    }
  }
}

// The record of a listed date from the positions shown (the sky's when
// computed) and those of the other theory.
void DateJudge::fill(int v, const Instant& shown, const Instant* other, DateRecord& r) {
  calendar::civil_date(jd0_ + 0.5, r.year, r.month, r.day);
  r.variant = v;
  r.lon_deg = shown.deg;
  const SearchVariant& variant = c_.variants[v];
  r.margin_deg.fill(kNaN);
  for (const auto& condition : variant.conditions)
    if (const int b = condition->body(); b >= 0) r.margin_deg[b] = condition->margin_deg(shown.deg[b], c_.tolerance_rad);
  zodiac::SlotDoubles pos{};
  for (int b = 0; b < kav::kBodies; ++b) pos[kav::kSlotOfBody[b] - 1] = shown.deg[b];
  const zodiac::OrderVerdict verdict = zodiac::order_verdict(variant.p, pos);
  r.irdX = verdict.ird == 1 ? verdict.ird + verdict.irdD : verdict.ird;
  r.avg_distance = variant.p.ipr != 0 ? zodiac::mean_distance(variant.p, pos) : kNaN;
  if (!c_.any_time || !c_.sky) {
    r.best_jd_ut = r.jd_ut;
    r.needed_deg = needed_deg(variant.conditions, shown);
  }
  if (other == nullptr) return;
  // The body farthest outside its stretch in the theory that does not fit.
  double worst = 0;
  for (const auto& condition : variant.conditions) {
    const int b = condition->body();
    if (b < 0) continue;
    const double m = condition->margin_deg(other->deg[b], c_.tolerance_rad);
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
  const Instant* sky = nullptr;
  if (c_.sky) {
    if (c_.any_time) {
      sky_any_time(v, r, any_time);
      sky = &any_time.at;
    } else {
      sky = &sky_at_instant().at;
      r.sky = fits(v, *sky);
      r.jd_ut = ut_of_local_time(jd0_, c_.hour, c_.minute, c_.lon_deg);
    }
    r.has_delta_t = true;
    r.delta_t_s = delta_t_seconds(c_.delta_t, r.jd_ut);
  }
  const Instant* classic = nullptr;
  if (c_.classic) {
    classic = &classic_seven().at;
    r.classic = fits(v, *classic);
    if (!c_.sky) r.jd_ut = jd0_ + 0.5;
  }
  if (r.sky != 1 && r.classic != 1) return false;
  const bool one_only = c_.sky && c_.classic && r.sky != r.classic;
  fill(v, c_.sky ? *sky : *classic, one_only ? (r.sky == 1 ? classic : sky) : nullptr, r);
  return true;
}

}  // namespace sky
