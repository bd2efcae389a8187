#include "generate/sky/sky_motion_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/bodies.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "generate/motion_measure.h"

namespace sky {
namespace {

// Signed change from a to b, degrees, the shorter way round.
double change(double a, double b) {
  double d = b - a;
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

}  // namespace

void measure_motion_bounds(const PositionRequest& request, double first_tt, double last_tt,
                           zodiac::MotionBound (&bound)[kav::kSlots],
                           void (*progress)(double share)) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  const std::size_t overlap = static_cast<std::size_t>(zodiac::kBoundSpanDays[zodiac::kBoundSpans - 1]);
  const std::size_t days = static_cast<std::size_t>(std::floor(last_tt - first_tt)) + 1;
  std::vector<double> lon[kav::kBodies];
  SkyPositions pos;
  // Every window of days [t, t + span] lies whole in the block that starts
  // at or before t by less than kBlock.
  for (std::size_t start = 0; start < days; start += kBlock) {
    const std::size_t n = std::min(days - start, kBlock + overlap);
    for (auto& l : lon) l.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
      sky_positions(request, first_tt + static_cast<double>(start + t), pos);
      for (int b = 0; b < kav::kBodies; ++b) lon[b][t] = pos.lon_deg[b];
    }
    for (int b = 0; b < kav::kBodies; ++b) generate::measure_motion(lon[b].data(), n, bound[kav::kSlotOfBody[b] - 1]);
    if (progress != nullptr) progress(static_cast<double>(start + n) / static_cast<double>(days));
    if (start + n >= days) break;
  }
}

void measure_steps(const PositionRequest& request, double first_tt, double last_tt,
                   double step_days, std::array<double, kav::kBodies>& max_forward,
                   std::array<double, kav::kBodies>& max_backward) {
  SkyPositions before, now;
  sky_positions(request, first_tt, before);
  const long steps = std::lround(std::floor((last_tt - first_tt) / step_days));
  for (long k = 1; k <= steps; ++k) {
    sky_positions(request, first_tt + static_cast<double>(k) * step_days, now);
    for (int b = 0; b < kav::kBodies; ++b) {
      const double d = change(before.lon_deg[b], now.lon_deg[b]);
      max_forward[b] = std::max(max_forward[b], d);
      max_backward[b] = std::max(max_backward[b], -d);
    }
    before = now;
  }
}

void measure_parallax(const PositionRequest& geocentric, const PositionRequest& topocentric,
                      double first_tt, double last_tt, double step_days,
                      std::array<double, kav::kBodies>& max_difference) {
  SkyPositions g, t;
  const long steps = std::lround(std::floor((last_tt - first_tt) / step_days));
  for (long k = 0; k <= steps; ++k) {
    const double tt = first_tt + static_cast<double>(k) * step_days;
    sky_positions(geocentric, tt, g);
    sky_positions(topocentric, tt, t);
    for (int b = 0; b < kav::kBodies; ++b)
      max_difference[b] = std::max(max_difference[b], std::fabs(change(g.lon_deg[b], t.lon_deg[b])));
  }
}

void measure_estimate_error(const PositionRequest* requests, int n_requests, double first_tt, double last_tt,
                            double step_days, double (&max_error)[kav::kSlots]) {
  SkyPositions pos;
  const long steps = std::lround(std::floor((last_tt - first_tt) / step_days));
  for (long k = 0; k <= steps; ++k) {
    const double tt = first_tt + static_cast<double>(k) * step_days;
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, tt);
    double est[kav::kSlots];
    for (int s = 0; s < kav::kSlots; ++s) est[s] = ephemeris::estimated_longitude(g, s + 1) * kav::kRadToDeg;
    for (int r = 0; r < n_requests; ++r) {
      sky_positions(requests[r], tt, pos);
      for (int b = 0; b < kav::kBodies; ++b) {
        const int s = kav::kSlotOfBody[b] - 1;
        max_error[s] = std::max(max_error[s], std::fabs(change(est[s], pos.lon_deg[b])));
      }
    }
  }
}

}  // namespace sky
