#include "sky/search/stretch.h"

#include "common/constants.h"
#include "sky/ephemeris/motion.h"

namespace sky {

double BodyInStretch::rate_rad_per_minute(bool forward) const {
  return max_rate_deg_per_minute(body_, forward) * kav::kDegToRad;
}

Conditions stretch_conditions(const zodiac::Prepared& p) {
  Conditions out;
  for (int b = 0; b < kav::kBodies; ++b) {
    const int slot = kav::kSlotOfBody[b] - 1;
    if (p.lower_rad[slot] == p.upper_rad[slot]) continue;  // not given: the whole circle
    out.push_back(std::make_shared<BodyInStretch>(b, p.lower_rad[slot], p.upper_rad[slot]));
  }
  return out;
}

}  // namespace sky
