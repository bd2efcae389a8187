// kav_sky --explain DATE: why a date fits the horoscope or misses it, body by
// body, for each variant and each theory computed, by the search's own
// routines (the date's positions, the margins, the needed tolerance, the
// windows of --any-time); --chart FILE draws the date's sky on the
// horoscope's wheel.
#pragma once

#include <string>

#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"

namespace kavsky {

// Writes the explanation on standard output (and the chart). Stops
// (io::Stop) like the search on a fault of the horoscope, the ephemeris or a
// file.
void run_explain(const Settings& s);

// The explanation of s.pos_year-s.pos_month-s.pos_day for the horoscope h
// already read (the chart written when s.chart_file is set), as text.
std::string explanation(const Settings& s, const Horoscope& h);

}  // namespace kavsky
