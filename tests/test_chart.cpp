// The chart (sky/report/chart.h): what the SVG holds, and that rsvg-convert
// (Debian librsvg2-bin) renders it: the render succeeds at the chart's size
// and draws far more than a blank page of that size; the dots' marks; where
// the layout puts the labels on crowded charts (clear of each other, of the
// dots and marks, of the wheel, on the page) and the dots; the colours
// against the verdicts' and the legend; the positions as a historian reads
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chart_support.h"
#include "common/constants.h"
#include "sky/report/chart.h"
#include "support.h"

namespace {
namespace test_chart {

// rsvg-convert on the PATH, or "".
std::string rsvg_convert() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, colon - at) + "/rsvg-convert";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return "";
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

sky::ChartInput example(const char* zodiac_name) {
  sky::ChartInput in;
  EXPECT_TRUE(sky::find_zodiac(zodiac_name, in.zodiac));
  in.title = "A birth record <lines 3-9> & more";
  in.subtitle = "-0234-10-12 12:00 local mean time, 44.4 E 32.5 N, JD 1635990.875 UT";
  const double t = 5;
  auto arc = [&](double lower, double upper, double position, bool inside) {
    sky::ChartBody c;
    c.given = true;
    c.lower = lower;
    c.upper = upper;
    c.widened_lower = std::fmod(lower - t + 360, 360);
    c.widened_upper = std::fmod(upper + t, 360);
    c.position = position;
    c.inside = inside;
    return c;
  };
  in.bodies[kav::Sun] = arc(270, 300, 282.4, true);
  in.bodies[kav::Moon] = arc(310, 320, 323.9, true);  // in the widened part
  in.bodies[kav::Saturn] = arc(120, 150, 161.0, false);
  in.bodies[kav::Jupiter] = arc(350, 10, 2.5, true);  // through 0
  in.bodies[kav::Mars].position = 200.0;              // not given
  in.bodies[kav::Venus] = arc(315, 315, 318.0, true);  // a point
  in.bodies[kav::Mercury] = arc(260, 250, 255.0, true);
  in.bodies[kav::Mercury].widened_lower = in.bodies[kav::Mercury].widened_upper = 0;  // the whole circle
  return in;
}

TEST(Chart, SvgHoldsTheWheel) {
  const std::string svg = sky::chart_svg(example("babylonian-huber"));
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  for (std::string_view sign : sky::kSignName) EXPECT_EQ(count(svg, ">" + std::string(sign) + "<"), 1u) << sign;
  for (const char* body : kav::kBodyName) EXPECT_EQ(count(svg, std::string(">") + body + " "), 1u) << body;
  EXPECT_NE(svg.find("A birth record &lt;lines 3-9&gt; &amp; more"), std::string::npos);
  EXPECT_NE(svg.find("zodiac: babylonian-huber"), std::string::npos);
  EXPECT_EQ(count(svg, "r=\"6\" fill=\"#cb2821\""), 2u);  // Saturn's miss, and the legend
  EXPECT_EQ(count(svg, "r=\"6\" fill=\"#1e8449\""), 6u);  // five inside, and the legend
  EXPECT_EQ(count(svg, "r=\"6\" fill=\"#555\""), 2u);     // Mars, not given, and the legend
  // The scale's unequal constellations: the boundaries' J2000 longitudes.
  const std::string scale = sky::chart_svg(example("scale"));
  EXPECT_NE(scale.find(">31.6<"), std::string::npos);
  EXPECT_NE(scale.find(">349.6<"), std::string::npos);
}

TEST(Chart, RsvgConvertRendersIt) {
  const std::string rsvg = rsvg_convert();
  if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert not found (Debian package librsvg2-bin): the chart is not rendered";
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("chart.svg"), sky::chart_svg(example("tropical")));
  testsupport::write_file(dir.file("blank.svg"),
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"800\">"
                          "<rect width=\"720\" height=\"800\" fill=\"white\"/></svg>\n");
  auto render = [&](const std::string& in, const std::string& out) {
    testsupport::Command c;
    c.argv = {rsvg, "-f", "png", "-o", dir.file(out), dir.file(in)};
    c.cwd = dir.path();
    const testsupport::ProcessResult r = testsupport::run(c);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return testsupport::read_file(dir.file(out));
  };
  const std::string png = render("chart.svg", "chart.png");
  const std::string blank = render("blank.svg", "blank.png");
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR (uncompressed): width and height, big-endian, at bytes 16 and 20.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 720);
  EXPECT_EQ(be32(20), 800);
  // A blank page compresses to almost nothing; the wheel does not.
  EXPECT_GT(png.size(), 8 * blank.size()) << png.size() << " against " << blank.size();
}

