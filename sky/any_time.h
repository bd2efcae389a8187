// The window of one local day in which a horoscope fits the sky.
#pragma once

#include "sky/sky_ephemeris.h"
#include "zodiac/verdict.h"

namespace sky {

struct Window {
  bool found = false;
  double first_ut = 0, last_ut = 0;  // JD UT of the first and last minute at which all seven fit
};

// The minutes day_start_ut + k / 1440 (JD UT, k = 0, 1, ... up to day_end_ut)
// at which every body of p lies in its stretch widened by tolerance_rad
// (radians), positions as request asks, TT = UT + delta_t.
Window fitting_window(const zodiac::Prepared& p, double tolerance_rad, const PositionRequest& request,
                      const DeltaT& delta_t, double day_start_ut, double day_end_ut);

}  // namespace sky
