// kav_sky --positions FROM --to-date TO [--step DAYS]: the seven bodies'
// positions on the dates of a span, at the chosen time and place, as CSV:
// kav_scan's table for the real sky (and the classic theory beside it).
#pragma once

#include <string>
#include <vector>

#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_prepare.h"

namespace kavsky {

// Writes the table to --csv FILE (under a temporary name, renamed at the
// end) or to standard output. Columns: date, jd_ut, delta_t_s; the sky's
// longitudes in the table's zodiac (the horoscope's, or --zodiac NAME;
// `sun_<zodiac>` ..., in its units) when one is given, and in J2000 degrees
// (`sun_j2000` ...); the classic theory's the same way (`classic_sun_...`),
// empty on dates outside its years or when it is not computed. Stops
// (io::Stop) on a fault of the horoscope, the ephemeris or the output.
void run_positions_table(const Settings& s);

// What the positions of a span need: the run prepared for the civil dates
// first_jd0 to last_jd0 (0h UT) in the zodiac of h (null: s.zodiac, or none),
// and the same context without the classic theory for the dates outside its
// years. Stops like prepare_dates, and on a zodiac not known.
// The table's columns: date, jd_ut, delta_t_s; the sky's longitudes in the
// zodiac `name` (when `zodiac`), then in J2000 degrees; the classic
// theory's the same way, prefixed "classic_".
std::vector<std::string> positions_columns(bool zodiac, const std::string& name);

struct PositionsRun {
  Prepared run;
  Context no_classic;
  bool zodiac = false;  // a zodiac is given: its columns are written
};
void start_positions(Settings& s, const Horoscope* h, double first_jd0, double last_jd0, PositionsRun& out);
// The positions of the civil date of 0h UT jd0 (date_positions); returns
// whether the classic theory computed them.
bool positions_of(const PositionsRun& pr, double jd0, DatePositions& p);

}  // namespace kavsky
