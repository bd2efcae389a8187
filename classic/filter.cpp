#include "classic/filter.h"

#include "ephemeris/Lune.h"

namespace classic {

bool lunar_tables_apply() { return ephemeris::lunar_series_fingerprint() == kSeries; }

void start(zodiac::DayFilter& f, const zodiac::Prepared& p, double tolerance, double first_day) {
  zodiac::start_filter(f, p, tolerance, kMotion, kRoundingFactor, kCost, first_day);
  zodiac::set_estimate_error(f, kEstimateError, kRoundingFactor, kEstimateCost);
  if (!lunar_tables_apply()) zodiac::leave_out(f, kav::MOON);
}

}  // namespace classic
