/*
 * Computes one day's geocentric ecliptic longitudes and caches them in a GeocentricDay.
 * geocentric_longitude computes each body at most once: the Moon from moon_longitude, the others
 * from the Earth's heliocentric x and y (PlanetIndex 3, fetched once a day by earth_of). The Sun
 * is the Earth's direction turned by pi, and a planet is its x, y minus the Earth's.
 * estimated_longitude follows the same path through planet_estimate, caching only the Earth.
 * begin_day must run before a new day so that no flag from the last day survives.
 */
#include "ephemeris/geocentric.h"

#include <cmath>

#include "common/constants.h"
#include "ephemeris/Lune.h"
#include "ephemeris/planets.h"
#include "io/stop.h"

namespace ephemeris {
namespace {

// PlanetIndex of each body (index: body - 1); the Sun is the Earth reversed.
constexpr std::int32_t kPlanetIndex[8] = {1, 2, 3, 4, 5, 6, 0, 7};
// Body numbers, not PlanetIndex values: kPlanetIndex maps body 3 to the Earth.
constexpr std::int32_t kSun = 3;
constexpr std::int32_t kMoon = 7;

// Brought into [0, 2 pi) by one turn added when negative.
double into_turn(double lambda) {
  // One turn is enough: atan2 gives [-pi, pi], so even atan2 - pi stays at or above -2pi.
  if (lambda < 0) lambda += kav::kTwoPi;
  return lambda;
}

const std::array<double, 6>& earth_of(GeocentricDay& g) {
  if (!g.earth_known) {
    double lon, lat, r;
    std::int32_t status;
    planet_position(g.day, 3, lon, lat, r, g.earth, status);
    g.earth_known = true;
  }
  return g.earth;
}

// The body's longitude on g's day, computed (body 1..8).
Longitude compute(GeocentricDay& g, std::int32_t body) {
  if (body == kMoon) {
    double deg, lat, dist;
    moon_longitude(lunar_centuries(g.day), deg, lat, dist);
    return {deg * kav::kDegToRad, deg};
  }
  const std::array<double, 6>& earth = earth_of(g);
  double lambda;
  if (body == kSun) {
    // The Earth's heliocentric direction reversed.
    lambda = into_turn(std::atan2(earth[1], earth[0]) - kav::kPi);
  } else {
    double lon, lat, r;
    std::array<double, 6> planet;
    std::int32_t status;
    planet_position(g.day, kPlanetIndex[body - 1], lon, lat, r, planet, status);
    if (status == 1) io::failure_stop(" Wrong planet index");
    if (status == 2) io::failure_stop(" Error in Kepler equation");
    lambda = into_turn(std::atan2(planet[1] - earth[1], planet[0] - earth[0]));
  }
  return {lambda, lambda * kav::kRadToDeg};
}

// Brought into [0, 2 pi) from any turn, to about 1e-12 (for an estimate).
double reduced(double lambda) {
  // Any turn: -0.1 gives floor = -1, so -0.1 + 2pi.
  lambda -= std::floor(lambda / kav::kTwoPi) * kav::kTwoPi;
  if (lambda < 0) lambda += kav::kTwoPi;
  if (lambda >= kav::kTwoPi) lambda -= kav::kTwoPi;
  return lambda;
}

}  // namespace

void begin_day(GeocentricDay& g, double day) {
  g.day = day;
  g.earth_known = false;
  g.earth_estimated = false;
  g.known.fill(false);
}

Longitude geocentric_longitude(GeocentricDay& g, std::int32_t body) {
  // Checked before indexing; slot 0 of known and lon is unused.
  if (body < 1 || body > 8) io::failure_stop(" Wrong planet index");
  if (!g.known[body]) {
    g.lon[body] = compute(g, body);
    g.known[body] = true;
  }
  return g.lon[body];
}

double estimated_longitude(GeocentricDay& g, std::int32_t body) {
  if (body < 1 || body > 8) return std::nan("");
  if (body == kMoon) return reduced(moon_estimate_longitude(lunar_centuries(g.day)));
  if (!g.earth_estimated) {
    planet_estimate(g.day, 3, g.earth_estimate);
    g.earth_estimated = true;
  }
  const PlanetEstimate& earth = g.earth_estimate;
  // earth.lon may be any turn, hence reduced rather than into_turn.
  if (body == kSun) return reduced(earth.lon + kav::kPi);
  PlanetEstimate p;
  planet_estimate(g.day, kPlanetIndex[body - 1], p);
  return into_turn(std::atan2(p.y - earth.y, p.x - earth.x));
}

}  // namespace ephemeris
