// The header of a kav_sky run: everything needed to repeat it, as lines of
// the report and as data in the JSON (the same keys in every mode, null
// where a value is not used; README.md has the table).
#pragma once

#include <string>
#include <vector>

#include "sky/horoscope/horoscope.h"
#include "sky/run/prepare.h"
#include "sky/run/request.h"

namespace sky {

// The version of the JSON layout ("schema" in the header): raised whenever a
// key changes its meaning or goes.
inline constexpr int kJsonSchema = 1;

// A report line: its key, label and text.
struct HeaderItem {
  std::string key, label, value;
};

struct Header {
  std::vector<HeaderItem> lines;  // the report's, in order
  std::string json;               // the JSON's object, indented by two ("" when not made)
};

// The header of a run of request r (run.c.first_jd0 and last_jd0 the first
// and last dates, the same date for the positions of one); h is the
// horoscope as read, null for the positions. The JSON form is made only when
// json is true: building it costs about a tenth of a search over 50
// centuries.
void make_header(const Request& r, const Run& run, const Horoscope* h, Header& out, bool json);

}  // namespace sky
