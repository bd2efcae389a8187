// The small texts every writer of the sky layer shares: numbers as the
// outputs write them, times of day, verdicts, windows.
#pragma once

#include <cstdint>
#include <string>

#include "sky/search/model.h"

namespace sky {

// v with `decimals` decimals; empty for NaN.
std::string fixed(double v, int decimals);
// The same, never "-0.000" (the candidates' and the needed tolerance's form).
std::string decimal_text(double v, int decimals);
// "HH:MM" of minutes from the day's start; empty for a negative count.
std::string hhmm(int minutes);
// "HH:MM", the local mean time at east longitude lon_deg of the instant jd_ut
// (JD, UT) on the civil date that begins (0h) at jd0.
std::string local_hhmm(double jd0, double lon_deg, double jd_ut);
// "1", "0", or empty for -1 (not computed).
std::string fit_text(int v);
// Order verdicts as the outputs write them, by irdX (-1, 0, 1, 11).
const char* order_text(std::int32_t irdX);
// Every window of a listed date (any time), "HH:MM-HH:MM" separated by
// blanks; empty without windows.
std::string windows_text(const DateRecord& r);
// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& s);

}  // namespace sky
