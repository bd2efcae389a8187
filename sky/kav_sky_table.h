// kav_sky --positions FROM --to-date TO [--step DAYS]: the seven bodies'
// positions on the dates of a span, at the chosen time and place, as CSV:
// kav_scan's table for the real sky (and the classic theory beside it).
#pragma once

#include "sky/kav_sky_options.h"

namespace kavsky {

// Writes the table to --csv FILE (under a temporary name, renamed at the
// end) or to standard output. Columns: date, jd_ut, delta_t_s; the sky's
// longitudes in the table's zodiac (the horoscope's, or --zodiac NAME;
// `sun_<zodiac>` ..., in its units) when one is given, and in J2000 degrees
// (`sun_j2000` ...); the classic theory's the same way (`classic_sun_...`),
// empty on dates outside its years or when it is not computed. Stops
// (io::Stop) on a fault of the horoscope, the ephemeris or the output.
void run_positions_table(const Settings& s);

}  // namespace kavsky
