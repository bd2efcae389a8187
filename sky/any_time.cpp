// Every minute of the day in turn: slow, plainly right.
#include "sky/any_time.h"

#include <cmath>

#include "common/constants.h"
#include "sky/sky_motion.h"
#include "zodiac/check.h"

namespace sky {

Window fitting_window(const zodiac::Prepared& p, double tolerance_rad, const PositionRequest& request,
                      const DeltaT& delta_t, double day_start_ut, double day_end_ut) {
  Window w;
  const int minutes = static_cast<int>(std::lround((day_end_ut - day_start_ut) * 1440.0));
  SkyPositions pos;
  for (int k = 0; k <= minutes; ++k) {
    const double ut = day_start_ut + k / 1440.0;
    sky_positions(request, tt_of_ut(delta_t, ut), pos);
    bool all = true;
    for (int b = 0; b < kBodies && all; ++b) {
      const int s = kSlotOfBody[b] - 1;
      double lon = pos.lon_deg[b] * kav::kDegToRad, lower = p.lower_rad[s], upper = p.upper_rad[s];
      all = zodiac::arc_contains(lon, lower, upper, tolerance_rad) == 1;
    }
    if (!all) continue;
    if (!w.found) w.first_ut = ut;
    w.found = true;
    w.last_ut = ut;
  }
  return w;
}

}  // namespace sky
