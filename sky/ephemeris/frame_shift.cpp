#include "sky/ephemeris/frame_shift.h"

#include <cmath>

namespace sky {

double FrameShift::deg(double jd_tt) {
  if (!of_date_) return 0.0;
  const double node = std::floor(jd_tt / kNodeDays) * kNodeDays;
  if (node != node_) {
    // The next node's value is this one's when the dates move on by one
    // (the same computation, so the same bits).
    at_node_ = node == node_ + kNodeDays ? at_next_ : shift_to_j2000_deg(zodiac_, node);
    at_next_ = shift_to_j2000_deg(zodiac_, node + kNodeDays);
    node_ = node;
  }
  return at_node_ + signed_arc(at_node_, at_next_, 360.0) * ((jd_tt - node) / kNodeDays);
}

}  // namespace sky
