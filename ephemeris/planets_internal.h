// Internal to module planets: the pieces of planet_position that its tests
// reach directly. Not for the programs, which call planet_position only.
#pragma once

#include <array>
#include <cstdint>

namespace ephemeris::internal {

// Base frequency of the periodic terms, radians per millennium: the
// single-precision 0.3595362 widened, i.e. 0.35953620076179504, which is not
// the double 0.3595362.
inline constexpr double kMuFactor = static_cast<double>(0.3595362f);

// Kepler's equation in the orbit's mean longitude (equinoctial elements).
// Given:    lambda  mean longitude, radians, any value
//           k, h    e cos(varpi), e sin(varpi); sqrt(k^2 + h^2) < 1
//           beta    1 / (1 + sqrt(1 - e^2))
// Returned: cos_l, sin_l  cosine and sine of the true longitude in the orbit
//           rho           r / a
//           failed        true when the residual is still 1e-12 rad or more
//                         after 10 corrections; cos_l, sin_l, rho untouched
void kepler_solve(double lambda, double k, double h, double beta, double& cos_l, double& sin_l,
                  double& rho, bool& failed);

// Heliocentric state from osculating elements.
// Given:    a         semi-major axis, AU
//           lambda    mean longitude, radians
//           e         eccentricity, 0 <= e < 1
//           varpi     longitude of the perihelion, radians
//           inc       inclination, radians
//           node      longitude of the ascending node, radians
//           inv_mass  mass of the body over the mass of the Sun
// Returned: state     x, y, z (AU), xdot, ydot, zdot (AU/day); mean ecliptic
//                     and equinox of J2000; not written when failed
//           failed    Kepler's equation not solved
void orbit_state(double a, double lambda, double e, double varpi, double inc, double node,
                 double inv_mass, std::array<double, 6>& state, bool& failed);

// planet_position with the base frequency factor as an argument, so that the
// arithmetic can also be run with other values of it (the tests use the
// double 0.3595362 of other implementations). Arguments otherwise as
// planet_position, which is this with kMuFactor.
void planet_position_mu(const double& jd, const std::int32_t& planet, double mu_factor,
                        double& lon, double& lat, double& r, std::array<double, 6>& state,
                        std::int32_t& status);

}  // namespace ephemeris::internal
