// kav_sky's horoscope: the file read whole (within a limit), then parsed in
// its layout: kavex's input.txt, read strictly, or the readable horoscope
// (TOML, sky/horoscope/readable.h), told apart by the file's content unless
// the request names one.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sky/horoscope/readable.h"
#include "zodiac/verdict.h"

namespace sky {

// The largest horoscope file read: a horoscope is a few hundred bytes, and a
// file past this (a wrong file, /dev/zero) is refused as soon as it passes it.
inline constexpr std::size_t kMaxHoroscopeBytes = 1 << 20;  // 1 MiB

// The layouts of a horoscope file. A new layout joins this list (and
// kLayouts, which the fuzz target walks) with a parser of its own.
enum class Layout {
  InputTxt,  // kavex's input.txt: three '#' blocks of seven scale values
  Toml,      // the readable horoscope: signs and degrees in a zodiac, alternatives
};
inline constexpr std::array<Layout, 2> kLayouts = {Layout::InputTxt, Layout::Toml};
// Its name in the report, the JSON header and --format: "input.txt", "toml".
const char* layout_name(Layout layout);

// A horoscope as read. input.txt: scale values (0 ARIES .. 12) in body
// order: sun, moon, saturn, jupiter, mars, venus, mercury; a best point of
// 100 or more is not known. The readable layout: `readable`.
struct Horoscope {
  std::array<double, 7> lower{}, upper{}, best{};
  int best_known = 0;  // how many best points are given
  Layout layout = Layout::InputTxt;
  ReadableHoroscope readable;  // the readable layout
  // Lines that read well but look wrong, one line each, for standard error.
  std::vector<std::string> warnings;
};

// Which layout a horoscope's text is in: kavex's input.txt layout (a line
// beginning with "#" followed by a line of numbers), else TOML when a line
// holds "key = value" or a [table] header, else kavex's layout (whose reader
// names what is wrong).
Layout detect_layout(std::string_view text);

// Reads the file whole (at most kMaxHoroscopeBytes; a FIFO or a terminal is
// read to its end) and parses it in its layout: `layout`, or told apart by
// the content (detect_layout) when null. A UTF-8 byte-order mark at the
// very start is passed over. Stops with one line naming the file on: a file
// that cannot be read or is too large, and whatever the layout's parser
// refuses.
void read_horoscope(const std::string& path, Horoscope& h, const Layout* layout = nullptr);
// The same for the text of a horoscope; `path` names it in messages.
void horoscope_of_text(std::string_view path, std::string text, Horoscope& h, const Layout* layout = nullptr);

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
// outside the scale. input.txt only.
void prepare_horoscope(Horoscope h, zodiac::Prepared& p);

// The tolerance (degrees) when the request gives none: 5 for the scale,
// kavex's; 3 for the zodiacs of signs and degrees (see the README).
double default_tolerance_deg(const Horoscope& h);

}  // namespace sky
