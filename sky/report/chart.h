// A picture of a horoscope against the sky of one date: an SVG wheel of the
// horoscope's zodiac (twelve equal signs, or the scale's unequal
// constellations), each body's stretch as an arc on a ring of its own in the
// body's colour (the part the tolerance adds lighter, a point reading as a
// diamond), and each body's position as a dot, green inside its widened
// stretch, red outside, grey when the body is not given. The labels (the
// body, its longitude, its sign with degrees and minutes) stand outside the
// wheel, pushed apart along the circle, each joined to its dot by a thin
// line; a legend names the rings from outside in.
//
// Longitude runs counter-clockwise from the left (0 at nine o'clock), as on
// a horoscope. The text is SVG 1.1 written directly; rsvg-convert and web
// browsers render it. Each dot carries data-body="sun" (the body's name),
// data-given="1" or "0", and for a body given data-inside="1" or "0": the
// verdict its colour shows, for programs that read the chart.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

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

// The colours (SVG's #rrggbb): one a body (body order), the dots' verdicts.
// No body's colour is near a verdict's, so that a dot never reads as an arc.
inline constexpr std::array<std::string_view, kav::kBodies> kChartBodyColour = {
    "#d4a017", "#7f7f9f", "#8c6d46", "#2458c4", "#e052a8", "#12a2b0", "#76308f"};
inline constexpr std::string_view kChartInsideColour = "#1e8449";
inline constexpr std::string_view kChartOutsideColour = "#cb2821";
inline constexpr std::string_view kChartNotGivenColour = "#555";

// A box on the page, user units: its top left corner (y down) and its size.
struct ChartBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// A body's label: its lines, their font size, and the box they fill as
// estimated from the font's widths (DejaVu Sans, the widest of the usual
// sans-serif faces, so that a narrower face stays inside it).
struct ChartLabel {
  std::vector<std::string> lines;  // UTF-8
  double font_size = 0;
  ChartBox box;
};

// Where the chart puts things, for its tests as for the drawing itself.
struct ChartLayout {
  double width = 0, height = 0;    // the page
  double cx = 0, cy = 0;           // the wheel's centre
  double wheel_radius = 0;         // the rings, dots, marks, signs and their boundaries' numbers lie within it
  double top = 0, bottom = 0;      // the wheel's band of the page: below the titles, above the legend
  std::array<ChartLabel, kav::kBodies> labels;  // body order
  std::array<ChartBox, kav::kBodies> dots;      // body order
  std::vector<ChartBox> marks;                  // the point readings' diamonds
};

// The layout of a chart: each dot on its body's ring; the labels beyond the
// wheel, at their bodies' longitudes when room allows, else pushed apart
// along the circle half a degree at a time (the same way every time) until
// no two boxes meet.
ChartLayout chart_layout(const ChartInput& in);

// A position as a historian reads it, UTF-8: "Cancer 20°17′" (the sign that
// holds it, then the whole degrees and the minutes within the sign, to the
// nearest minute short of the next sign: 29°59′ at most), or on the scale
// the constellation and the scale value to four decimals, "Cancer 3.5000".
// frame_deg: degrees of the zodiac's frame (J2000 degrees for the scale),
// any value.
std::string chart_position_text(const Zodiac& z, double frame_deg);

// The SVG document (UTF-8), 720 x 800 user units.
std::string chart_svg(const ChartInput& in);

}  // namespace sky
