/*
 * Walks every whole day once, storing each slot's exact longitude in degrees and raising its worst
 * estimate error along the way. The motion bounds are measured afterwards from the stored series,
 * one slot at a time.
 */
#include "generate/classic_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "generate/motion_measure.h"

namespace generate {

void measure_classic_motion(double first_day, double last_day, zodiac::MotionBound (&bound)[kav::kSlots],
                            double (&estimate_error)[kav::kSlots]) {
  const std::size_t n = static_cast<std::size_t>(last_day - first_day) + 1;
  std::vector<double> lon[kav::kSlots];
  for (auto& l : lon) l.resize(n);
  for (std::size_t t = 0; t < n; ++t) {
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, first_day + static_cast<double>(t));
    for (int slot = 1; slot <= kav::kSlots; ++slot) {
      const ephemeris::Longitude exact = ephemeris::geocentric_longitude(g, slot);
      lon[slot - 1][t] = exact.deg;
      const double est = ephemeris::estimated_longitude(g, slot);
      double& worst = estimate_error[slot - 1];
      // A NaN estimate sets -1. Otherwise the radian difference is reduced modulo 2 pi before the
      // max, so 359.9 against 0.1 degrees counts as 0.2.
      if (std::isnan(est))
        worst = -1;
      else
        worst = std::max(worst, std::fabs(std::remainder(est - exact.rad, kav::kTwoPi)) * kav::kRadToDeg);
    }
  }
  for (int s = 0; s < kav::kSlots; ++s) measure_motion(lon[s].data(), n, bound[s]);
}

}  // namespace generate
