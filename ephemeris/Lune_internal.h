// Internal to module Lune: the steps of moon_longitude that its tests check
// one by one. Not for the programs, which call moon_longitude only.
#pragma once

namespace ephemeris::internal {

// T: Julian centuries from J2000. The three series sums: V, U in arc
// seconds on the mean ecliptic of date (V = fmod(W1(T), 1296000) + series,
// so negative for most T < 0), R in km.
void lunar_series_sum(const double& T, double& V, double& U, double& R);
// T as above. u: the Moon's unit direction vector, axes of the mean ecliptic
// and equinox of J2000; R: km, as lunar_series_sum.
void lunar_direction_j2000(const double& T, double (&u)[3], double& R);

}  // namespace ephemeris::internal
