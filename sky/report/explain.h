// Why a date fits a horoscope or misses it, body by body, for each variant
// and each theory computed, by the search's own routines (the date's
// positions, the conditions' margins and needed tolerance, the windows of
// any time); and the date's sky drawn on the horoscope's wheel.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/bodies.h"
#include "sky/horoscope/horoscope.h"
#include "sky/run/request.h"

namespace sky {

// One body's line of a table, unrounded.
struct ExplainedBody {
  double position = 0;           // in the zodiac's units (the sign's degrees, or the scale's value)
  double j2000_deg = 0;          // on the ecliptic of J2000
  double margin_deg = std::nan("");  // NaN: the body is not given
  double needed_deg = std::nan("");  // its own needed tolerance; NaN: not given
};

// One table of the text: a variant against one theory's positions.
struct ExplainedTable {
  int variant = 0;               // index into the run's variants (the text counts from 1)
  bool classic = false;          // the classic theory's positions, else the sky's
  bool fits = false;             // the verdict the text states
  double when = 0;               // the sky's instant (JD UT), or the classic theory's day number
  std::array<ExplainedBody, kav::kBodies> bodies{};
  double needed_deg = std::nan("");  // the date's needed tolerance for the variant; NaN: no body given
  int decided_by = -1;           // the body (kav::Body) of that needed tolerance; -1: none
};

struct Explanation {
  std::string text;   // the explanation, lines ending in "\n"
  std::string chart;  // the chart's SVG when r.chart_file is set (its variant: the least needed tolerance), else ""
  // The numbers of the text's tables, in its order, for callers that work
  // on them (the Python module): the text shows them rounded.
  std::vector<ExplainedTable> tables;
  std::vector<std::string> labels;  // the variants' labels ("" when there is one)
  double tolerance_deg = 0;         // the tolerance the margins are taken against
};

// The explanation of r.pos_year-r.pos_month-r.pos_day for the horoscope h
// already read. Stops (io::Stop) like the search on a fault of the
// ephemeris or the series. before_variant, when given, is called before
// each variant's part: a caller that wants to stop a long explanation
// throws there.
Explanation explain_date(const Request& r, const Horoscope& h, const std::function<void()>& before_variant = {});

}  // namespace sky
