#include "sky/report/chart.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

#include "common/constants.h"
#include "sky/ephemeris/angles.h"
#include "zodiac/csn.h"

namespace sky {
namespace {

constexpr double kWidth = 720, kHeight = 800;
constexpr double kCx = 360, kCy = 418;
constexpr double kTop = 104, kBottom = 740;       // under the titles, above the legend
constexpr double kOuter = 220, kInner = 188;      // the ring of the signs
constexpr double kTrack0 = 174, kTrackStep = 18;  // the bodies' rings, the sun's outermost
constexpr double kArcWidth = 9;
constexpr double kDotRadius = 6, kDotStroke = 1.5;
constexpr double kDiamond = 9;                    // a point reading's mark: half its length along the radius
constexpr double kNumberRadius = kOuter + 10, kNumberFont = 9;  // the boundaries' longitudes
constexpr double kLabelRadius = 247;              // the labels lie beyond this circle
constexpr double kLabelFont = 10.5, kLabelLine = 13;
constexpr double kLabelPad = 2;                   // room for a renderer's rounding of the widths
constexpr double kLabelGap = 3;                   // the least room between two labels
constexpr double kStepDeg = 0.5;                  // a label's move along the circle
constexpr int kMaxSteps = 3000;

double ring_radius(int body) { return kTrack0 - body * kTrackStep; }

double forward(double from, double to) { return forward_arc(from, to, 360.0); }

// The point at longitude lon (degrees) and radius r.
double px(double lon, double r) { return kCx - r * std::cos(lon * kav::kDegToRad); }
double py(double lon, double r) { return kCy + r * std::sin(lon * kav::kDegToRad); }

// The width of a character in DejaVu Sans (bold or not), ems, rounded up
// from the face's advances (regular: digits 0.636, capitals up to 0.775,
// most small letters up to 0.635; bold: 0.696, 0.821, 0.716); 1 for a
// character not listed.
double em_width(char32_t c, bool bold) {
  if (c >= '0' && c <= '9') return bold ? 0.7 : 0.64;
  if (c >= 'A' && c <= 'Z') return bold ? 0.83 : 0.78;
  switch (c) {
    case 'm': return bold ? 1.05 : 0.98;
    case 'w': return bold ? 0.93 : 0.82;
    case 'i': case 'j': case 'l': return bold ? 0.35 : 0.28;
    case 'f': case 't': return bold ? 0.48 : 0.4;
    case 'r': return bold ? 0.5 : 0.42;
    case ' ': case '.': case ',': case ':': case ';': return bold ? 0.38 : 0.32;
    case '-': return bold ? 0.42 : 0.37;
    case '(': case ')': return bold ? 0.46 : 0.4;
    case U'\u00b0': return 0.5;   // degree
    case U'\u2032': return 0.3;   // prime
    default: break;
  }
  return c >= 'a' && c <= 'z' ? (bold ? 0.72 : 0.64) : 1.0;
}

// The estimated width of UTF-8 text at a font size, user units.
double text_width(std::string_view s, double font_size, bool bold = false) {
  double em = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7f >> n);
    for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    em += em_width(c, bold);
    i += n;
  }
  return em * font_size;
}

bool overlap(const ChartBox& a, const ChartBox& b, double gap) {
  return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap && b.y < a.y + a.h + gap;
}

// The point of a box nearest to (x, y).
void nearest(const ChartBox& b, double x, double y, double& nx, double& ny) {
  nx = std::clamp(x, b.x, b.x + b.w);
  ny = std::clamp(y, b.y, b.y + b.h);
}

// A box of w by h beyond the circle of radius r, in the direction of
// longitude lon: off the circle's point by half its size in that direction,
// then moved out along it until no part is inside the circle.
ChartBox beyond(double lon, double r, double w, double h) {
  const double ux = -std::cos(lon * kav::kDegToRad), uy = std::sin(lon * kav::kDegToRad);
  ChartBox b{0, 0, w, h};
  double out = r;
  for (int k = 0; k < 20; ++k) {
    b.x = kCx + out * ux + (ux - 1) * w / 2;
    b.y = kCy + out * uy + (uy - 1) * h / 2;
    double nx, ny;
    nearest(b, kCx, kCy, nx, ny);
    const double d = std::hypot(nx - kCx, ny - kCy);
    if (d >= r) break;
    out += r - d + 0.25;
  }
  return b;
}

