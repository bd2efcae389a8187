// The constellation scale written out plainly from its boundary table: an
// independent reference for the program's conversions and the reports built
// on them.
#pragma once

#include <cmath>

namespace testsupport {

// Start of constellation k (0..11, ARIES first) in degrees: whole degrees
// plus the single-precision offset 1.5555556 widened to double.
inline double boundary(int k) {
  static const int whole[12] = {30, 55, 91, 117, 136, 171, 214, 238, 265, 295, 325, 348};
  return whole[k] + static_cast<double>(1.5555556f);
}

// Scale value of a longitude in degrees, [0, 360) or already counted on past
// 360 below the start of ARIES, by interpolation in the table.
inline double scale_of(double lon) {
  if (lon < boundary(0)) lon += 360;
  for (int k = 0; k < 11; ++k)
    if (lon < boundary(k + 1)) return k + (lon - boundary(k)) / (boundary(k + 1) - boundary(k));
  return 11 + (lon - boundary(11)) / (boundary(0) + 360 - boundary(11));
}

// Longitude in degrees of a scale value (any real; taken modulo 12).
inline double longitude_of(double s) {
  s = std::fmod(std::fmod(s, 12.0) + 12, 12.0);
  const int k = static_cast<int>(s);
  const double next = k == 11 ? boundary(0) + 360 : boundary(k + 1);
  return std::fmod(boundary(k) + (next - boundary(k)) * (s - k), 360.0);
}

}  // namespace testsupport
