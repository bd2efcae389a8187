// kav_sky's horoscope readers: the input is the file's contents.
//
// Read as the program reads it (the whole file, a byte-order mark at the
// start passed over), and parsed in every layout of kLayouts, so that a
// layout joining the list is fuzzed too. A horoscope that reads holds values
// in range (input.txt: on the scale, 0..24, best points also 100 or more; the
// readable layout: inside its zodiac's turn, its variants within the limit)
// and is prepared for the search under the programs' floating-point traps.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "io/stop.h"
#include "sky/horoscope/horoscope.h"
#include "sky/search/variants.h"

namespace {

// input.txt: values on the scale, prepared as the search prepares them.
void check_input_txt(const sky::Horoscope& h) {
  int known = 0;
  for (int b = 0; b < 7; ++b) {
    fuzzsupport::check(h.lower[b] >= 0 && h.lower[b] <= 24 && h.upper[b] >= 0 && h.upper[b] <= 24,
                       "a limit off the scale was accepted");
    fuzzsupport::check((h.best[b] >= 0 && h.best[b] <= 24) || h.best[b] >= 100, "a best point off the scale");
    known += h.best[b] < 100;
  }
  fuzzsupport::check(known == h.best_known, "best points counted wrong");
  const fuzzsupport::FpTraps traps;
  zodiac::Prepared p;
  sky::prepare_horoscope(h, p);
}

// The readable layout: every body read at least once, values inside the
// zodiac's turn, 1 to kMaxVariants variants each choosing a reading of every
// body, then every variant prepared as the search prepares them.
void check_readable(const sky::Horoscope& h) {
  const sky::ReadableHoroscope& r = h.readable;
  const double turn = sky::units_per_turn(r.zodiac);
  int known = 0;
  for (int b = 0; b < 7; ++b) {
    fuzzsupport::check(!r.readings[b].empty(), "a body without a reading");
    for (const sky::Reading& reading : r.readings[b])
      fuzzsupport::check(reading.lower >= 0 && reading.lower < turn && reading.upper >= 0 && reading.upper < turn,
                         "a reading outside the zodiac's turn");
    known += r.best[b].given;
  }
  fuzzsupport::check(known == h.best_known, "best points counted wrong");
  fuzzsupport::check(!r.variants.empty() && r.variants.size() <= static_cast<std::size_t>(sky::kMaxVariants), "too many variants, or none");
  for (const sky::Variant& v : r.variants)
    for (int b = 0; b < 7; ++b)
      fuzzsupport::check(v.choice[b] >= 0 && v.choice[b] < static_cast<int>(r.readings[b].size()),
                         "a variant chooses a reading that is not there");
  const fuzzsupport::FpTraps traps;
  sky::Zodiac z;
  std::vector<sky::SearchVariant> variants;
  sky::prepare_variants(h, z, variants);
}

void check_read(const sky::Horoscope& h) {
  if (h.layout == sky::Layout::Toml)
    check_readable(h);
  else
    check_input_txt(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_file("input.txt", data, size);
  try {
    sky::Horoscope h;
    sky::read_horoscope("input.txt", h);
    check_read(h);
  } catch (const io::Stop&) {
    // Bad input ends this way.
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const sky::Layout layout : sky::kLayouts) {
    try {
      sky::Horoscope h;
      sky::parse_horoscope(layout, "input.txt", text, h);
      check_read(h);
    } catch (const io::Stop&) {
    }
  }
  return 0;
}
