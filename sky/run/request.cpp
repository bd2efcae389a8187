#include "sky/run/request.h"

#include "common/constants.h"

namespace sky {

RequestFault request_fault(const Request& r) {
  if (r.from_year > r.to_year) return RequestFault::YearsReversed;
  if (r.any_time && r.theory == Theory::Classic) return RequestFault::AnyTimeWithoutSky;
  return RequestFault::None;
}

void set_tolerance(Request& r, double deg) {
  r.tolerance_deg = deg;
  r.tolerance_rad = deg == 5.0 ? kav::dopusk : deg * kav::kDegToRad;
}

}  // namespace sky
