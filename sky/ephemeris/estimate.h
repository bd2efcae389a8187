// Quick estimates of the sky longitudes for the day filter of the real-sky
// search: the classic theory's estimates (ephemeris::estimated_longitude) at
// the TT of the instant tested, with bounds on how far they can be from what
// the installed Swiss Ephemeris files give at that TT.
//
// The bounds (generate/tables/sky_estimate.inc) were measured by
// generate/sky/measure_sky_estimate every day at 0h TT from -5000 to 2999,
// geocentric, apparent and geometric, the larger of the two, per century.
// They cover the theory's own difference from DE431 (under 2 degrees: the
// estimates leave out the planets' periodic terms and most of the Moon's
// series) and the light time and aberration of apparent positions; the
// estimate is taken at the same TT as the sky position, so Delta T does not
// enter. A topocentric search adds the largest parallax. The test
// SkyEstimate measures again, hourly, on sample spans at several epochs.
#pragma once

#include <cstdint>

#include "common/bodies.h"
#include "sky/ephemeris/ephemeris.h"

namespace sky {

// kEstimateFirstYear, kEstimateCenturies, kEstimateError[century][slot]
// (degrees), kEstimateSeries (the lunar series the Moon's column holds for).
#include "generate/tables/sky_estimate.inc"

// Factor and allowance on the measured errors for the instants between the
// measured ones: the errors change smoothly, by a few thousandths of a degree
// within a day; both are far above what the hourly test finds.
inline constexpr double kEstimateFactor = 1.05;
inline constexpr double kEstimateAllowanceDeg = 0.02;

// Do the bounds hold for a search over first_tt .. last_tt (JD, TT) with
// the ephemeris `info`? Not when the span is not inside the measured
// centuries, nor with another ephemeris than the installed files (whose
// DE431 was measured).
bool estimates_apply(const EphemerisInfo& info, double first_tt, double last_tt);

// Does the Moon's column hold for the lunar series loaded (the one it was
// measured with)?
bool moon_estimate_applies();

// The bounds at the instants of one century, for a search whose span
// estimates_apply: error_deg by slot, degrees, factor and allowance included
// (topocentric adds the largest parallax, sky_motion.h; without `moon`,
// -1 for the Moon: no estimate); they hold for from_tt <= TT < to_tt (JD).
struct CenturyErrors {
  double from_tt = 0, to_tt = -1;
  double error_deg[kav::kSlots] = {};
};
// The century of the instant tt (JD, TT) inside the measured ones.
void century_errors(double tt, bool topocentric, bool moon, CenturyErrors& out);

// The TT at which the estimates of an instant are taken, for a run over
// dates in order: Delta T interpolated linearly between the model's values
// at whole multiples of kNodeDays (JD, UT); a fixed Delta T as it is. The
// filter tests a date every few weeks or months, so that asking the library
// for every date would cost more than the estimates. Delta T is smooth:
// within 5 s of the model everywhere (the test SkyEstimate checks it; most
// where the model follows yearly values, 1.1 s), which moves the fastest
// body, the Moon, by 0.001 degrees, inside kEstimateAllowanceDeg.
class EstimateClock {
 public:
  static constexpr double kNodeDays = 4096.0;
  explicit EstimateClock(const DeltaT& model) : model_(model) {}
  // JD, UT -> JD, TT.
  double tt_of_ut(double jd_ut);

 private:
  DeltaT model_;
  double node_ = -1e300;  // the node below the last instant, JD (UT)
  double dt_ = 0, slope_ = 0;  // Delta T there (days) and its change per day
};

}  // namespace sky
