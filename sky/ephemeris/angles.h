// Angles on a circle: the forward arc, the normalised angle and the rule of
// the needed tolerance, each written once for every room of the sky layer.
// `turn` is the circle's measure: 360 for degrees, kav::kTwoPi for radians.
// Each keeps the arithmetic its callers have always done, so that results
// stay the same to the bit.
#pragma once

#include <algorithm>
#include <cmath>

namespace sky {

// The arc from `from` forward to `to`: [0, turn], turn only when the
// difference is a hair below a whole turn (the sum rounds up).
inline double forward_arc(double from, double to, double turn) {
  const double d = std::fmod(to - from, turn);
  return d < 0 ? d + turn : d;
}

// An angle in [0, turn): a hair below 0 that rounds up to a whole turn is 0.
inline double normalised(double a, double turn) {
  double d = std::fmod(a, turn);
  if (d < 0) d += turn;
  return d >= turn ? 0.0 : d;
}

// The signed arc from `from` to `to`, the shorter way: [-turn/2, turn/2]
// (the nearest whole turns taken off, exactly).
inline double signed_arc(double from, double to, double turn) { return std::remainder(to - from, turn); }

// An angle in (-turn/2, turn/2].
inline double half_turn(double a, double turn) {
  double d = std::fmod(a, turn);
  if (d > turn / 2) d -= turn;
  if (d <= -turn / 2) d += turn;
  return d;
}

// The needed tolerance of an angle against an arc: the least widening of
// the arc at both ends that lets `a` in. Positive: how far outside; inside,
// minus the distance from the nearer end. The arc runs forward from lower to
// upper; lower == upper is a point. In the units of `turn`.
inline double needed_widening(double lower, double upper, double a, double turn) {
  const double len = forward_arc(lower, upper, turn);
  const double d = forward_arc(lower, a, turn);
  return d <= len ? -std::min(d, len - d) : std::min(d - len, turn - d);
}

}  // namespace sky
