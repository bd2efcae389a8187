// Module date: Julian day to a date of the Julian calendar, and back.
#pragma once

#include <cstdint>

namespace calendar {

// The day numbers jd_to_calendar dates: from kFirstDay (1 January -4700) to
// before kEndDay (1 January 2200).
inline constexpr double kFirstDay = 4383.0;
inline constexpr double kEndDay = 2524608.0;

// jd_to_calendar
// Given:
//   jd     JulianDay; the date is that of its integer part (a date runs from
//          one noon to the next), 4383.0 <= jd < 2524608.0, i.e.
//          1 January -4700 to 31 December 2199. Read only.
// Returned:
//   year   astronomical year (year 0 exists, -1 before it), -4700 .. 2199
//   month  1 .. 12
//   day    1 .. 31
// Notes:
//   1. Julian calendar throughout, carried backwards, no reform in 1582: every
//      year divisible by 4 is a leap year, century years and negative years
//      included (-4700, -4, 0 are leap years).
//   2. Failure stops (status 1), with year, month and day left untouched:
//        jd < 4383.0 or jd not a number -> "SUBROUTINE DATE: year must be >=-4700!"
//        jd >= 2524608.0                -> "SUBROUTINE DATE: year must be <=+2200!"
//      1 January 2200 is already refused although the message names 2200.
void jd_to_calendar(const double& jd, std::int32_t& year, std::int32_t& month, std::int32_t& day);

// calendar_to_jd
// Given:
//   year, month, day   a civil date of the Julian calendar (proleptic, no
//                      reform), astronomical year (year 0 exists; -500 is
//                      501 BC), -1000000 <= year <= 1000000
// Returned:
//   the Julian day of 0h UT at the start of that date (always n + 0.5):
//   1 January 0 -> 1721057.5; 19 December 1999 -> 2451544.5 (J2000, JD
//   2451545.0, is noon of 19 December 1999 in the Julian calendar).
// Notes:
//   1. A civil date runs from midnight to midnight; jd_to_calendar dates a
//      day number by its integer part, noon to noon. The classic date of day
//      number n is the civil date of its noon:
//        jd_to_calendar(calendar_to_jd(y, m, d) + 0.5) gives y, m, d,
//      while calendar_to_jd(y, m, d) itself (midnight) dates to the day before.
//   2. A date that does not exist (month outside 1..12, day outside the
//      month, 29 February of a year not divisible by 4) or a year outside the
//      range stops with one line: "no such date in the Julian calendar: ...".
double calendar_to_jd(std::int32_t year, std::int32_t month, std::int32_t day);

// civil_date
// Given:
//   jd     an instant, Julian day (UT or TT as the caller means it), within
//          the years of calendar_to_jd
// Returned:
//   the civil date (midnight to midnight) of the Julian calendar that
//   contains jd, astronomical year: civil_date(calendar_to_jd(y, m, d) + f)
//   gives y, m, d for every 0 <= f < 1. No stop; jd must be finite and in range.
void civil_date(double jd, std::int32_t& year, std::int32_t& month, std::int32_t& day);

// True when the date exists in the Julian calendar (any year: every year
// divisible by 4 is a leap year, 0 and negative years included).
bool is_calendar_date(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace calendar