// Each dot carries its body and the verdict its colour shows; the example's
// Saturn is outside, Mars not given, the others inside.
TEST(Chart, DotsCarryTheirBodiesAndVerdicts) {
  const std::array<charttest::Dot, kav::kBodies> dots = charttest::dots(sky::chart_svg(example("tropical")));
  const std::array<const char*, kav::kBodies> inside = {"1", "1", "0", "1", "", "1", "1"};
  for (int b = 0; b < kav::kBodies; ++b) {
    SCOPED_TRACE(kav::kBodyName[b]);
    ASSERT_TRUE(dots[b].found);
    EXPECT_EQ(dots[b].given, b == kav::Mars ? "0" : "1");
    EXPECT_EQ(dots[b].inside, inside[b]);
    EXPECT_EQ(dots[b].fill, b == kav::Mars           ? sky::kChartNotGivenColour
                            : inside[b][0] == '1' ? sky::kChartInsideColour
                                                  : sky::kChartOutsideColour);
  }
}

// ---- the layout ----

bool meet(const sky::ChartBox& a, const sky::ChartBox& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string text_of(const sky::ChartBox& b) {
  return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") " + std::to_string(b.w) + " x " +
         std::to_string(b.h);
}

// Characters of UTF-8 text (its bytes less the continuation bytes).
std::size_t characters(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

// The distances from (x, y) to a box's nearest and farthest points.
double nearest_distance(const sky::ChartBox& b, double x, double y) {
  return std::hypot(std::clamp(x, b.x, b.x + b.w) - x, std::clamp(y, b.y, b.y + b.h) - y);
}
double farthest_distance(const sky::ChartBox& b, double x, double y) {
  return std::hypot(std::max(std::abs(b.x - x), std::abs(b.x + b.w - x)),
                    std::max(std::abs(b.y - y), std::abs(b.y + b.h - y)));
}

// What makes a layout readable: every label on the page between the titles
// and the legend, no smaller than its text, outside the wheel (so clear of
// every arc, sign and boundary number), and clear of the other labels and of
// every dot and point mark; the dots and marks inside the wheel.
void expect_readable(const sky::ChartLayout& l) {
  std::vector<sky::ChartBox> drawn(l.dots.begin(), l.dots.end());
  drawn.insert(drawn.end(), l.marks.begin(), l.marks.end());
  for (const sky::ChartBox& d : drawn) EXPECT_LE(farthest_distance(d, l.cx, l.cy), l.wheel_radius) << text_of(d);
  for (int i = 0; i < kav::kBodies; ++i) {
    const sky::ChartLabel& label = l.labels[i];
    const sky::ChartBox& b = label.box;
    SCOPED_TRACE(std::string(kav::kBodyName[i]) + "'s label " + text_of(b));
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, l.width);
    EXPECT_GE(b.y, l.top);
    EXPECT_LE(b.y + b.h, l.bottom);
    // A sans-serif face's characters average over half an em (DejaVu
    // Sans: digits 0.64, small letters about 0.6); lines are a font size
    // high at least.
    std::size_t longest = 0;
    for (const std::string& line : label.lines) longest = std::max(longest, characters(line));
    EXPECT_GE(b.w, 0.5 * label.font_size * static_cast<double>(longest));
    EXPECT_GE(b.h, label.font_size * static_cast<double>(label.lines.size()));
    EXPECT_GT(nearest_distance(b, l.cx, l.cy), l.wheel_radius);
    for (int j = i + 1; j < kav::kBodies; ++j)
      EXPECT_FALSE(meet(b, l.labels[j].box)) << kav::kBodyName[j] << "'s label " << text_of(l.labels[j].box);
    for (const sky::ChartBox& d : drawn) EXPECT_FALSE(meet(b, d)) << "a dot or mark " << text_of(d);
  }
}

// One body: a stretch of 10 degrees around its place ('a'), a point at its
// place under its dot ('p'), or not given ('-'); widened by 3 degrees.
sky::ChartBody body_at(double position, char kind, bool inside) {
  sky::ChartBody c;
  c.position = std::fmod(position + 360.0, 360.0);
  c.given = kind != '-';
  c.lower = kind == 'p' ? c.position : std::fmod(c.position + 355.0, 360.0);
  c.upper = kind == 'p' ? c.position : std::fmod(c.position + 5.0, 360.0);
  c.widened_lower = std::fmod(c.lower + 357.0, 360.0);
  c.widened_upper = std::fmod(c.upper + 3.0, 360.0);
  c.inside = inside;
  return c;
}

sky::ChartInput chart_of(const char* zodiac, const std::array<double, kav::kBodies>& position,
                         const std::string& kinds) {
  sky::ChartInput in;
  EXPECT_TRUE(sky::find_zodiac(zodiac, in.zodiac));
  for (int b = 0; b < kav::kBodies; ++b) in.bodies[b] = body_at(position[b], kinds[b], b % 2 == 0);
  return in;
}

// Crowds anywhere on the circle: the seven bodies `spread` degrees apart in
// body order around a longitude, every tenth of the circle, in both kinds of
// zodiac; points and stretches mixed, Mars not given.
TEST(ChartLayout, CrowdsAnywhereKeepTheirLabelsApart) {
  for (const char* zodiac : {"tropical", "scale"})
    for (int centre = 0; centre < 360; centre += 10)
      for (double spread : {0.0, 0.5, 2.0, 6.0}) {
        SCOPED_TRACE(std::string(zodiac) + " around " + std::to_string(centre) + ", " + std::to_string(spread) +
                     " degrees apart");
        std::array<double, kav::kBodies> position{};
        for (int b = 0; b < kav::kBodies; ++b) position[b] = centre + (b - 3) * spread;
        expect_readable(sky::chart_layout(chart_of(zodiac, position, centre % 20 ? "papa-ap" : "aapp-pa")));
      }
}

TEST(ChartLayout, HardCrowdsKeepTheirLabelsApart) {
  struct Case {
    const char* name;
    const char* zodiac;
    std::array<double, kav::kBodies> position;
    const char* kinds;
  };
  const Case cases[] = {
      {"on both sides of 0", "tropical", {359.9, 0.1, 359.5, 0.4, 358.9, 1.2, 0.0}, "apapa-p"},
      {"the widest first lines (mercury 359.999) at the page's left side", "tropical",
       {359.999, 359.998, 359.997, 359.996, 359.995, 359.994, 359.993}, "aaaaaaa"},
      {"every body a point under its dot, at the top", "tropical", {270, 270, 270, 270, 270, 270, 270}, "ppppppp"},
      {"two crowds facing each other", "tropical", {0, 180, 1, 181, 2, 182, 3}, "papapap"},
      {"in reverse order of the rings at the bottom", "lahiri", {93, 92, 91, 90, 89, 88, 87}, "aaa-aaa"},
      {"the scale's constellations meeting at 31.6", "scale", {31.0, 31.5, 32.0, 32.5, 33.0, 30.5, 30.0}, "apapapa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_readable(sky::chart_layout(chart_of(c.zodiac, c.position, c.kinds)));
  }
}

// The ray from the centre at a longitude passes through a box: points every
// half unit from the centre outward, one inside.
bool ray_meets(const sky::ChartLayout& l, double lon_deg, const sky::ChartBox& b) {
  const double ux = -std::cos(lon_deg * kav::kDegToRad), uy = std::sin(lon_deg * kav::kDegToRad);
  for (double r = 0; r < l.width; r += 0.5) {
    const double x = l.cx + r * ux, y = l.cy + r * uy;
    if (x >= b.x && x <= b.x + b.w && y >= b.y && y <= b.y + b.h) return true;
  }
  return false;
}

// With room, a label stays at its body: the ray to its body's longitude
// (0 to the left of the centre, counter-clockwise, so 90 straight down the
// page) passes through its box.
TEST(ChartLayout, LabelsWithRoomStayAtTheirBodies) {
  const sky::ChartLayout l = sky::chart_layout(chart_of("tropical", {5, 55, 105, 155, 205, 255, 305}, "apapa-p"));
  expect_readable(l);
  for (int b = 0; b < kav::kBodies; ++b)
    EXPECT_TRUE(ray_meets(l, 5 + 50 * b, l.labels[b].box)) << kav::kBodyName[b] << " " << text_of(l.labels[b].box);
}

// The dots on their rings, the sun's outermost and Mercury's innermost (the
// legend's order), at their longitudes: 0 at nine o'clock, 90 below the
// centre (the page's y runs down), 180 at three, 270 above.
TEST(ChartLayout, DotsSitOnTheirRingsAtTheirLongitudes) {
  struct Case {
    double lon, ux, uy;
  };
  for (const Case& c : {Case{0, -1, 0}, Case{90, 0, 1}, Case{180, 1, 0}, Case{270, 0, -1}}) {
    SCOPED_TRACE(c.lon);
    const sky::ChartLayout l = sky::chart_layout(chart_of("tropical", {c.lon, c.lon, c.lon, c.lon, c.lon, c.lon, c.lon},
                                                          "aaaaaaa"));
    double last = l.wheel_radius;
    for (int b = 0; b < kav::kBodies; ++b) {
      const double x = l.dots[b].x + l.dots[b].w / 2 - l.cx, y = l.dots[b].y + l.dots[b].h / 2 - l.cy;
      const double r = std::hypot(x, y);
      EXPECT_NEAR(x / r, c.ux, 1e-9) << kav::kBodyName[b];
      EXPECT_NEAR(y / r, c.uy, 1e-9) << kav::kBodyName[b];
      EXPECT_LT(r, last) << kav::kBodyName[b] << "'s ring inside the one before";
      last = r;
    }
  }
}

// ---- colours ----

// CIE L*a*b* (D65) of an sRGB colour, "#rgb" or "#rrggbb".
std::array<double, 3> lab(std::string_view hex) {
  auto digit = [&](std::size_t k) { return std::stoi(std::string(hex.substr(k, 1)), nullptr, 16); };
  std::array<double, 3> c{};
  for (int k = 0; k < 3; ++k) {
    const int v = hex.size() == 4 ? 17 * digit(1 + k) : 16 * digit(1 + 2 * k) + digit(2 + 2 * k);
    const double s = v / 255.0;
    c[k] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  }
  const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : t * 24389.0 / 27 / 116 + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double delta_e(std::string_view a, std::string_view b) {
  const std::array<double, 3> p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// No body's colour is near a verdict's, nor two bodies' near each other.
// Delta E (CIE 1976): 2.3 is a just noticeable difference; a small dot on a
// thin arc of a colour under about 30 from its own is easily taken for it
// (a brick red at 19 from the red of "outside" was).
TEST(ChartColours, NoBodyWearsAVerdictsColour) {
  EXPECT_NEAR(delta_e("#ffffff", "#000000"), 100, 0.01);  // the scale: white to black
  const std::array<std::string_view, 3> verdict = {sky::kChartInsideColour, sky::kChartOutsideColour,
                                                   sky::kChartNotGivenColour};
  for (int b = 0; b < kav::kBodies; ++b) {
    SCOPED_TRACE(kav::kBodyName[b]);
    EXPECT_GE(delta_e(sky::kChartBodyColour[b], sky::kChartInsideColour), 30);
    EXPECT_GE(delta_e(sky::kChartBodyColour[b], sky::kChartOutsideColour), 30);
    for (int c = b + 1; c < kav::kBodies; ++c)
      EXPECT_GE(delta_e(sky::kChartBodyColour[b], sky::kChartBodyColour[c]), 20) << kav::kBodyName[c];
  }
  for (int v = 0; v < 3; ++v)
    for (int w = v + 1; w < 3; ++w) EXPECT_GE(delta_e(verdict[v], verdict[w]), 30) << verdict[v] << " " << verdict[w];
}

// The legend shows what the drawing uses: each body's colour, its ring
// named in the rings' order from outside in, the widened part, the point's
// mark, and the three verdicts; the drawing uses each given body's colour.
TEST(ChartColours, TheLegendShowsTheDrawingsColours) {
  const std::string svg = sky::chart_svg(example("tropical"));
  const std::size_t at = svg.find("<g id=\"legend\"");
  ASSERT_NE(at, std::string::npos);
  const std::string legend = svg.substr(at, svg.find("</g>", at) - at);
  const std::string drawing = svg.substr(0, at);
  std::size_t last = 0;
  for (int b = 0; b < kav::kBodies; ++b) {
    SCOPED_TRACE(kav::kBodyName[b]);
    const std::string colour(sky::kChartBodyColour[b]);
    EXPECT_NE(legend.find("stroke=\"" + colour + "\""), std::string::npos);
    const std::size_t name = legend.find(std::string(">") + kav::kBodyName[b] + "<");
    ASSERT_NE(name, std::string::npos);
    EXPECT_GT(name, last) << "the rings in order";
    last = name;
    if (b != kav::Mars) {
      EXPECT_NE(drawing.find("stroke=\"" + colour + "\" stroke-width=\"9.0\""), std::string::npos) << "its arc";
    }
  }
  for (std::string_view verdict : {sky::kChartInsideColour, sky::kChartOutsideColour, sky::kChartNotGivenColour})
    EXPECT_NE(legend.find("fill=\"" + std::string(verdict) + "\""), std::string::npos) << verdict;
  for (const char* text : {">outside<", ">inside<", ">not given<", ">widened by the tolerance<", "<polygon"})
    EXPECT_NE(legend.find(text), std::string::npos) << text;
}

// ---- positions ----

// Positions as a historian reads them, by hand: the sign is the whole
// 30-degree part, then degrees and minutes (60 to a degree) to the nearest
// minute; on the scale, linear inside each constellation between its
// boundaries (J2000 degrees, the whole degree plus 1.5555556), to four
// decimals. Neither is written in the next sign.
TEST(ChartPositions, WrittenAsAHistorianReadsThem) {
  struct Case {
    const char* zodiac;
    double deg;
    const char* text;
  };
  const Case cases[] = {
      // 110.2833 - 90 = 20.2833 deg in Cancer; 0.2833 x 60 = 16.998 minutes.
      {"tropical", 110.2833, "Cancer 20\u00b017\u2032"},
      // 359.99 - 330 = 29.99 deg in Pisces; 0.99 x 60 = 59.4 minutes.
      {"tropical", 359.99, "Pisces 29\u00b059\u2032"},
      {"tropical", 0, "Aries 0\u00b000\u2032"},
      // 359 deg 59.7 min is still in Pisces: its last minute, not Aries 0.
      {"tropical", 359.995, "Pisces 29\u00b059\u2032"},
      // 59.9999 is in Taurus: the same.
      {"tropical", 59.9999, "Taurus 29\u00b059\u2032"},
      // -0.5 deg is 359.5: Pisces 29 deg 30 min.
      {"tropical", -0.5, "Pisces 29\u00b030\u2032"},
      // A sidereal zodiac's own degrees: 45.05 - 30 = 15.05 deg, 3 minutes.
      {"babylonian-huber", 45.05, "Taurus 15\u00b003\u2032"},
      // Cancer runs from 118.5555556 to 137.5555556: its middle is 3.5.
      {"scale", 128.0555556, "Cancer 3.5000"},
      // Pisces runs from 349.5555556 to 391.5555556 (42 deg): 10 is 20.4444444
      // deg in, 11 + 20.4444444 / 42 = 11.48677.
      {"scale", 10.0, "Pisces 11.4868"},
      // 1e-6 deg before Cancer's start is in Gemini: 2.99999996 by the scale.
      {"scale", 118.5555546, "Gemini 2.9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zodiac) + " " + std::to_string(c.deg));
    sky::Zodiac z;
    ASSERT_TRUE(sky::find_zodiac(c.zodiac, z));
    EXPECT_EQ(sky::chart_position_text(z, c.deg), c.text);
  }
  // The chart writes them, UTF-8, with the zodiac's degrees as the report
  // writes them (three decimals).
  sky::ChartInput in = chart_of("tropical", {110.2833, 359.99, 0, 200, 210, 220, 230}, "aaaa-aa");
  const sky::ChartLayout l = sky::chart_layout(in);
  EXPECT_EQ(l.labels[kav::Sun].lines.back(), "Cancer 20\u00b017\u2032");
  EXPECT_NE(l.labels[kav::Sun].lines.front().find("110.283"), std::string::npos);
  const std::string svg = sky::chart_svg(in);
  for (const char* text : {"Cancer 20\xc2\xb0" "17\xe2\x80\xb2", "Pisces 29\xc2\xb0" "59\xe2\x80\xb2", "359.990",
                           "Aries 0\xc2\xb0" "00\xe2\x80\xb2"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

}  // namespace test_chart
}  // namespace
