// The positions of dates as the outputs write them: the table of a span
// (kav_scan's table for the real sky, the classic theory beside it) as CSV,
// and the positions of one date as text.
#pragma once

#include <string>
#include <vector>

#include "sky/report/header.h"
#include "sky/run/prepare.h"
#include "sky/run/request.h"

namespace sky {

// The table's columns: date, jd_ut, delta_t_s; the sky's longitudes in the
// zodiac `name` (when `zodiac`; `sun_<name>` ..., in its units), then in
// J2000 degrees (`sun_j2000` ...); the classic theory's the same way,
// prefixed "classic_".
std::vector<std::string> positions_columns(bool zodiac, const std::string& name);

// The table's header row, and the row of the civil date of 0h UT jd0: empty
// fields where a theory did not compute (the classic theory outside its
// years, or not at all). Each with its line end.
std::string positions_header(const PositionsRun& pr);
std::string positions_row(const PositionsRun& pr, double jd0);

// The positions of one date (r.pos_year ...) by each theory, with the run's
// header, as text.
std::string positions_text(const Request& r, const Run& run, const Header& header, const DatePositions& p);

}  // namespace sky