// The label boxes at their bodies' longitudes (degrees), then pushed apart:
// while two meet, the one behind along the circle steps back and the other
// on. Each push parts the two, so the labels spread from the middle of a
// crowd and keep their order; ties go by longitude, then body order.
void place_labels(std::array<ChartLabel, kav::kBodies>& labels, const std::array<double, kav::kBodies>& lon) {
  std::array<double, kav::kBodies> at = lon;
  std::array<int, kav::kBodies> order{};
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lon[a] < lon[b]; });
  std::array<int, kav::kBodies> rank{};
  for (int k = 0; k < kav::kBodies; ++k) rank[order[k]] = k;
  auto put = [&](int i) { labels[i].box = beyond(at[i], kLabelRadius, labels[i].box.w, labels[i].box.h); };
  for (int i = 0; i < kav::kBodies; ++i) put(i);
  for (int step = 0; step < kMaxSteps; ++step) {
    bool moved = false;
    for (int i = 0; i < kav::kBodies; ++i)
      for (int j = i + 1; j < kav::kBodies; ++j) {
        if (!overlap(labels[i].box, labels[j].box, kLabelGap)) continue;
        const double ahead = signed_arc(at[i], at[j], 360.0);  // > 0: j further along
        const bool j_ahead = ahead > 0 || (ahead == 0 && rank[j] > rank[i]);
        at[i] += j_ahead ? -kStepDeg : kStepDeg;
        at[j] += j_ahead ? kStepDeg : -kStepDeg;
        put(i);
        put(j);
        moved = true;
      }
    if (!moved) break;
  }
}

// The text of a value in the zodiac's units as the report writes it:
// "41.726 (Taurus 11.73)", on the scale "3.6712 (Cancer)".
std::string report_text(const Zodiac& z, double v) {
  if (z.kind == ZodiacKind::Scale) return fmt::format("{:.4f} ({})", v, kSignName[std::min(11, static_cast<int>(v))]);
  const int k = std::min(11, static_cast<int>(v / 30.0));
  return fmt::format("{:.3f} ({} {:.2f})", v, kSignName[k], v - 30.0 * k);
}

// The starts of the twelve signs (or constellations), degrees, and the
// first again a turn on.
std::array<double, 13> sign_starts(const Zodiac& z) {
  std::array<double, 13> start{};
  for (int k = 0; k < 12; ++k) start[k] = z.kind == ZodiacKind::Scale ? zodiac::cs_boundary[k] : 30.0 * k;
  start[12] = start[0] + 360.0;
  return start;
}

