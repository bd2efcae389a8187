// Module Lune: the lunar series file SERIES85 (loading, truncation by a
// precision level) and the Moon's geocentric position from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "ephemeris/series85_layout.h"

namespace ephemeris {

using series85::kMainCapacity;
using series85::kPertCapacity;

// The truncated series, filled by read_lunar_series. Coordinates
// c = 0 longitude, 1 latitude, 2 distance; powers p = 0, 1, 2.
struct LunarSeries {
  std::int32_t main_count[3];
  std::int32_t pert_count[3][3];
  // Main problem term j of coordinate c: amplitude and phase polynomial
  // phi0 (rad) .. phi4 (rad per Julian century^k).
  double main_amp[3][kMainCapacity];
  double main_phase[3][kMainCapacity][5];
  // Perturbation terms of coordinate c, power 0 first, then 1, then 2.
  double pert_amp[3][kPertCapacity];
  double pert_phase[3][kPertCapacity][2];  // phi0 (rad), phi1 (rad per century)
};
extern LunarSeries lunar_series;

// Opens the lunar series file `path` (any path; the classic programs give
// "SERIES85", the file of the working folder) on unit 4 for
// read_lunar_series. It must exist: a missing file ends with the run-time
// error report F1001 naming `path`, and nothing is created. Writes nothing.
void open_lunar_series(std::string_view path);

// Reads the file that open_lunar_series opened at a precision level into
// lunar_series and closes the unit. level: 1, 2 or 3 (thresholds times 1, 50,
// 100; any other level is a program fault, std::invalid_argument, raised
// before anything is read). Each block is cut after its first term below the
// threshold, which is kept. The store is emptied first, so that a load that
// fails half way never leaves a count that covers terms it did not store.
// Failures end with the run-time error report naming the file: a file that
// ends early or holds an unreadable field (line named), a negative record
// count or a record number out of sequence (line named), more kept terms than
// the capacity (block and line named; the header count itself may be larger).
// Writes nothing to the console.
void read_lunar_series(const std::int32_t& level);

// T: Julian centuries from J2000 (TT = the day number used unchanged).
// lon: geocentric ecliptic longitude, degrees, [0, 360) (an angle within
// 3e-14 degrees below 0 rounds up to 360 itself); lat: degrees, [-90, 90];
// dist: km, the raw sum of the distance series. Mean ecliptic and equinox of
// J2000. Only reads lunar_series (read_lunar_series must have run); no status.
void moon_longitude(const double& T, double& lon, double& lat, double& dist);

// A fingerprint of the series as loaded (the counts and every kept term's
// amplitude and phases, bit for bit): tables measured with one series hold
// for another only when their fingerprints agree.
std::uint64_t lunar_series_fingerprint();

// A quick estimate of the Moon's longitude for the day filter, which knows
// how far it can be from moon_longitude (measured over the searches' span):
// the mean longitude W1 and the first kMoonEstimateTerms terms of the main
// problem's longitude series (the file gives the largest first: down to
// 109 arc seconds), on the ecliptic of date. Radians, any turn; T as above.
inline constexpr int kMoonEstimateTerms = 13;
double moon_estimate_longitude(double T);

}  // namespace ephemeris
