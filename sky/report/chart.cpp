#include "sky/report/chart.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

#include "common/constants.h"
#include "sky/ephemeris/angles.h"
#include "zodiac/csn.h"

namespace sky {
namespace {

constexpr double kWidth = 720, kHeight = 800;
constexpr double kCx = 360, kCy = 430;
constexpr double kOuter = 300, kInner = 252;  // the ring of the signs
constexpr double kTrack0 = 228, kTrackStep = 24;  // the bodies' rings, sun outermost
constexpr double kArcWidth = 11;

// One colour per body (report order), and the verdict colours.
constexpr const char* kBodyColour[kav::kBodies] = {"#d4a017", "#7f7f9f", "#8c6d46", "#c2703d",
                                                   "#b03a2e", "#2e86c1", "#6c3483"};
constexpr const char* kInside = "#1e8449";
constexpr const char* kOutside = "#cb2821";

double forward(double from, double to) { return forward_arc(from, to, 360.0); }

// The point at longitude lon (degrees) and radius r.
double px(double lon, double r) { return kCx - r * std::cos(lon * kav::kDegToRad); }
double py(double lon, double r) { return kCy + r * std::sin(lon * kav::kDegToRad); }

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
void arc(Buffer& b, double r, double lon, double len, const char* colour, double width, double opacity) {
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

// The twelve signs (or constellations): alternate shading, boundaries with
// their longitudes, names in the middle.
void signs(Buffer& b, const Zodiac& z) {
  std::array<double, 13> start{};
  for (int k = 0; k < 12; ++k) start[k] = z.kind == ZodiacKind::Scale ? zodiac::cs_boundary[k] : 30.0 * k;
  start[12] = start[0] + 360.0;
  const double mid = (kOuter + kInner) / 2;
  for (int k = 0; k < 12; ++k) {
    const double len = start[k + 1] - start[k];
    arc(b, mid, start[k], len, k % 2 ? "#dfe3e8" : "#f0f2f5", kOuter - kInner, 1.0);
    const double centre = start[k] + len / 2;
    fmt::format_to(std::back_inserter(b),
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"13\" text-anchor=\"middle\" "
                   "dominant-baseline=\"middle\" fill=\"#333\">{}</text>\n",
                   px(centre, mid), py(centre, mid), kSignName[k]);
    fmt::format_to(std::back_inserter(b),
                   "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#888\" stroke-width=\"1\"/>\n",
                   px(start[k], 60), py(start[k], 60), px(start[k], kOuter + 4), py(start[k], kOuter + 4));
    fmt::format_to(std::back_inserter(b),
                   "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"10\" text-anchor=\"middle\" "
                   "dominant-baseline=\"middle\" fill=\"#666\">{}</text>\n",
                   px(start[k], kOuter + 16), py(start[k], kOuter + 16),
                   z.kind == ZodiacKind::Scale ? fmt::format("{:.1f}", std::fmod(start[k], 360.0))
                                               : fmt::format("{:.0f}", start[k]));
  }
  arc(b, kOuter, 0, 360, "#888", 1, 1.0);
  arc(b, kInner, 0, 360, "#888", 1, 1.0);
}

// One body's ring: its stretch, widened part lighter; its position.
void body(Buffer& b, int i, const ChartBody& c) {
  const double r = kTrack0 - i * kTrackStep;
  const char* colour = kBodyColour[i];
  arc(b, r, 0, 360, "#cccccc", 0.6, 1.0);
  if (c.given) {
    const double wlen = c.widened_lower == c.widened_upper ? 360.0 : forward(c.widened_lower, c.widened_upper);
    arc(b, r, c.widened_lower, wlen, colour, kArcWidth, 0.3);
    const double len = forward(c.lower, c.upper);
    if (len > 0) {
      arc(b, r, c.lower, len, colour, kArcWidth, 0.9);
    } else {  // a point: a short bar across the ring
      fmt::format_to(std::back_inserter(b),
                     "<line x1=\"{:.2f}\" y1=\"{:.2f}\" x2=\"{:.2f}\" y2=\"{:.2f}\" stroke=\"{}\" stroke-width=\"3\"/>\n",
                     px(c.lower, r - 7), py(c.lower, r - 7), px(c.lower, r + 7), py(c.lower, r + 7), colour);
    }
  }
  const char* verdict = !c.given ? "#555" : c.inside ? kInside : kOutside;
  fmt::format_to(std::back_inserter(b),
                 "<circle cx=\"{:.2f}\" cy=\"{:.2f}\" r=\"6\" fill=\"{}\" stroke=\"white\" stroke-width=\"1.5\"/>\n",
                 px(c.position, r), py(c.position, r), verdict);
  fmt::format_to(std::back_inserter(b),
                 "<text x=\"{:.2f}\" y=\"{:.2f}\" font-size=\"11\" fill=\"{}\" dominant-baseline=\"middle\">"
                 "{} {:.1f}</text>\n",
                 px(c.position - 2.2, r) + 8, py(c.position - 2.2, r), verdict, kav::kBodyName[i], c.position);
}

void legend(Buffer& b) {
  const double y = kHeight - 28;
  fmt::format_to(std::back_inserter(b),
                 "<g font-size=\"12\" fill=\"#333\" dominant-baseline=\"middle\">\n"
                 "<line x1=\"40\" y1=\"{0}\" x2=\"70\" y2=\"{0}\" stroke=\"#2e86c1\" stroke-width=\"{1}\" "
                 "stroke-opacity=\"0.9\"/><text x=\"78\" y=\"{0}\">stretch</text>\n"
                 "<line x1=\"150\" y1=\"{0}\" x2=\"180\" y2=\"{0}\" stroke=\"#2e86c1\" stroke-width=\"{1}\" "
                 "stroke-opacity=\"0.3\"/><text x=\"188\" y=\"{0}\">widened by the tolerance</text>\n"
                 "<circle cx=\"370\" cy=\"{0}\" r=\"6\" fill=\"{2}\"/><text x=\"382\" y=\"{0}\">inside</text>\n"
                 "<circle cx=\"450\" cy=\"{0}\" r=\"6\" fill=\"{3}\"/><text x=\"462\" y=\"{0}\">outside</text>\n"
                 "<circle cx=\"540\" cy=\"{0}\" r=\"6\" fill=\"#555\"/><text x=\"552\" y=\"{0}\">not given</text>\n"
                 "</g>\n",
                 y, kArcWidth, kInside, kOutside);
}

}  // namespace

std::string chart_svg(const ChartInput& in) {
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
  signs(b, in.zodiac);
  for (int i = 0; i < kav::kBodies; ++i) body(b, i, in.bodies[i]);
  legend(b);
  fmt::format_to(std::back_inserter(b), "</svg>\n");
  return fmt::to_string(b);
}

}  // namespace sky
