// The header of a kav_sky run: everything needed to repeat it, as lines of
// the report and as data in the JSON (the same keys in every mode, null
// where a value is not used; README.md has the table).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_search.h"
#include "sky/sky_ephemeris.h"

namespace kavsky {

// The version of the JSON layout ("schema" in the header): raised whenever a
// key changes its meaning or goes.
inline constexpr int kJsonSchema = 1;

// A report line: its key, label and text.
struct HeaderItem {
  std::string key, label, value;
};

struct Header {
  std::vector<HeaderItem> lines;  // the report's, in order
  nlohmann::ordered_json json;    // the JSON's
};

// What a run opened: the ephemeris (when the sky is computed), the lunar
// series file of the classic theory ("" when none), and a note when the
// classic theory is left out on purpose.
struct Opened {
  sky::EphemerisInfo ephemeris;
  std::string series;
  std::string classic_note;
};

// The header of a run with settings s and context c (c.first_jd0 and
// c.last_jd0 the first and last dates, the same date for --positions); h is
// the horoscope as read, null for --positions. The JSON form is made only
// when json is true (out.json stays null otherwise): building it costs
// about a tenth of a search over 50 centuries.
void make_header(const Settings& s, const Context& c, const Opened& opened, const Horoscope* h, Header& out,
                 bool json);

}  // namespace kavsky
