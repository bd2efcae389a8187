// Dates, years and times as text: as a request gives them (the command line,
// the Python module), and the one form in which every output writes a date.
// Dates are of the Julian calendar; years astronomical (0 is 1 BC, -330 is
// 331 BC) or with an era.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// Years a request takes: -100000 .. 100000 (astronomical).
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

// "-0500-03-04" style: a sign for years before 0, four digits at least; and
// the same for the civil date whose 0h UT is jd0 (JD).
std::string date_text(std::int32_t year, std::int32_t month, std::int32_t day);
std::string date_text_of_jd0(double jd0);

}  // namespace sky
