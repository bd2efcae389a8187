#include "sky/search/condition.h"

#include <cmath>
#include <limits>

#include "common/constants.h"
#include "sky/ephemeris/angles.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace sky {

bool Condition::holds_at(double angle_rad, double tolerance_rad) const {
  double a = angle_rad, lower = lower_rad_, upper = upper_rad_;  // the test normalises them in place
  return zodiac::arc_contains(a, lower, upper, tolerance_rad) == 1;
}

double Condition::margin_deg(double angle_deg, double tolerance_rad) const {
  const zodiac::Stretch s = zodiac::widened_stretch(lower_rad_, upper_rad_, tolerance_rad);
  if (s.whole) return std::numeric_limits<double>::quiet_NaN();
  const double a = angle_deg * kav::kDegToRad;
  const double len = s.empty ? 0.0 : forward_arc(s.lower, s.upper, kav::kTwoPi);
  const double d = forward_arc(s.lower, a, kav::kTwoPi);
  const double m = d <= len ? std::min(d, len - d) : -std::min(d - len, kav::kTwoPi - d);
  return m * kav::kRadToDeg;
}

double Condition::needed_deg(double angle_deg) const {
  return needed_widening(lower_rad_, upper_rad_, angle_deg * kav::kDegToRad, kav::kTwoPi) * kav::kRadToDeg;
}

double needed_deg(const Conditions& conditions, const Instant& at) {
  double worst = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c : conditions) {
    const double need = c->needed_deg(c->angle_deg(at));
    if (!(need <= worst)) worst = need;
  }
  return worst;
}

}  // namespace sky