std::string boundary_text(const Zodiac& z, double start) {
  return z.kind == ZodiacKind::Scale ? fmt::format("{:.1f}", std::fmod(start, 360.0)) : fmt::format("{:.0f}", start);
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

using Buffer = fmt::memory_buffer;

// An arc of radius r from lon forward by len degrees (0 < len < 360; 360
// and more: the circle), stroked.
void arc(Buffer& b, double r, double lon, double len, std::string_view colour, double width, double opacity) {
  if (len >= 360.0) {
    fmt::format_to(std::back_inserter(b),
                   "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{:.1f}\" fill=\"none\" stroke=\"{}\" "
                   "stroke-width=\"{:.1f}\" stroke-opacity=\"{:.2f}\"/>\n",
                   kCx, kCy, r, colour, width, opacity);
    return;
  }
  // Longitude grows counter-clockwise on the page: SVG's sweep flag 0.
  fmt::format_to(std::back_inserter(b),
                 "<path d=\"M {:.2f} {:.2f} A {:.1f} {:.1f} 0 {} 0 {:.2f} {:.2f}\" fill=\"none\" stroke=\"{}\" "
                 "stroke-width=\"{:.1f}\" stroke-opacity=\"{:.2f}\"/>\n",
                 px(lon, r), py(lon, r), r, r, len > 180.0 ? 1 : 0, px(lon + len, r), py(lon + len, r), colour,
                 width, opacity);
}

// The four corners of a point reading's diamond at longitude lon on the ring
// of radius r: along the radius kDiamond each way (twice an arc's width in
// all, and room for a dot inside its outline), along the ring 0.75 of it.
std::array<std::array<double, 2>, 4> diamond(double lon, double r) {
  const double ux = -std::cos(lon * kav::kDegToRad), uy = std::sin(lon * kav::kDegToRad);
  const double x = px(lon, r), y = py(lon, r), a = kDiamond, t = 0.75 * kDiamond;
  return {{{x + a * ux, y + a * uy}, {x + t * uy, y - t * ux}, {x - a * ux, y - a * uy}, {x - t * uy, y + t * ux}}};
}

// The twelve signs (or constellations): alternate shading, boundaries with
// their longitudes, names in the middle.
void signs(Buffer& b, const Zodiac& z) {
  const std::array<double, 13> start = sign_starts(z);
  const double mid = (kOuter + kInner) / 2;
  const double innermost = ring_radius(kav::kBodies - 1) - kTrackStep / 2;
  for (int k = 0; k < 12; ++k) {
    const double len = start[k + 1] - start[k];
    arc(b, mid, start[k], len, k % 2 ? "#dfe3e8" : "#f0f2f5", kOuter - kInner, 1.0);
    const double centre = start[k] + len / 2;
    fmt::format_to(std::back_inserter(b),
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"12\" text-anchor=\"middle\" "
                   "dominant-baseline=\"middle\" fill=\"#333\">{}</text>\n",
                   px(centre, mid), py(centre, mid), kSignName[k]);
    fmt::format_to(std::back_inserter(b),
                   "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#999\" stroke-width=\"1\"/>\n",
                   px(start[k], innermost), py(start[k], innermost), px(start[k], kOuter + 4),
                   py(start[k], kOuter + 4));
    fmt::format_to(std::back_inserter(b),
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{}\" text-anchor=\"middle\" "
                   "dominant-baseline=\"middle\" fill=\"#666\">{}</text>\n",
                   px(start[k], kNumberRadius), py(start[k], kNumberRadius), kNumberFont, boundary_text(z, start[k]));
  }
  arc(b, kOuter, 0, 360, "#888", 1, 1.0);
  arc(b, kInner, 0, 360, "#888", 1, 1.0);
}

// One body's ring: its stretch, the widened part lighter, a point as a
// diamond.
void ring(Buffer& b, int i, const ChartBody& c) {
  const double r = ring_radius(i);
  const std::string_view colour = kChartBodyColour[i];
  arc(b, r, 0, 360, "#d0d0d0", 0.6, 1.0);
  if (!c.given) return;
  const double wlen = c.widened_lower == c.widened_upper ? 360.0 : forward(c.widened_lower, c.widened_upper);
  arc(b, r, c.widened_lower, wlen, colour, kArcWidth, 0.3);
  const double len = forward(c.lower, c.upper);
  if (len > 0) {
    arc(b, r, c.lower, len, colour, kArcWidth, 0.9);
    return;
  }
  const auto d = diamond(c.lower, r);
  fmt::format_to(std::back_inserter(b),
                 "<polygon points=\"{0:.2f},{1:.2f} {2:.2f},{3:.2f} {4:.2f},{5:.2f} {6:.2f},{7:.2f}\" fill=\"{8}\" "
                 "fill-opacity=\"0.35\" stroke=\"{8}\" stroke-width=\"2\"/>\n",
                 d[0][0], d[0][1], d[1][0], d[1][1], d[2][0], d[2][1], d[3][0], d[3][1], colour);
}

std::string_view verdict_colour(const ChartBody& c) {
  return !c.given ? kChartNotGivenColour : c.inside ? kChartInsideColour : kChartOutsideColour;
}

// The line from a body's dot out through the signs to its label: drawn
// before the signs, which hide its middle.
void leader(Buffer& b, int i, const ChartBody& c, const ChartBox& label) {
  const double r = ring_radius(i), out = kOuter + 3;
  const double ex = px(c.position, out), ey = py(c.position, out);
  double ax, ay;
  nearest(label, ex, ey, ax, ay);
  fmt::format_to(std::back_inserter(b),
                 "<polyline points=\"{:.2f},{:.2f} {:.2f},{:.2f} {:.2f},{:.2f}\" fill=\"none\" stroke=\"{}\" "
                 "stroke-width=\"0.8\" stroke-opacity=\"0.8\"/>\n",
                 px(c.position, r), py(c.position, r), ex, ey, ax, ay, kChartBodyColour[i]);
}

void dot(Buffer& b, int i, const ChartBody& c, const Zodiac& z) {
  const double r = ring_radius(i);
  const char* verdict = !c.given ? "not given" : c.inside ? "inside its widened stretch" : "outside its widened stretch";
  fmt::format_to(std::back_inserter(b),
                 "<circle cx=\"{:.2f}\" cy=\"{:.2f}\" r=\"{}\" fill=\"{}\" stroke=\"white\" stroke-width=\"{}\" "
                 "data-body=\"{}\" data-given=\"{}\"{}><title>{}: {}, {}</title></circle>\n",
                 px(c.position, r), py(c.position, r), kDotRadius, verdict_colour(c), kDotStroke, kav::kBodyName[i],
                 c.given ? 1 : 0, !c.given ? "" : c.inside ? " data-inside=\"1\"" : " data-inside=\"0\"",
                 kav::kBodyName[i], report_text(z, value_of_frame_deg(z, c.position)), verdict);
}

// A label's first line: the body's name (with the space after it) in bold,
// its longitude not.
std::string_view name_part(std::string_view line) {
  const std::size_t space = line.find(' ');
  return space == std::string_view::npos ? line : line.substr(0, space + 1);
}

double line_width(std::string_view line, bool first) {
  const std::string_view bold = first ? name_part(line) : std::string_view();
  return text_width(bold, kLabelFont, true) + text_width(line.substr(bold.size()), kLabelFont);
}

// A label's lines in its box, against the side that faces the wheel; the
// first in the body's colour.
void label(Buffer& b, int i, const ChartLabel& l) {
  const double mid = l.box.x + l.box.w / 2;
  const char* anchor = mid < kCx - 0.6 * l.box.w ? "end" : mid > kCx + 0.6 * l.box.w ? "start" : "middle";
  const double x = anchor[0] == 'e' ? l.box.x + l.box.w : anchor[0] == 's' ? l.box.x : mid;
  // Spaces kept: the one after the bold name ends a tspan.
  fmt::format_to(std::back_inserter(b), "<text xml:space=\"preserve\" font-size=\"{}\" text-anchor=\"{}\" fill=\"#333\">",
                 l.font_size, anchor);
  for (std::size_t k = 0; k < l.lines.size(); ++k) {
    const double y = l.box.y + l.font_size + k * kLabelLine;
    if (k > 0) {
      fmt::format_to(std::back_inserter(b), "<tspan x=\"{:.2f}\" y=\"{:.2f}\">{}</tspan>", x, y, escaped(l.lines[k]));
      continue;
    }
    const std::string name(name_part(l.lines[0]));
    fmt::format_to(std::back_inserter(b),
                   "<tspan x=\"{:.2f}\" y=\"{:.2f}\" fill=\"{}\"><tspan font-weight=\"bold\">{}</tspan>{}</tspan>", x, y,
                   kChartBodyColour[i], escaped(name), escaped(l.lines[0].substr(name.size())));
  }
  fmt::format_to(std::back_inserter(b), "</text>\n");
}

// The legend: the rings from outside in, each in its colour (the stretch
// with its widened ends), then what the marks mean. Each row is centred.
void legend(Buffer& b) {
  constexpr double kFont = 11, kSwatch = 24, kSpace = 6, kItemGap = 14;
  struct Item {
    std::string text;
    int kind;  // 0: a body's swatch (colour), 1: the stretch, 2: the widened part, 3: a point, 4: a dot
    std::string_view colour;
  };
  auto row = [&](double y, const std::vector<Item>& items, const std::string& lead) {
    double total = lead.empty() ? 0 : text_width(lead, kFont) + kSpace;
    for (const Item& it : items) total += kSwatch + kSpace + text_width(it.text, kFont) + kItemGap;
    double x = (kWidth - total + kItemGap) / 2;
    if (!lead.empty()) {
      fmt::format_to(std::back_inserter(b), "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>\n", x, y, lead);
      x += text_width(lead, kFont) + kSpace;
    }
    for (const Item& it : items) {
      const double x0 = x, x1 = x + kSwatch, xm = x + kSwatch / 2;
      switch (it.kind) {
        case 0:
          fmt::format_to(std::back_inserter(b),
                         "<line x1=\"{0:.1f}\" y1=\"{2:.1f}\" x2=\"{1:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\" "
                         "stroke-width=\"{4}\" stroke-opacity=\"0.3\"/>"
                         "<line x1=\"{5:.1f}\" y1=\"{2:.1f}\" x2=\"{6:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\" "
                         "stroke-width=\"{4}\" stroke-opacity=\"0.9\"/>\n",
                         x0, x1, y, it.colour, kArcWidth, x0 + 6, x1 - 6);
          break;
        case 1:
        case 2:
          fmt::format_to(std::back_inserter(b),
                         "<line x1=\"{0:.1f}\" y1=\"{2:.1f}\" x2=\"{1:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\" "
                         "stroke-width=\"{4}\" stroke-opacity=\"{5}\"/>\n",
                         x0, x1, y, it.colour, kArcWidth, it.kind == 1 ? 0.9 : 0.3);
          break;
        case 3:
          fmt::format_to(std::back_inserter(b),
                         "<polygon points=\"{0:.1f},{1:.1f} {2:.1f},{3:.1f} {4:.1f},{1:.1f} {2:.1f},{5:.1f}\" "
                         "fill=\"{6}\" fill-opacity=\"0.35\" stroke=\"{6}\" stroke-width=\"2\"/>\n",
                         xm - 0.75 * kDiamond, y, xm, y - kDiamond, xm + 0.75 * kDiamond, y + kDiamond, it.colour);
          break;
        default:
          fmt::format_to(std::back_inserter(b), "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{}\" fill=\"{}\"/>\n", xm, y,
                         kDotRadius, it.colour);
      }
      x += kSwatch + kSpace;
      fmt::format_to(std::back_inserter(b), "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>\n", x, y, it.text);
      x += text_width(it.text, kFont) + kItemGap;
    }
  };
  std::vector<Item> rings;
  for (int i = 0; i < kav::kBodies; ++i) rings.push_back({kav::kBodyName[i], 0, kChartBodyColour[i]});
  const std::vector<Item> marks = {{"the stretch", 1, "#6b6b6b"},
                                   {"widened by the tolerance", 2, "#6b6b6b"},
                                   {"a point", 3, "#6b6b6b"},
                                   {"inside", 4, kChartInsideColour},
                                   {"outside", 4, kChartOutsideColour},
                                   {"not given", 4, kChartNotGivenColour}};
  fmt::format_to(std::back_inserter(b), "<g id=\"legend\" font-size=\"{}\" fill=\"#333\" dominant-baseline=\"middle\">\n",
                 kFont);
  row(kHeight - 44, rings, "the rings from outside in:");
  row(kHeight - 20, marks, "");
  fmt::format_to(std::back_inserter(b), "</g>\n");
}

}  // namespace

