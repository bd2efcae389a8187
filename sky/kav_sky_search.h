// kav_sky's search: the dates of a span on which a horoscope fits the sky,
// the classic theory, or both; and the positions of one date.
#pragma once

#include <array>
#include <cstdint>

#include "sky/sky_ephemeris.h"
#include "zodiac/verdict.h"

namespace kavsky {

// What a run needs, prepared once.
struct Context {
  zodiac::Prepared p;
  double tolerance_rad = 0;
  bool sky = false, classic = false;  // the theories computed
  bool any_time = false;
  sky::PositionRequest request;       // sky only
  bool topocentric = false;           // sky positions for a place (--lat)
  sky::DeltaT delta_t;
  int hour = 12, minute = 0;          // local mean time
  double lon_deg = 0;                 // east longitude
  double first_jd0 = 0, last_jd0 = 0; // 0h of the first and last civil dates
  // The sky filter tries the classic estimates first (sky/sky_estimate.h).
  bool sky_estimates = false;
};

// Order verdicts as the CSV writes them, by irdX (-1, 0, 1, 11).
const char* order_text(std::int32_t irdX);

// One listed date. Longitudes and margins are of the sky when it is
// computed, else of the classic theory; body order.
struct DateRecord {
  std::int32_t year = 0, month = 0, day = 0;
  double jd_ut = 0;            // the instant of the positions (classic only: the day number)
  bool has_delta_t = false;
  double delta_t_s = 0;
  std::array<double, 7> lon_deg{};
  std::array<double, 7> margin_deg{};  // NaN for a whole-circle stretch
  double avg_distance = 0;     // NaN without best points
  std::int32_t irdX = -1;
  int window_first_min = -1, window_last_min = -1;  // local minutes of the day, --any-time
  int sky = -1, classic = -1;  // 1 fits, 0 not, -1 not computed
  int decides_body = -1;       // when one theory only fits: the body farthest out in the other
  double decides_deg = 0;      // by how much, degrees
};

// Where the dates go, in date order.
struct Sink {
  virtual void date(const DateRecord& r) = 0;
  virtual void progress(double share_done, double dates_done) = 0;  // now and then
  virtual ~Sink() = default;
};

// Every date from c.first_jd0 to c.last_jd0 that fits by a computed theory.
// every_day: the straightforward loop; else the day filter passes over the
// dates on which some body is certainly out by every theory computed. Both
// give the same dates and records.
void search(const Context& c, Sink& sink, bool every_day);

// The positions of one civil date (0h UT jd0): sky at the local time (when
// c.sky), classic at the date's day number (when c.classic).
struct DatePositions {
  double jd_ut = 0, jd_tt = 0, delta_t_s = 0, classic_day = 0;
  std::array<double, 7> sky_deg{}, classic_deg{};
};
void date_positions(const Context& c, double jd0, DatePositions& out);

// Margin (degrees) of a longitude (degrees) against slot's widened stretch:
// positive inside by that much, negative outside; NaN for the whole circle.
double margin_deg(const Context& c, int slot, double lon_deg);

}  // namespace kavsky
