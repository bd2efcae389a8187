// The first kind of condition: a body inside its stretch of the zodiac.
#pragma once

#include "sky/search/condition.h"
#include "zodiac/verdict.h"

namespace sky {

// Body b (kav::Body) inside the arc lower_rad .. upper_rad of the zodiac's
// frame; the angle is the body's longitude.
class BodyInStretch final : public Condition {
 public:
  BodyInStretch(int body, double lower_rad, double upper_rad) : Condition(lower_rad, upper_rad), body_(body) {}
  Needs needs() const override { return body_need(body_); }
  double angle_rad(const Instant& at) const override { return at.rad[body_]; }
  double angle_deg(const Instant& at) const override { return at.deg[body_]; }
  // The body's motion bounds (sky/ephemeris/motion.h), margin included.
  double rate_rad_per_minute(bool forward) const override;
  int body() const override { return body_; }

 private:
  int body_;
};

// The conditions of a variant's stretches (prepare_body's radians in the
// zodiac's frame), in body order: one for each body whose stretch is not the
// whole circle.
Conditions stretch_conditions(const zodiac::Prepared& p);

}  // namespace sky
