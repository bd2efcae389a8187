#include "sky/search/positions.h"

#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "sky/ephemeris/frame_shift.h"

namespace sky {

void set_frame(Context& c) { c.frame_request = zodiac_request(c.zodiac, c.request); }

void sky_frame_positions(const Context& c, double jd_tt, SkyPositions& out) {
  zodiac_positions(c.zodiac, c.frame_request, jd_tt, out);
}

double sky_frame_longitude(const Context& c, double jd_tt, int body, double offset_deg) {
  return zodiac_longitude(c.frame_request, jd_tt, body, offset_deg);
}

Instant instant_of_deg(const std::array<double, kav::kBodies>& deg) {
  Instant at;
  at.deg = deg;
  for (int b = 0; b < kav::kBodies; ++b) at.rad[b] = deg[b] * kav::kDegToRad;
  return at;
}

Instant sky_instant(const Context& c, double jd_ut) {
  SkyPositions pos;
  sky_frame_positions(c, tt_of_ut(c.delta_t, jd_ut), pos);
  return instant_of_deg(pos.lon_deg);
}

void date_positions(const Context& c, double jd0, DatePositions& out) {
  out = DatePositions{};
  FrameShift shift(c.zodiac);
  if (c.sky) {
    out.jd_ut = ut_of_local_time(jd0, c.hour, c.minute, c.lon_deg);
    out.delta_t_s = delta_t_seconds(c.delta_t, out.jd_ut);
    out.jd_tt = tt_of_ut(c.delta_t, out.jd_ut);
    SkyPositions pos;
    sky_positions(c.request, out.jd_tt, pos);
    out.sky_deg = pos.lon_deg;
    sky_frame_positions(c, out.jd_tt, pos);
    out.sky_frame_deg = pos.lon_deg;
  }
  if (c.classic) {
    out.classic_day = jd0 + 0.5;
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, out.classic_day);
    for (int b = 0; b < kav::kBodies; ++b) {
      out.classic_deg[b] = ephemeris::geocentric_longitude(g, kav::kSlotOfBody[b]).deg;
      out.classic_frame_deg[b] = classic_frame_deg(shift, out.classic_deg[b], out.classic_day);
    }
  }
}

}  // namespace sky
