// The geocentric ecliptic longitudes of a day, as every program forms them:
// the Sun and the planets from the heliocentric x and y of planet_position
// (the Earth is PlanetIndex 3, the Earth-Moon barycentre, computed once a
// day and its status not examined), the Moon from moon_longitude. Mean
// ecliptic and equinox of J2000; the day number is the time (no ΔT).
#pragma once

#include <array>
#include <cstdint>

#include "common/constants.h"
#include "ephemeris/planets.h"

namespace ephemeris {

// Bodies: the SlotIndex values 1 Mercury, 2 Venus, 3 Sun, 4 Mars,
// 5 Jupiter, 6 Saturn, 7 Moon; and 8 Uranus (the table program's column).
inline constexpr std::int32_t kUranus = 8;

// The lunar series' time: Julian centuries from J2000 of a day number, as the
// programs form it (the day number used unchanged as the time).
inline double lunar_centuries(double day) { return (day - kav::kJ2000) * kav::kCenturiesPerDay; }

// A longitude in the two units the programs keep: rad in [0, 2 pi) and deg.
// For the Sun and the planets deg is rad x kRadToDeg; for the Moon rad is
// deg x kDegToRad, deg in [0, 360] as moon_longitude gives it.
struct Longitude {
  double rad;
  double deg;
};

// One day's positions, computed as they are asked for, each at most once
// (the day filter and the day's examination ask for the same bodies).
struct GeocentricDay {
  double day = 0;                 // Julian day, any value
  bool earth_known = false;       // earth holds the day's Earth
  std::array<double, 6> earth{};  // heliocentric x, y, z (AU) and rates
  std::array<bool, 9> known{};    // by body: lon[body] holds its longitude
  std::array<Longitude, 9> lon{};
  bool earth_estimated = false;   // earth_estimate holds the day's estimate
  PlanetEstimate earth_estimate{};
};

// Starts a day: nothing is computed until a body is asked for.
void begin_day(GeocentricDay& g, double day);

// The geocentric longitude of a body (above) on g's day; the first call that
// needs the Earth computes it for the day. The Moon needs the lunar series
// loaded. Stops with " Wrong planet index" for any other body and with
// " Error in Kepler equation" when a planet's equation is not solved.
Longitude geocentric_longitude(GeocentricDay& g, std::int32_t body);

// A quick estimate of the geocentric longitude of a body (above) on g's day,
// radians, [0, 2 pi): from planet_estimate for the body and the Earth, or
// moon_estimate_longitude; NaN for any other number. How far it can be from
// geocentric_longitude is measured over the searches' span (classic/filter.h).
double estimated_longitude(GeocentricDay& g, std::int32_t body);

}  // namespace ephemeris
