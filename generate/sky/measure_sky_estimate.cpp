// Writes generate/tables/sky_estimate.inc: how far the classic theory's quick
// estimates (ephemeris::estimated_longitude, taken at the TT of an instant)
// can be from the sky longitudes of the installed Swiss Ephemeris files
// (Debian swe-data, DE431) at that TT, geocentric, apparent and geometric:
// the largest distance per century from -5000 to 2999, by slot, every day at
// 0h TT. The Moon's estimate depends on the lunar series: its fingerprint is
// written with the table. From the project's folder, after a build:
//   build/generate/sky/measure_sky_estimate build/SERIES85 generate/tables/sky_estimate.inc
// About 6 minutes of processor time, on two threads.
#include <cstdio>
#include <string>
#include <thread>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "generate/motion_measure.h"
#include "generate/sky/sky_motion_measure.h"
#include "io/stop.h"
#include "sky/ephemeris/ephemeris.h"

namespace {

constexpr int kFirstYear = -5000;
constexpr int kCenturies = 80;
constexpr int kThreads = 2;

double g_error[kCenturies][kav::kSlots];
std::string g_failed[kThreads];  // a thread's stop, as one line

// Every kThreads-th century from `first`; the library's state is the
// thread's own, so each opens the ephemeris itself.
void measure_centuries(int first) try {
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  sky::Observer apparent, geometric;
  geometric.geometric = true;
  const sky::PositionRequest requests[2] = {sky::position_request(info, apparent),
                                            sky::position_request(info, geometric)};
  for (int c = first; c < kCenturies; c += kThreads) {
    const double from = calendar::calendar_to_jd(kFirstYear + 100 * c, 1, 1);
    const double to = calendar::calendar_to_jd(kFirstYear + 100 * (c + 1), 1, 1) - 1.0;
    sky::measure_estimate_error(requests, 2, from, to, 1.0, g_error[c]);
    std::fprintf(stderr, "century from %d done\n", kFirstYear + 100 * c);
  }
  sky::close_ephemeris();
} catch (const io::Stop& s) {
  g_failed[first] = io::one_line(s);
}

void measure(int, char** argv) {
  const char* series_path = argv[1];
  const char* output_path = argv[2];
  ephemeris::open_lunar_series(series_path);
  ephemeris::read_lunar_series(3);
  std::thread workers[kThreads];
  for (int t = 0; t < kThreads; ++t) workers[t] = std::thread(measure_centuries, t);
  for (std::thread& w : workers) w.join();
  for (const std::string& f : g_failed)
    if (!f.empty()) io::fail_line(f);  // no table then

  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  const std::string command =
      std::string("build/generate/sky/measure_sky_estimate ") + series_path + " " + output_path;
  std::FILE* out = generate::open_table(output_path, command.c_str());
  std::fprintf(out,
               "// With %s, library %s. The largest distance, degrees, by slot, from\n"
               "// ephemeris::estimated_longitude at a TT to the geocentric sky longitude at\n"
               "// that TT, apparent or geometric, every day at 0h TT of each century from\n"
               "// kEstimateFirstYear on (century i: years kEstimateFirstYear + 100 i to 99\n"
               "// after, Julian calendar).\n",
               sky::kind_text(info).c_str(), info.version.c_str());
  std::fprintf(out, "inline constexpr int kEstimateFirstYear = %d;\n", kFirstYear);
  std::fprintf(out, "inline constexpr int kEstimateCenturies = %d;\n", kCenturies);
  std::fprintf(out, "inline constexpr double kEstimateError[kEstimateCenturies][kav::kSlots] = {\n");
  for (int c = 0; c < kCenturies; ++c) {
    std::fprintf(out, "    {");
    for (int s = 0; s < kav::kSlots; ++s) std::fprintf(out, "%s%.17g", s ? ", " : "", g_error[c][s]);
    std::fprintf(out, "},  // %d\n", kFirstYear + 100 * c);
  }
  std::fprintf(out,
               "};\n"
               "// The fingerprint of the lunar series the Moon's column was measured with.\n"
               "inline constexpr std::uint64_t kEstimateSeries = 0x%016llXu;\n",
               static_cast<unsigned long long>(ephemeris::lunar_series_fingerprint()));
  generate::close_table(out, output_path);
  sky::close_ephemeris();
}

}  // namespace

int main(int argc, char** argv) {
  return generate::run_maker(argc, argv, argc == 3, "usage: measure_sky_estimate SERIES85 OUTPUT_FILE\n", measure);
}
