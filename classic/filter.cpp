/*
 * Starts the classic theory's day filter with its measured tables: the motion bounds, widened by a
 * drift rate when one is given, then the estimates' errors and costs. The Moon is left out when
 * the loaded lunar series does not match the series the tables were measured with.
 */
#include "classic/filter.h"

#include "ephemeris/Lune.h"

namespace classic {

bool lunar_tables_apply() { return ephemeris::lunar_series_fingerprint() == kSeries; }

void start(zodiac::DayFilter& f, const zodiac::Prepared& p, double tolerance, double first_day,
           double drift_deg_per_day) {
  if (drift_deg_per_day > 0) {
    zodiac::MotionBound moving[kav::kSlots];
    for (int s = 0; s < kav::kSlots; ++s)
      for (int i = 0; i < zodiac::kBoundSpans; ++i) {
        // The drift grows with the span length, e.g. 0.02 degrees a day over a 10-day span adds
        // 0.2 degrees in both directions.
        const double drift = drift_deg_per_day * zodiac::kBoundSpanDays[i];
        moving[s].forward[i] = kMotion[s].forward[i] + drift;
        moving[s].backward[i] = kMotion[s].backward[i] + drift;
      }
    zodiac::start_filter(f, p, tolerance, moving, kRoundingFactor, kCost, first_day);
  } else {
    zodiac::start_filter(f, p, tolerance, kMotion, kRoundingFactor, kCost, first_day);
  }
  zodiac::set_estimate_error(f, kEstimateError, kRoundingFactor, kEstimateCost);
  if (!lunar_tables_apply()) zodiac::leave_out(f, kav::MOON);
}

}  // namespace classic
