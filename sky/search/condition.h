// The seam of the search: each thing a text says of the sky at its date is
// a condition of its own kind. A condition reads one angle of the sky at an
// instant (a body's longitude; later an angle of the houses, the Moon's
// elongation, ...) and holds when that angle lies on its arc widened by the
// tolerance. The judgement of a date, the windows of a day and the
// explanation know conditions only through this type; a new kind says what
// it reads of the sky, how it turns that into its angle, and how fast the
// angle can move.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/bodies.h"

namespace sky {

// What conditions read of the sky at one instant, in the zodiac's frame:
// the bodies' longitudes in radians [0, 2 pi) as the arc tests take them,
// and in degrees. Only what some condition needs is filled.
struct Instant {
  std::array<double, kav::kBodies> rad{}, deg{};
};

// What a condition needs of an Instant: bit b, body b's longitude (kav::Body).
using Needs = std::uint32_t;
inline constexpr Needs body_need(int body) { return Needs{1} << body; }
inline constexpr Needs kAllBodies = (Needs{1} << kav::kBodies) - 1;

class Condition {
 public:
  // The arc, radians, forward from lower_rad to upper_rad, with
  // zodiac::prepare_body's conventions: a point's upper limit is the next
  // double above its lower one; equal limits (the whole circle) make no
  // condition.
  Condition(double lower_rad, double upper_rad) : lower_rad_(lower_rad), upper_rad_(upper_rad) {}
  virtual ~Condition() = default;

  virtual Needs needs() const = 0;
  // The angle tested at the instant: radians [0, 2 pi) as the arc test takes
  // it, and degrees [0, 360) for the margins and the needed tolerance.
  virtual double angle_rad(const Instant& at) const = 0;
  virtual double angle_deg(const Instant& at) const = 0;
  // The fastest the angle can move, radians a minute, forward or back, at
  // any instant (for the windows of a day).
  virtual double rate_rad_per_minute(bool forward) const = 0;
  // The body whose columns (longitude, margin) it fills; -1 none.
  virtual int body() const { return -1; }

  double lower_rad() const { return lower_rad_; }
  double upper_rad() const { return upper_rad_; }

  // Whether the angle (radians) lies on the arc widened by tolerance_rad
  // (zodiac::arc_contains).
  bool holds_at(double angle_rad, double tolerance_rad) const;
  bool holds(const Instant& at, double tolerance_rad) const { return holds_at(angle_rad(at), tolerance_rad); }
  // Degrees inside the widened arc (negative: outside by that much); NaN
  // when the widening makes it the whole circle.
  double margin_deg(double angle_deg, double tolerance_rad) const;
  // The least widening (degrees) at which an angle (degrees) lies on the
  // arc: negative inside, by its distance from the nearer end.
  double needed_deg(double angle_deg) const;

 private:
  double lower_rad_, upper_rad_;
};

// A variant's conditions, shared by the copies of a run; at most
// kMaxConditions (the windows of a day keep them in fixed storage).
inline constexpr int kMaxConditions = 32;
using Conditions = std::vector<std::shared_ptr<const Condition>>;

// The needed tolerance of conditions at an instant: the largest needed_deg;
// NaN when there are none.
double needed_deg(const Conditions& conditions, const Instant& at);

}  // namespace sky
