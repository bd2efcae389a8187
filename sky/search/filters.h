// The day filters of the bodies' stretches, one for each variant and theory:
// the classic programs' day filter (zodiac/day_filter.h) over the variant's
// seven stretches, with the motion bounds and the quick estimates of the
// theory it watches.
#pragma once

#include <memory>
#include <vector>

#include "sky/search/days.h"
#include "sky/search/model.h"

namespace sky {

class StretchFilters {
 public:
  // For the dates of c from first_day to last_day (day numbers).
  StretchFilters(const Context& c, double first_day, double last_day);
  ~StretchFilters();
  // Variant v's filter by the sky (c.sky) and by the classic theory (c.classic).
  DayFilter* sky(int v);
  DayFilter* classic(int v);

 private:
  struct Dates;
  std::unique_ptr<Dates> dates_;  // what the filters of a theory share on a date
  std::vector<std::unique_ptr<DayFilter>> sky_, classic_;
};

}  // namespace sky
