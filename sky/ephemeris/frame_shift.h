// The frame of kav_sky's tests (the horoscope's zodiac, sky/zodiac_frames.h)
// as the search and the judgement of a date share it.
#pragma once

#include <cmath>

#include "sky/kav_sky_search.h"
#include "sky/zodiac_frames.h"

namespace kavsky {

// The shift of a zodiac of date (sky::shift_to_j2000_deg: J2000 longitude
// minus zodiac longitude of a point of the ecliptic of date) interpolated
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
  explicit FrameShift(const sky::Zodiac& z) : zodiac_(z), of_date_(sky::of_date(z)) {}
  double deg(double jd_tt);
  bool of_date() const { return of_date_; }

 private:
  sky::Zodiac zodiac_;
  bool of_date_;
  double node_ = -1e300, at_node_ = 0, at_next_ = 0;
};

// A classic J2000 longitude (degrees) in the zodiac's frame at the day: the
// same value for the fixed frames.
inline double classic_frame_deg(FrameShift& shift, double j2000_deg, double day) {
  if (!shift.of_date()) return j2000_deg;
  double d = std::fmod(j2000_deg - shift.deg(day), 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

// Sky longitudes in the zodiac's frame, degrees [0, 360): the seven, or one
// body (kav::Body) with the frame's offset at jd_tt (sky::frame_offset_deg).
void sky_frame_positions(const Context& c, double jd_tt, sky::SkyPositions& out);
double sky_frame_longitude(const Context& c, double jd_tt, int body, double offset_deg);

}  // namespace kavsky
