// Measures how far the seven bodies' sky longitudes move, and writes the
// tables of sky/ephemeris/motion.h (generate/sky/make-sky-motion.sh runs it):
//   measure_sky_motion --part apparent PART_A    (each of the two may run
//   measure_sky_motion --part geometric PART_G    at once, on its own core)
//   measure_sky_motion OUTPUT_FILE PART_A PART_G
// A part covers the whole coverage of the installed files, or FIRST_YEAR
// LAST_YEAR after the part file (for trying the tool, not for the committed
// tables). The last command writes, in degrees:
//   - kSkyMotion: by slot, the largest forward and backward displacement
//     from a whole day (0h TT) to any of the 1 .. kBoundSpanDays[i] whole
//     days after, geocentric, the larger of apparent and geometric;
//   - kParallaxDeg: the largest |topocentric - geocentric| longitude, hourly
//     over two sample spans of 10 years (from -3000 and from 1980) at
//     latitudes 0, 30, 60 and -45 at sea level;
//   - kForwardPerMinuteDeg / kBackwardPerMinuteDeg: the largest forward and
//     backward change over 10 minutes, divided by 10, over two sample spans
//     of 2 years, geocentric apparent and geometric and topocentric apparent
//     at those latitudes.
// About 2.5 minutes of processor time per variant over the whole coverage
// (swe_calc about 1.5 us a body); progress on standard error.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/ephemeris/ephemeris.h"
#include "generate/motion_measure.h"
#include "generate/sky/sky_motion_measure.h"

namespace {

const char* g_what = "";

void progress(double share) {
  std::fprintf(stderr, "\r%s: %5.1f %%", g_what, 100.0 * share);
  if (share >= 1.0) std::fprintf(stderr, "\n");
}

// Whole days (0h TT) from first_year to last_year, or of the whole coverage.
void day_range(const sky::EphemerisInfo& info, const char* first_year, const char* last_year,
               double& first, double& last) {
  first = info.first_tt;
  last = info.last_tt;
  if (first_year != nullptr) {
    first = calendar::calendar_to_jd(std::atoi(first_year), 1, 1);
    last = calendar::calendar_to_jd(std::atoi(last_year), 12, 31);
  }
  first = std::ceil(first - 0.5) + 0.5;
  last = std::floor(last - 0.5) + 0.5;
}

// measure_sky_motion --part apparent|geometric PART_FILE [FIRST_YEAR LAST_YEAR]
void part(int argc, char** argv) {
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  double first, last;
  day_range(info, argc == 6 ? argv[4] : nullptr, argc == 6 ? argv[5] : nullptr, first, last);
  sky::Observer observer;
  observer.geometric = std::string(argv[2]) == "geometric";
  g_what = argv[2];
  zodiac::MotionBound bound[kav::kSlots] = {};
  sky::measure_motion_bounds(sky::position_request(info, observer), first, last, bound, progress);
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) io::fail_line(std::string("cannot write ") + argv[3]);
  std::fprintf(out, "%s %.1f %.1f\n", argv[2], first, last);
  for (const auto& b : bound)
    for (const auto* row : {b.forward, b.backward})
      for (int i = 0; i < zodiac::kBoundSpans; ++i) std::fprintf(out, "%.17g\n", row[i]);
  if (std::fclose(out) != 0) io::fail_line(std::string("cannot write ") + argv[3]);
  sky::close_ephemeris();
}

// The parts (argv[2..]): the larger of each entry, the days they cover and
// the names of their variants.
void read_parts(int argc, char** argv, zodiac::MotionBound (&bound)[kav::kSlots], double& first, double& last,
                std::string& variants) {
  for (int a = 2; a < argc; ++a) {
    std::FILE* in = std::fopen(argv[a], "r");
    if (in == nullptr) io::fail_line(std::string("cannot read ") + argv[a]);
    char variant[32];
    double f, l;
    if (std::fscanf(in, "%31s %lf %lf", variant, &f, &l) != 3) io::fail_line(std::string("bad part ") + argv[a]);
    if (a > 2 && (f != first || l != last)) io::fail_line(std::string("parts of different days: ") + argv[a]);
    first = f;
    last = l;
    variants += (a > 2 ? " and " : "") + std::string(variant);
    for (auto& b : bound)
      for (auto* row : {b.forward, b.backward})
        for (int i = 0; i < zodiac::kBoundSpans; ++i) {
          double v;
          if (std::fscanf(in, "%lf", &v) != 1) io::fail_line(std::string("short part ") + argv[a]);
          row[i] = std::max(row[i], v);
        }
    std::fclose(in);
  }
}

