// kav_sky's outputs against its inputs: a CSV or JSON file that is the
// horoscope, the lunar series in use, the JPL file or the other output would
// replace it or be lost.
#pragma once

#include <string>

#include "sky/cli/options.h"

namespace sky {

// True when the paths a and b name one file: the same device and inode when
// both exist, else the same absolute path with every link resolved.
bool same_file(const std::string& a, const std::string& b);

// Before anything is read or written: -1 when the outputs the mode writes
// (the search's --csv, --json and --candidates, the --to-date table's --csv,
// --explain's --chart; "-" is standard output) are none of the inputs and not
// each other; else 2, after one line on standard error naming both.
int check_outputs(const Request& s);

}  // namespace sky
