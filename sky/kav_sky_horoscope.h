// kav_sky's horoscope: the file read whole (within a limit), then parsed in
// its layout. One layout now: kavex's input.txt, read strictly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zodiac/verdict.h"

namespace kavsky {

// The largest horoscope file read: a horoscope is a few hundred bytes, and a
// file past this (a wrong file, /dev/zero) is refused as soon as it passes it.
inline constexpr std::size_t kMaxHoroscopeBytes = 1 << 20;  // 1 MiB

// The layouts of a horoscope file. A new layout joins this list (and
// kLayouts, which the fuzz target walks) with a parser of its own.
enum class Layout {
  InputTxt,  // kavex's input.txt: three '#' blocks of seven scale values
};
inline constexpr std::array<Layout, 1> kLayouts = {Layout::InputTxt};
// Its name in the report and the JSON header: "input.txt".
const char* layout_name(Layout layout);

// The units of a body's values as the file gives them.
enum class Zodiac {
  Scale,  // the constellation scale, 0 ARIES .. 12 (values above 12 less 12)
};
// Its name in the JSON header: "scale".
const char* zodiac_name(Zodiac zodiac);

// Scale values (0 ARIES .. 12) in body order: sun, moon, saturn, jupiter,
// mars, venus, mercury. A best point of 100 or more is not known.
struct Horoscope {
  std::array<double, 7> lower{}, upper{}, best{};
  int best_known = 0;  // how many best points are given
  Layout layout = Layout::InputTxt;
  std::array<Zodiac, 7> zodiac{};  // the units each body was given in
  // Lines that read well but look wrong, one line each, for standard error.
  std::vector<std::string> warnings;
};

// Reads the file whole (at most kMaxHoroscopeBytes; a FIFO or a terminal is
// read to its end) and parses it in its layout. A UTF-8 byte-order mark at the
// very start is passed over. Stops with one line naming the file on: a file
// that cannot be read or is too large, and whatever parse_horoscope refuses.
void read_horoscope(const std::string& path, Horoscope& h);

// Parses `text`, the contents of the file `name`, in `layout` (byte-order
// mark already removed). input.txt: lines before a "#" line are comments; then
// three blocks (lower limits, upper limits, best points), each a line starting
// with "#" and exactly seven numbers after it, separated by blanks or commas,
// on one line or several. A missing third block means no best point is known.
// Stops with one line naming the file, the line and the body on: bytes that
// are no text anywhere (control characters, a byte-order mark after the
// start), a word, a missing or extra value, a decimal comma ("11,57"), a limit
// outside 0..24, a missing block. Warns about a line of seven numbers before
// the first "#" line (a block whose "#" line was lost).
void parse_horoscope(Layout layout, std::string_view name, std::string_view text, Horoscope& h);

// The horoscope ready for the day tests (zodiac/verdict.h): every body
// prepared, then the order of the best points. h is a copy: the preparation
// reduces values above 12 in place. Stops like longitude_of_cs on a value
// outside the scale.
void prepare_horoscope(Horoscope h, zodiac::Prepared& p);

}  // namespace kavsky
