// The straightforward day loop: every day examined in turn. The program uses
// search_days (search_days.cpp), which must write exactly what this writes.
#include <cstdint>

#include "search/report.h"
#include "search/search.h"
#include "search/span.h"

namespace search {

void search_days_reference(Run& run, const SearchSpan& span, double first_day, double last_day) {
  for (double day = first_day - 1.0; day < last_day;) {
    day += 1.0;
    examine_day(run, day);
    // A progress line on every day whose distance from the span's first day
    // is a multiple of kProgressStep.
    const std::int32_t n = static_cast<std::int32_t>(day - span.first_day);
    if (n % kProgressStep == 0) write_progress(span, n / kProgressStep);
  }
}

}  // namespace search
