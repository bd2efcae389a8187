#include "sky/run/request.h"

#include "common/constants.h"

namespace sky {

void set_tolerance(Request& r, double deg) {
  r.tolerance_deg = deg;
  r.tolerance_rad = deg == 5.0 ? kav::dopusk : deg * kav::kDegToRad;
}

}  // namespace sky
