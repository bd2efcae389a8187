// kav_sky's dates, years and times as the command line gives them. Dates are
// of the Julian calendar; years astronomical (0 is 1 BC, -330 is 331 BC) or
// with an era. The program writes dates in one form only (date_text).
#pragma once

#include <cstdint>
#include <string_view>

namespace kavsky {

// Years kav_sky takes: -100000 .. 100000 (astronomical).
inline constexpr std::int32_t kYearLimit = 100000;

// A year: "-330", "+44", "0", "1999", or with an era after or before it,
// "331 BC", "331BC", "BC 331", "44 AD", "AD 44" (BC, BCE, AD, CE in any case;
// with an era the year is 1 or more and has no sign). Astronomical year in y
// (331 BC is -330). False for anything else or a year beyond kYearLimit.
bool parse_year(std::string_view text, std::int32_t& y);

// A date "YEAR-M-D": the year as parse_year takes it (the era right after it,
// "331 BC-09-20", or at the end, "331-09-20 BC"), month and day of one or two
// digits ("-330-9-20", "-0330-09-20"). False unless the date exists in the
// Julian calendar.
bool parse_date(std::string_view text, std::int32_t& y, std::int32_t& m, std::int32_t& d);

// "HH:MM" or "H:MM", 00:00 .. 24:00.
bool parse_time(std::string_view text, int& hour, int& minute);

}  // namespace kavsky
