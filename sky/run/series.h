// The lunar series file SERIES85 of the classic theory: which file a request
// names, and its one reading per process.
#pragma once

#include <string>

#include "sky/run/request.h"

namespace sky {

// The lunar series a request would read: its series_file, else SERIES85
// beside the horoscope (whether or not it is there).
std::string series_path(const Request& r);

// The lunar series for the classic theory: series_path when the file is
// there; "" when it is not and the theories were not named (the classic
// theory is then left out). Stops when a named --series file is missing, or
// when the classic theory was asked for by name and there is none.
std::string classic_series(const Request& r);

// The lunar series is one table for the whole process (the classic theory
// and the sky filter's Moon read it), so it is read once, from the first file
// a run names; a run in the same process (the Python module) that names
// another file for the classic theory is refused rather than changing the
// table under a search running beside it. For the sky filter's Moon alone
// any series read serves, and one that does not read leaves the table empty
// (the filter then computes the Moon).
enum class SeriesUse { Classic, FilterOnly };
void read_series_once(const std::string& file, SeriesUse use);

}  // namespace sky
