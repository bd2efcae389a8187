// The model of a real-sky search: the variants of a horoscope with their
// conditions, what a run needs prepared once, the record of a listed date,
// and where the dates go.
//
// The conditions are tested in the frame of the horoscope's zodiac: the
// ecliptic of J2000 for the constellation scale and for J2000 degrees, the
// mean ecliptic and equinox of date for the tropical zodiac and the sidereal
// ones (sky/ephemeris/zodiacs.h). The sky's positions are computed in that
// frame by the library; the classic theory's J2000 positions are turned into
// it by the shift of the ecliptic of date (the body's latitude left out).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/bodies.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/zodiacs.h"
#include "sky/search/condition.h"
#include "zodiac/verdict.h"

namespace sky {

// One variant of the horoscope (a combination of its alternative readings),
// ready for the search: its conditions, and its stretches and best points in
// the zodiac's frame as the day filters and the order of the best points
// take them (radians and degrees as zodiac::prepare_body gives them).
struct SearchVariant {
  zodiac::Prepared p;
  Conditions conditions;
  std::string label;  // "jupiter=Taurus;mars=Leo"; empty for a horoscope without alternatives
};

// What a run needs, prepared once.
struct Context {
  std::vector<SearchVariant> variants;  // one at least
  Zodiac zodiac;                        // the frame of the tests
  double tolerance_rad = 0;
  bool sky = false, classic = false;    // the theories computed
  bool any_time = false;
  PositionRequest request;              // sky only: J2000 positions
  PositionRequest frame_request;        // sky only: positions in the zodiac's frame
  bool topocentric = false;             // sky positions for a place
  DeltaT delta_t;
  int hour = 12, minute = 0;            // local mean time
  double lon_deg = 0;                   // east longitude
  double first_jd0 = 0, last_jd0 = 0;   // 0h of the first and last civil dates
  bool sky_estimates = false;           // the sky filter tries the classic estimates first (sky/ephemeris/estimate.h)
};

// Fills the frame-dependent fields of c (frame_request) once the zodiac and
// the J2000 request are set.
void set_frame(Context& c);

// The most windows of one day that the search over whole days reports (a
// body enters and leaves a stretch at most a few times a day).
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
  int window_first_min = -1, window_last_min = -1;  // the first window, local minutes of the day (any time)
  int windows = 0;                                  // any time: every window of the day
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

}  // namespace sky