// measure_sky_motion OUTPUT_FILE PART_FILE...
void body(int argc, char** argv) {
  const char* output_path = argv[1];
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  zodiac::MotionBound bound[kav::kSlots] = {};
  double first = 0, last = 0;
  std::string variants;
  read_parts(argc, argv, bound, first, last, variants);

  // Sample spans for the parallax and the motion within minutes.
  const double spans[2] = {calendar::calendar_to_jd(-3000, 1, 1), calendar::calendar_to_jd(1980, 1, 1)};
  const double latitudes[4] = {0.0, 30.0, 60.0, -45.0};
  std::array<double, kav::kBodies> parallax{}, forward{}, backward{};
  const double ten_minutes = 10.0 / 1440.0;
  std::fprintf(stderr, "parallax and motion within minutes on sample spans\n");
  for (const double s : spans) {
    const sky::PositionRequest geo = sky::position_request(info, apparent);
    sky::measure_steps(geo, s, s + 2 * 365.25, ten_minutes, forward, backward);
    sky::measure_steps(sky::position_request(info, geometric), s, s + 2 * 365.25, ten_minutes, forward,
                       backward);
    for (const double lat : latitudes) {
      sky::Observer topo;
      topo.topocentric = true;
      topo.lat_deg = lat;
      topo.lon_east_deg = 10.0 * lat;  // places round the Earth as well
      const sky::PositionRequest r = sky::position_request(info, topo);
      sky::measure_parallax(geo, r, s, s + 10 * 365.25, 1.0 / 24.0, parallax);
      sky::measure_steps(r, s, s + 2 * 365.25, ten_minutes, forward, backward);
    }
  }
  for (int b = 0; b < kav::kBodies; ++b) {
    forward[b] /= 10.0;
    backward[b] /= 10.0;
  }

  std::FILE* out = generate::open_table(output_path, "bash generate/sky/make-sky-motion.sh");
  std::fprintf(out,
               "// With %s, library %s, the files of %s.\n"
               "// Degrees. kSkyMotion, by slot: the largest forward, then backward,\n"
               "// displacement from a whole day to any of the 1 .. kBoundSpanDays[i] whole\n"
               "// days after, geocentric, the larger of %s, every day at 0h TT\n"
               "// from JD %.1f to JD %.1f.\n",
               sky::kind_text(info).c_str(), info.version.c_str(),
               info.planet_file.substr(0, info.planet_file.find_last_of('/') + 1).c_str(), variants.c_str(),
               first, last);
  generate::write_motion_table(out, "", "kSkyMotion", bound);
  generate::write_body_row(out,
                           "Body order. Largest |topocentric - geocentric| longitude, hourly over 10\n"
                           "years from -3000 and from 1980, latitudes 0, 30, 60, -45 at sea level.",
                           "kParallaxDeg", parallax);
  generate::write_body_row(out,
                           "Body order. Largest forward and backward change in 10 minutes, per minute,\n"
                           "over 2 years from -3000 and from 1980, geocentric apparent and geometric\n"
                           "and topocentric apparent at those latitudes.",
                           "kForwardPerMinuteDeg", forward);
  generate::write_body_row(out, "", "kBackwardPerMinuteDeg", backward);
  generate::close_table(out, output_path);
  sky::close_ephemeris();
}

}  // namespace

int main(int argc, char** argv) {
  const bool is_part = argc >= 2 && std::string(argv[1]) == "--part";
  return generate::run_maker(
      argc, argv, is_part ? argc == 4 || argc == 6 : argc >= 3,
      "usage: measure_sky_motion --part apparent|geometric PART_FILE [FIRST_YEAR LAST_YEAR]\n"
      "       measure_sky_motion OUTPUT_FILE PART_FILE...\n",
      is_part ? part : body);
}
