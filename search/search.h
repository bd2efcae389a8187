// The date search: run preparation, the day loop, the verdict codes.
#pragma once

#include <cstdint>

#include "ephemeris/geocentric.h"
#include "search/horoscope.h"
#include "search/span.h"
#include "zodiac/slots.h"
#include "zodiac/verdict.h"

namespace search {

// Working state of a run: the prepared horoscope (limits, best points,
// reference body, order of the best points; ird is -1 for a run whose order
// is not determined) and the day under examination, by slot (Mercury, Venus,
// Sun, Mars, Jupiter, Saturn, Moon). Degrees, ecliptic of J2000.
struct Run : zodiac::Prepared {
  zodiac::SlotDoubles pos_deg{};
  std::int32_t irdD = 0;
  std::int32_t irdX = 0;
};

// Run preparation: the start banner, the limits and best points as
// longitudes (the horoscope's values above 12 are reduced in place), the
// not-determined lines, the reference body, the order of the best points and
// the report preamble. Stops (failure, status 1) when no best point is
// determined.
void prepare_run(Horoscope& h, const SearchSpan& span, Run& run);

// Examine one day (Julian day, fraction .0): compute the bodies in the fixed
// order Sun, Saturn, Jupiter, Mars, Venus, Mercury, Moon, leaving at the first
// one outside its widened stretch; on a day on which all fit, decide the order
// verdict and write the day's report. Returns true when the day fits.
bool examine_day(Run& run, double day);
// The same on the day of g, using the positions g already holds.
bool examine_day(Run& run, ephemeris::GeocentricDay& g);

// The straightforward day loop: every day from first_day to last_day, with a
// progress line on every day whose distance from span.first_day is a multiple
// of 36525.
void search_days_reference(Run& run, const SearchSpan& span, double first_day, double last_day);

// The day loop the program uses: the same report and stops as the reference
// loop, visiting only the days on which every body may fit.
void search_days(Run& run, const SearchSpan& span, double first_day, double last_day);

// The whole run: preparation, the day loop over the span, the closing lines.
// It returns at the normal end, which the program's entry point shows as the
// plain stop (no exception: the end of every run costs nothing to unwind);
// any other end is a stop raised inside.
void run_search(Horoscope& h, const SearchSpan& span);

}  // namespace search
