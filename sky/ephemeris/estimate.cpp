#include "sky/ephemeris/estimate.h"

#include <algorithm>
#include <cmath>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "sky/ephemeris/motion.h"

namespace sky {

namespace {

double century_start(int c) { return calendar::calendar_to_jd(kEstimateFirstYear + 100 * c, 1, 1); }

}  // namespace

bool estimates_apply(const EphemerisInfo& info, double first_tt, double last_tt) {
  return info.kind == EphemerisKind::Files && info.de_number == 431 && first_tt >= century_start(0) &&
         last_tt < century_start(kEstimateCenturies);
}

bool moon_estimate_applies() { return ephemeris::lunar_series_fingerprint() == kEstimateSeries; }

void century_errors(double tt, bool topocentric, bool moon, CenturyErrors& out) {
  std::int32_t y, m, d;
  calendar::civil_date(tt, y, m, d);
  const int c = std::clamp((y - kEstimateFirstYear) / 100, 0, kEstimateCenturies - 1);
  out.from_tt = century_start(c);
  out.to_tt = century_start(c + 1);
  for (int s = 0; s < kav::kSlots; ++s) {
    const double parallax = topocentric ? kParallaxDeg[kav::kBodyOfSlot[s]] : 0.0;
    out.error_deg[s] = (kEstimateError[c][s] + parallax) * kEstimateFactor + kEstimateAllowanceDeg;
  }
  if (!moon) out.error_deg[kav::MOON - 1] = -1;
}

double EstimateClock::tt_of_ut(double jd_ut) {
  if (model_.fixed) return sky::tt_of_ut(model_, jd_ut);
  const double node = std::floor(jd_ut / kNodeDays) * kNodeDays;
  if (node != node_) {
    // The next node's value becomes this one's when the dates move on by one.
    dt_ = node == node_ + kNodeDays ? dt_ + slope_ * kNodeDays : delta_t_seconds(model_, node) / 86400.0;
    node_ = node;
    slope_ = (delta_t_seconds(model_, node + kNodeDays) / 86400.0 - dt_) / kNodeDays;
  }
  return jd_ut + (dt_ + slope_ * (jd_ut - node));
}

}  // namespace sky
