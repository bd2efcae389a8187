// The estimates' sine and cosine (the day filter's quick positions).
#pragma once

#include <cmath>

#include "common/constants.h"

namespace ephemeris::internal {

// Sine and cosine of any angle (radians) to about 1e-11 for |x| < 1e6: the
// angle less the nearest multiple of pi/2 (split in two parts, so that the
// difference is nearly exact) into the Taylor series to the 13th power. A
// few times cheaper than the library's correctly rounded ones, which the
// estimates do not need: their error is measured with this code.
inline void quick_sincos(double x, double& s, double& c) {
  constexpr double kHalfPiHi = 1.5707963267341256;     // pi/2 to 33 bits: q * hi is exact for q < 2^20
  constexpr double kHalfPiLo = 6.0771005065061922e-11;  // pi/2 - hi
  const double q = std::nearbyint(x * (2 / kav::kPi));
  const double r = (x - q * kHalfPiHi) - q * kHalfPiLo;  // |r| <= pi/4 and a little
  const double r2 = r * r;
  const double sr =
      r * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
            r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800)))))));
  const double cr =
      1 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
            r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200)))))));
  switch (static_cast<int>(q - 4 * std::floor(q * 0.25))) {  // the quadrant, 0..3 for any finite x
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

}  // namespace ephemeris::internal
