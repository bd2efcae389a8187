// The lunar series file SERIES85 of the classic theory: which file a request
// names, and its one reading per process.
#pragma once

#include <string>

#include "sky/run/request.h"

namespace sky {

// Where a request's lunar series comes from.
enum class SeriesFrom { Named, BesideHoroscope, Installed, None };

// The lunar series a request would read and where it comes from: its
// series_file (Named); else SERIES85 beside the horoscope when it is there
// (and the request looks there);
// else the installed series when it is there; else None, with the path of
// SERIES85 beside the horoscope (for messages).
struct SeriesChoice {
  std::string path;
  SeriesFrom from = SeriesFrom::None;
};
SeriesChoice series_choice(const Request& r);
// Its path alone.
std::string series_path(const Request& r);
// "named", "beside the horoscope", "installed with the program", "none".
const char* series_from_text(SeriesFrom from);

// The lunar series for the classic theory: the choice above when its file
// is there; "" when there is none and the theories were not named (the
// classic theory is then left out). Stops when a named series file is
// missing, or when the classic theory was asked for by name and there is
// none.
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
