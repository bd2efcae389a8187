// The real-sky search: the dates of a span on which a horoscope fits the
// sky, the classic theory, or both, for each of its variants.
#pragma once

#include "sky/search/model.h"

namespace sky {

// Every date from c.first_jd0 to c.last_jd0 that fits by a computed theory,
// for every variant. every_day: the straightforward loop; else the day
// filters pass over the dates on which some condition certainly fails by
// every theory computed. Both give the same dates and records.
void search(const Context& c, Sink& sink, bool every_day);

}  // namespace sky
