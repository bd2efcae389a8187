// Why a date fits a horoscope or misses it, body by body, for each variant
// and each theory computed, by the search's own routines (the date's
// positions, the conditions' margins and needed tolerance, the windows of
// any time); and the date's sky drawn on the horoscope's wheel.
#pragma once

#include <string>

#include "sky/horoscope/horoscope.h"
#include "sky/run/request.h"

namespace sky {

struct Explanation {
  std::string text;   // the explanation, lines ending in "\n"
  std::string chart;  // the chart's SVG when r.chart_file is set (its variant: the least needed tolerance), else ""
};

// The explanation of r.pos_year-r.pos_month-r.pos_day for the horoscope h
// already read. Stops (io::Stop) like the search on a fault of the
// ephemeris or the series.
Explanation explain_date(const Request& r, const Horoscope& h);

}  // namespace sky