std::string chart_position_text(const Zodiac& z, double frame_deg) {
  const double v = value_of_frame_deg(z, frame_deg);
  if (z.kind == ZodiacKind::Scale) {
    // The constellation that holds the body, the value to four decimals
    // short of the next.
    const int k = std::min(11, static_cast<int>(v));
    return fmt::format("{} {:.4f}", kSignName[k], std::min(k + 0.9999, std::round(v * 1e4) / 1e4));
  }
  // The sign that holds the body, then the minutes within it to the
  // nearest, short of the next sign: a body in Pisces is never written in
  // Aries.
  const int sign = std::min(11, static_cast<int>(v / 30.0));
  const long minutes = std::min(30L * 60 - 1, std::lround((v - 30.0 * sign) * 60.0));
  return fmt::format("{} {}\u00b0{:02}\u2032", kSignName[sign], minutes / 60, minutes % 60);
}

ChartLayout chart_layout(const ChartInput& in) {
  ChartLayout l;
  l.width = kWidth;
  l.height = kHeight;
  l.cx = kCx;
  l.cy = kCy;
  l.top = kTop;
  l.bottom = kBottom;
  // The wheel reaches the boundaries' numbers: their boxes' far corners.
  l.wheel_radius = kOuter + 4;
  const std::array<double, 13> start = sign_starts(in.zodiac);
  for (int k = 0; k < 12; ++k) {
    const double hw = text_width(boundary_text(in.zodiac, start[k]), kNumberFont) / 2, hh = 0.6 * kNumberFont;
    const double x = std::abs(px(start[k], kNumberRadius) - kCx) + hw, y = std::abs(py(start[k], kNumberRadius) - kCy) + hh;
    l.wheel_radius = std::max(l.wheel_radius, std::hypot(x, y));
  }
  std::array<double, kav::kBodies> lon{};
  for (int i = 0; i < kav::kBodies; ++i) {
    const ChartBody& c = in.bodies[i];
    const double r = ring_radius(i), e = kDotRadius + kDotStroke / 2;
    l.dots[i] = {px(c.position, r) - e, py(c.position, r) - e, 2 * e, 2 * e};
    if (c.given && forward(c.lower, c.upper) == 0) {
      ChartBox m{1e9, 1e9, -1e9, -1e9};  // x, y, then the far corner, until made a size
      for (const auto& p : diamond(c.lower, r)) {
        m.x = std::min(m.x, p[0]);
        m.y = std::min(m.y, p[1]);
        m.w = std::max(m.w, p[0]);
        m.h = std::max(m.h, p[1]);
      }
      // Its outline's stroke: a unit each way.
      l.marks.push_back({m.x - 1, m.y - 1, m.w - m.x + 2, m.h - m.y + 2});
    }
    ChartLabel& label = l.labels[i];
    const double v = value_of_frame_deg(in.zodiac, c.position);
    label.lines = {in.zodiac.kind == ZodiacKind::Scale ? std::string(kav::kBodyName[i])
                                                       : fmt::format("{} {:.3f}\u00b0", kav::kBodyName[i], v),
                   chart_position_text(in.zodiac, c.position)};
    label.font_size = kLabelFont;
    double w = 0;
    for (std::size_t k = 0; k < label.lines.size(); ++k) w = std::max(w, line_width(label.lines[k], k == 0));
    label.box.w = w + kLabelPad;
    label.box.h = (label.lines.size() - 1) * kLabelLine + 1.25 * kLabelFont;
    lon[i] = normalised(c.position, 360.0);
  }
  place_labels(l.labels, lon);
  return l;
}

