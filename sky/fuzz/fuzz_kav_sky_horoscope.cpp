// kav_sky's horoscope readers: the input is the file's contents.
//
// Read as the program reads it (the whole file, a byte-order mark at the
// start passed over), and parsed in every layout of kLayouts, so that a
// layout joining the list is fuzzed too. A horoscope that reads holds values
// on the scale (0..24; best points also 100 or more) and is prepared for the
// search under the programs' floating-point traps.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "io/stop.h"
#include "sky/kav_sky_horoscope.h"

namespace {

void check_read(const kavsky::Horoscope& h) {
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
  kavsky::prepare_horoscope(h, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::write_file("input.txt", data, size);
  try {
    kavsky::Horoscope h;
    kavsky::read_horoscope("input.txt", h);
    check_read(h);
  } catch (const io::Stop&) {
    // Bad input ends this way.
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const kavsky::Layout layout : kavsky::kLayouts) {
    try {
      kavsky::Horoscope h;
      kavsky::parse_horoscope(layout, "input.txt", text, h);
      check_read(h);
    } catch (const io::Stop&) {
    }
  }
  return 0;
}
