// The day loop the program uses. It writes exactly what the straightforward
// loop (search_days_reference) writes, but examines only the days on which
// the day filter (zodiac/day_filter.h) finds that every body may fit; the
// filter passes over the others by the measured motion bounds and estimates
// of the classic theory (classic/filter.h). The progress lines of the passed-over days are
// written in their place in day order. Nothing is written for a day that does
// not fit, and no stop can arise on one: arc_contains cannot stop for
// longitudes of [0, 2 pi) and limits from longitude_of_cs, and Kepler's
// equation is solved on every day of the span.
#include <cmath>
#include <cstdint>

#include "classic/filter.h"
#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "search/report.h"
#include "search/search.h"
#include "zodiac/day_filter.h"

namespace search {

void search_days(Run& run, const SearchSpan& span, double first_day, double last_day) {
  // The motion bounds and the estimates' errors hold for whole days of the
  // 50-century span only; the Moon's, with the lunar series they were
  // measured with.
  if (!classic::holds(first_day) || last_day > classic::kLastDay)
    return search_days_reference(run, span, first_day, last_day);
  zodiac::DayFilter f;
  classic::start(f, run, kav::dopusk, first_day);

  // Progress lines: the next day that carries one.
  double next_progress =
      span.first_day + std::ceil((first_day - span.first_day) / kProgressStep) * kProgressStep;
  auto progress_through = [&](double day) {
    for (; next_progress <= day && next_progress <= last_day; next_progress += kProgressStep)
      write_progress(span, static_cast<std::int32_t>(next_progress - span.first_day) / kProgressStep);
  };

  double day = first_day;
  while (day <= last_day) {
    const double candidate = zodiac::next_candidate(f);
    if (candidate > day) {
      day = candidate;
      continue;
    }
    // The progress lines of the days before come first, whether the day
    // fits or a stop arises on it, as in the straightforward loop.
    progress_through(day - 1.0);
    ephemeris::GeocentricDay g;
    ephemeris::begin_day(g, day);
    if (classic::may_fit(f, g)) examine_day(run, g);
    progress_through(day);
    day += 1.0;
  }
  progress_through(last_day);
}

}  // namespace search
