// A picture of a horoscope against the sky of one date: an SVG wheel of the
// horoscope's zodiac (twelve equal signs, or the scale's unequal
// constellations), each body's stretch as an arc on a ring of its own (the
// part the tolerance adds lighter), and each body's position as a dot with
// its name, green inside its widened stretch and red outside.
//
// Longitude runs counter-clockwise from the left (0 at nine o'clock), as on
// a horoscope. The text is SVG 1.1 written directly; rsvg-convert and web
// browsers render it.
#pragma once

#include <array>
#include <string>

#include "common/bodies.h"
#include "sky/ephemeris/zodiacs.h"

namespace sky {

// One body, in degrees of the zodiac's frame (J2000 degrees for the scale).
struct ChartBody {
  bool given = false;          // false: no stretch (a body not given)
  double lower = 0, upper = 0; // the stretch, forward from lower to upper; equal: a point
  double widened_lower = 0, widened_upper = 0;  // widened by the tolerance; equal: the whole circle
  double position = 0;
  bool inside = false;         // inside the widened stretch
};

struct ChartInput {
  Zodiac zodiac;
  std::array<ChartBody, kav::kBodies> bodies{};  // body order
  std::string title;     // e.g. the horoscope's title
  std::string subtitle;  // e.g. "-0500-03-04 12:00 local mean time, 44.5 E 33.1 N, JD 1538497.012 UT"
  std::string note;      // a line under the zodiac's name (e.g. the variant drawn); empty: none
};

// The SVG document (UTF-8), 720 x 800 user units.
std::string chart_svg(const ChartInput& in);

}  // namespace sky
