// kav_sky's horoscope: kavex's input.txt layout, read strictly.
#pragma once

#include <array>
#include <string>

#include "zodiac/verdict.h"

namespace kavsky {

// Scale values (0 ARIES .. 12) in body order: sun, moon, saturn, jupiter,
// mars, venus, mercury. A best point of 100 or more is not known.
struct Horoscope {
  std::array<double, 7> lower{}, upper{}, best{};
  int best_known = 0;  // how many best points are given
};

// Reads the file: lines before a "#" line are comments; then three blocks
// (lower limits, upper limits, best points), each a line starting with "#"
// and exactly seven numbers after it, separated by blanks or commas, on one
// line or several. A missing third block means no best point is known.
// Stops with one line naming the file, the line and the body on: a word, a
// missing or extra value, a decimal comma ("11,57"), a limit outside 0..24,
// a missing block, an unreadable file.
void read_horoscope(const std::string& path, Horoscope& h);

// The horoscope ready for the day tests (zodiac/verdict.h): every body
// prepared, then the order of the best points. h is a copy: the preparation
// reduces values above 12 in place. Stops like longitude_of_cs on a value
// outside the scale.
void prepare_horoscope(Horoscope h, zodiac::Prepared& p);

}  // namespace kavsky
