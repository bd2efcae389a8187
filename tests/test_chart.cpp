// The chart (sky/chart.h): what the SVG holds, and that rsvg-convert (Debian
// librsvg2-bin) renders it: the render succeeds at the chart's size and
// draws far more than a blank page of that size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace test_chart
}  // namespace
