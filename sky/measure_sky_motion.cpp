// Measures the largest motions of the seven bodies' sky longitudes over the
// coverage of the installed ephemeris files, for sky/sky_motion.h:
//   measure_sky_motion [FIRST_YEAR LAST_YEAR]    (default: the whole coverage)
// Prints, in degrees: the largest change between consecutive days, apparent
// and geometric, geocentric; and, over sample spans of two centuries, the
// largest change within one day (hourly instants) and between consecutive
// days, over two sample spans of 20 years (-3000 and 1980), for the apparent
// geocentric bodies and for topocentric positions at latitudes 0, 30, 60.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/sky_ephemeris.h"
#include "sky/sky_motion_measure.h"

namespace {

int g_argc;
char** g_argv;

void print(const char* what, const std::array<double, sky::kBodies>& m) {
  std::printf("%-34s", what);
  for (double v : m) std::printf(" %12.8f", v);
  std::printf("\n");
  std::fflush(stdout);
}

void body() {
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  double first = info.first_tt, last = info.last_tt;
  if (g_argc == 3) {
    first = calendar::calendar_to_jd(std::atoi(g_argv[1]), 1, 1);
    last = calendar::calendar_to_jd(std::atoi(g_argv[2]), 12, 31);
  }
  first = std::floor(first) + 1.0;  // whole days inside the coverage
  std::printf("%s %s, JD %.1f to %.1f (TT)\n", sky::kind_text(info).c_str(), info.version.c_str(),
              first, last);
  std::printf("%-34s", "degrees");
  for (const char* n : sky::kBodyName) std::printf(" %12s", n);
  std::printf("\n");

  sky::Observer apparent, geometric;
  geometric.geometric = true;
  std::array<double, sky::kBodies> m{};
  sky::measure_daily_change(sky::position_request(info, apparent), first, last, m);
  print("daily, apparent geocentric", m);
  m = {};
  sky::measure_daily_change(sky::position_request(info, geometric), first, last, m);
  print("daily, geometric geocentric", m);

  // Within one day, hourly, on two sample spans far apart.
  const double spans[2][2] = {
      {calendar::calendar_to_jd(-3000, 1, 1), calendar::calendar_to_jd(-2980, 1, 1)},
      {calendar::calendar_to_jd(1980, 1, 1), calendar::calendar_to_jd(2000, 1, 1)}};
  m = {};
  for (const auto& s : spans) sky::measure_within_day(sky::position_request(info, apparent), s[0], s[1], 24, m);
  print("within a day, apparent geocentric", m);
  for (double lat : {0.0, 30.0, 60.0}) {
    sky::Observer topo;
    topo.topocentric = true;
    topo.lat_deg = lat;
    std::array<double, sky::kBodies> t{}, d{};
    for (const auto& s : spans) {
      const sky::PositionRequest r = sky::position_request(info, topo);
      sky::measure_within_day(r, s[0], s[1], 24, t);
      sky::measure_daily_change(r, s[0], s[1], d);
    }
    char what[64];
    std::snprintf(what, sizeof what, "within a day, topocentric lat %.0f", lat);
    print(what, t);
    std::snprintf(what, sizeof what, "daily, topocentric lat %.0f", lat);
    print(what, d);
  }
  sky::close_ephemeris();
}

}  // namespace

int main(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  try {
    body();
  } catch (const io::Stop& s) {
    std::fprintf(stderr, "%s\n", s.text.c_str());
    return 1;
  }
  return 0;
}