std::string chart_svg(const ChartInput& in) {
  const ChartLayout l = chart_layout(in);
  Buffer b;
  fmt::format_to(std::back_inserter(b),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"{0}\" height=\"{1}\" "
                 "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\">\n"
                 "<rect width=\"{0}\" height=\"{1}\" fill=\"white\"/>\n"
                 "<text x=\"{2}\" y=\"30\" font-size=\"18\" text-anchor=\"middle\" fill=\"#111\">{3}</text>\n"
                 "<text x=\"{2}\" y=\"54\" font-size=\"13\" text-anchor=\"middle\" fill=\"#333\">{4}</text>\n"
                 "<text x=\"{2}\" y=\"74\" font-size=\"12\" text-anchor=\"middle\" fill=\"#666\">zodiac: {5}</text>\n",
                 kWidth, kHeight, kCx, escaped(in.title), escaped(in.subtitle), zodiac_name(in.zodiac));
  if (!in.note.empty())
    fmt::format_to(std::back_inserter(b),
                   "<text x=\"{}\" y=\"92\" font-size=\"12\" text-anchor=\"middle\" fill=\"#666\">{}</text>\n", kCx,
                   escaped(in.note));
  for (int i = 0; i < kav::kBodies; ++i) leader(b, i, in.bodies[i], l.labels[i].box);
  signs(b, in.zodiac);
  for (int i = 0; i < kav::kBodies; ++i) ring(b, i, in.bodies[i]);
  for (int i = 0; i < kav::kBodies; ++i) dot(b, i, in.bodies[i], in.zodiac);
  for (int i = 0; i < kav::kBodies; ++i) label(b, i, l.labels[i]);
  legend(b);
  fmt::format_to(std::back_inserter(b), "</svg>\n");
  return fmt::to_string(b);
}

}  // namespace sky
