// The positions a search works with: the sky's in the zodiac's frame at an
// instant, and the positions of one civil date by each theory computed.
#pragma once

#include <array>

#include "common/bodies.h"
#include "sky/search/condition.h"
#include "sky/search/model.h"

namespace sky {

// Sky longitudes in the zodiac's frame, degrees [0, 360): the seven at
// jd_tt (JD, TT), or one body (kav::Body) with the frame's offset at jd_tt
// (frame_offset_deg).
void sky_frame_positions(const Context& c, double jd_tt, SkyPositions& out);
double sky_frame_longitude(const Context& c, double jd_tt, int body, double offset_deg);

// The sky's seven longitudes in the zodiac's frame at an instant (JD, UT),
// as the conditions read them (degrees, and radians turned from them).
Instant sky_instant(const Context& c, double jd_ut);
// An instant of the seven longitudes given in degrees of the zodiac's frame.
Instant instant_of_deg(const std::array<double, kav::kBodies>& deg);

// The positions of one civil date (0h UT jd0): sky at the local time (when
// c.sky), classic at the date's day number (when c.classic); degrees, in
// J2000 and in the zodiac's frame.
struct DatePositions {
  double jd_ut = 0, jd_tt = 0, delta_t_s = 0, classic_day = 0;
  std::array<double, kav::kBodies> sky_deg{}, classic_deg{};              // J2000
  std::array<double, kav::kBodies> sky_frame_deg{}, classic_frame_deg{};  // the zodiac's frame
};
void date_positions(const Context& c, double jd0, DatePositions& out);

}  // namespace sky
