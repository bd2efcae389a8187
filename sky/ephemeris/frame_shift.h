// The shift between a zodiac of date and the J2000 ecliptic, as the search,
// the judgement of a date and the explanation all take it: the same value
// for the same instant, whatever was asked before.
#pragma once

#include "sky/ephemeris/angles.h"
#include "sky/ephemeris/zodiacs.h"

namespace sky {

// The shift of a zodiac of date (shift_to_j2000_deg: J2000 longitude minus
// zodiac longitude of a point of the ecliptic of date) interpolated
// linearly between the library's values at whole multiples of kNodeDays of
// TT. An instant gets the same value whatever was asked before, so that the
// day filter and the judgement of a date agree to the bit. The shift is the
// precession in longitude, plus a constant or a linear term: its rate changes
// by 2 arc seconds a century per century, so that between nodes 8192 days
// apart it departs from a straight line by 4e-6 degrees at most (the test
// SkyZodiacs checks 1e-5). 0 for the fixed frames.
class FrameShift {
 public:
  static constexpr double kNodeDays = 8192.0;
  explicit FrameShift(const Zodiac& z) : zodiac_(z), of_date_(sky::of_date(z)) {}
  double deg(double jd_tt);  // degrees
  bool of_date() const { return of_date_; }

 private:
  Zodiac zodiac_;
  bool of_date_;
  double node_ = -1e300, at_node_ = 0, at_next_ = 0;
};

// A classic J2000 longitude (degrees) in the zodiac's frame at the day (JD,
// taken as TT): the same value for the fixed frames; [0, 360).
inline double classic_frame_deg(FrameShift& shift, double j2000_deg, double day) {
  if (!shift.of_date()) return j2000_deg;
  return normalised(j2000_deg - shift.deg(day), 360.0);
}

}  // namespace sky
