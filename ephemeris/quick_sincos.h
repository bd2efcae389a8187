// The estimates' sine and cosine (the day filter's quick positions).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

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
  // The nearest whole q to x / (pi/2), by adding and taking away 1.5 * 2^52:
  // the sum keeps no fraction, and its last bits are q's in two's complement
  // (for |q| < 2^51; no conversion to an integer that could overflow).
  constexpr double kRound = 0x1.8p52;
  const double shifted = x * (2 / kav::kPi) + kRound;
  const double q = shifted - kRound;
  const double r = (x - q * kHalfPiHi) - q * kHalfPiLo;  // |r| <= pi/4 and a little
  const double r2 = r * r;
  const double sr =
      r * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 +
            r2 * (-1.0 / 39916800 + r2 * (1.0 / 6227020800)))))));
  const double cr =
      1 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 +
            r2 * (1.0 / 479001600 + r2 * (-1.0 / 87178291200)))))));
  switch (std::bit_cast<std::uint64_t>(shifted) & 3) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
  }
}

}  // namespace ephemeris::internal
