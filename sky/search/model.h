// kav_sky's search: the dates of a span on which a horoscope fits the sky,
// the classic theory, or both, for each of its variants (the combinations of
// its alternative readings); and the positions of one date.
//
// The stretches are tested in the frame of the horoscope's zodiac: the
// ecliptic of J2000 for the constellation scale and for J2000 degrees, the
// mean ecliptic and equinox of date for the tropical zodiac and the sidereal
// ones (sky/zodiac_frames.h). The sky's positions are computed in that frame
// by the library; the classic theory's J2000 positions are turned into it by
// the shift of the ecliptic of date (the body's latitude left out).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bodies.h"
#include "sky/sky_ephemeris.h"
#include "sky/zodiac_frames.h"
#include "zodiac/verdict.h"

namespace kavsky {

// One variant of the horoscope, ready for the day tests: stretches and best
// points in the frame of the zodiac (radians and degrees as
// zodiac::prepare_body gives them).
struct Variant {
  zodiac::Prepared p;
  std::string label;  // "jupiter=Taurus;mars=Leo"; empty for a horoscope without alternatives
};

// What a run needs, prepared once.
struct Context {
  std::vector<Variant> variants;      // one at least
  sky::Zodiac zodiac;                 // the frame of the tests
  double tolerance_rad = 0;
  bool sky = false, classic = false;  // the theories computed
  bool any_time = false;
  sky::PositionRequest request;       // sky only: J2000 positions
  sky::PositionRequest frame_request; // sky only: positions in the zodiac's frame
  bool topocentric = false;           // sky positions for a place (--lat)
  sky::DeltaT delta_t;
  int hour = 12, minute = 0;          // local mean time
  double lon_deg = 0;                 // east longitude
  double first_jd0 = 0, last_jd0 = 0; // 0h of the first and last civil dates
  bool sky_estimates = false;         // the sky filter tries the classic estimates first (sky/sky_estimate.h)
};

// Fills the frame-dependent fields of c (frame_request) once the zodiac and
// the J2000 request are set.
void set_frame(Context& c);

// Order verdicts as the CSV writes them, by irdX (-1, 0, 1, 11).
const char* order_text(std::int32_t irdX);

// The most windows of one day that --any-time reports (a body enters and
// leaves a stretch at most a few times a day).
inline constexpr int kMaxWindows = 8;

// One listed date of one variant. Longitudes and margins are of the sky when
// it is computed, else of the classic theory; in the zodiac's frame; body
// order.
struct DateRecord {
  std::int32_t year = 0, month = 0, day = 0;
  int variant = 0;             // index into Context::variants
  double jd_ut = 0;            // the instant of the positions (classic only: the day number)
  bool has_delta_t = false;
  double delta_t_s = 0;
  std::array<double, kav::kBodies> lon_deg{};
  std::array<double, kav::kBodies> margin_deg{};  // NaN for a whole-circle stretch
  double avg_distance = 0;     // NaN without best points
  std::int32_t irdX = -1;
  int window_first_min = -1, window_last_min = -1;  // the first window, local minutes of the day (--any-time)
  int windows = 0;                                  // --any-time: every window of the day
  std::array<std::array<int, 2>, kMaxWindows> window_min{};
  double needed_deg = 0;       // needed tolerance at best_jd_ut (degrees; NaN: no body given)
  double best_jd_ut = 0;       // the instant of least needed tolerance: jd_ut, or inside the windows
  int sky = -1, classic = -1;  // 1 fits, 0 not, -1 not computed
  int decides_body = -1;       // when one theory only fits: the body farthest out in the other
  double decides_deg = 0;      // by how much, degrees
};

// Where the dates go, in date order (the variants of a date in their order).
struct Sink {
  virtual void date(const DateRecord& r) = 0;
  virtual void progress(double share_done, double dates_done) = 0;  // now and then
  virtual ~Sink() = default;
};

// Every date from c.first_jd0 to c.last_jd0 that fits by a computed theory,
// for every variant. every_day: the straightforward loop; else the day
// filters pass over the dates on which some body is certainly out by every
// theory computed. Both give the same dates and records.
void search(const Context& c, Sink& sink, bool every_day);

// The positions of one civil date (0h UT jd0): sky at the local time (when
// c.sky), classic at the date's day number (when c.classic); degrees, in
// J2000 and in the zodiac's frame.
struct DatePositions {
  double jd_ut = 0, jd_tt = 0, delta_t_s = 0, classic_day = 0;
  std::array<double, kav::kBodies> sky_deg{}, classic_deg{};              // J2000
  std::array<double, kav::kBodies> sky_frame_deg{}, classic_frame_deg{};  // the zodiac's frame
};
void date_positions(const Context& c, double jd0, DatePositions& out);

// Margin (degrees) of a longitude (degrees, the zodiac's frame) against the
// variant's widened stretch of `slot`: positive inside by that much,
// negative outside; NaN for the whole circle.
double margin_deg(const Context& c, int variant, int slot, double lon_deg);

// The needed tolerance of a variant at positions (degrees, the zodiac's
// frame, body order): the least widening of its stretches at which every
// body given lies inside; negative when every one is inside with room to
// spare; NaN when no body is given.
double needed_deg(const Context& c, int variant, const std::array<double, kav::kBodies>& frame_deg);

}  // namespace kavsky
