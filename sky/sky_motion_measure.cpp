#include "sky/sky_motion_measure.h"

#include <algorithm>
#include <cmath>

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

void measure_daily_change(const PositionRequest& request, double first_tt, double last_tt,
                          std::array<double, kBodies>& max_change) {
  SkyPositions before, now;
  sky_positions(request, first_tt, before);
  for (double t = first_tt + 1.0; t <= last_tt; t += 1.0) {
    sky_positions(request, t, now);
    for (int b = 0; b < kBodies; ++b)
      max_change[b] = std::max(max_change[b], std::fabs(change(before.lon_deg[b], now.lon_deg[b])));
    before = now;
  }
}

void measure_within_day(const PositionRequest& request, double first_tt, double last_tt,
                        int steps_per_day, std::array<double, kBodies>& max_change) {
  SkyPositions start, now;
  for (double day = first_tt; day <= last_tt; day += 1.0) {
    sky_positions(request, day, start);
    std::array<double, kBodies> lo{}, hi{}, prev = start.lon_deg, run{};
    for (int k = 1; k <= steps_per_day; ++k) {
      sky_positions(request, day + static_cast<double>(k) / steps_per_day, now);
      for (int b = 0; b < kBodies; ++b) {
        run[b] += change(prev[b], now.lon_deg[b]);  // unwrapped from the day's start
        prev[b] = now.lon_deg[b];
        lo[b] = std::min(lo[b], run[b]);
        hi[b] = std::max(hi[b], run[b]);
      }
    }
    for (int b = 0; b < kBodies; ++b) max_change[b] = std::max(max_change[b], hi[b] - lo[b]);
  }
}

}  // namespace sky
