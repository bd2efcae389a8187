// The classic theory against the sky: for every century from -5000 to 1999,
// the largest difference between the classic positions (the 1994 planetary
// theory and the SERIES85 Moon at day number = TT, geocentric longitudes as
// kavex forms them) and the geometric geocentric positions of the sky
// ephemeris at the same TT, for each body, sampled every 10 days; and the
// Moon's shift from Delta T (Delta T times the Moon's mean motion, largest in
// the century), i.e. how far the classic search, which takes the day number
// as the time, puts the Moon from where it stood at that UT.
//   sky_accuracy SERIES85 > accuracy.txt     (generate/sky/make-accuracy.sh runs it)
// Geometric positions are the fair comparison: the classic theory computes
// geometric positions, so the difference is the theory's own error.
#include <cmath>
#include <cstdio>

#include "calendar/date.h"
#include "ephemeris/Lune.h"
#include "ephemeris/geocentric.h"
#include "generate/motion_measure.h"
#include "io/stop.h"
#include "sky/ephemeris/ephemeris.h"

namespace {

constexpr double kMoonMeanMotion = 13.176358;  // degrees per day, mean sidereal
constexpr double kStepDays = 10.0;
// SlotIndex of each body, Body order.

// Classic geocentric longitudes at day number `day`, degrees, Body order.
void classic_positions(double day, double (&lon)[kav::kBodies]) {
  ephemeris::GeocentricDay g;
  ephemeris::begin_day(g, day);
  for (int k = 0; k < kav::kBodies; ++k) lon[k] = ephemeris::geocentric_longitude(g, kav::kSlotOfBody[k]).deg;
}

double separation(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

void body(int, char** argv) {
  ephemeris::open_lunar_series(argv[1]);
  ephemeris::read_lunar_series(3);
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  sky::Observer geometric;
  geometric.geometric = true;
  const sky::PositionRequest req = sky::position_request(info, geometric);
  const sky::DeltaT model;

  std::printf("# largest |classic - sky| per century, degrees; sky: %s %s, geometric,\n",
              sky::kind_text(info).c_str(), info.version.c_str());
  std::printf("# geocentric, mean ecliptic and equinox of J2000; TT sampled every %.0f days;\n",
              kStepDays);
  std::printf("# moon_dt: Delta T (library default model) x Moon's mean motion, largest in "
              "the century\n");
  std::printf("%6s", "year");
  for (const char* n : kav::kBodyName) std::printf(" %10s", n);
  std::printf(" %10s %10s\n", "moon_dt", "dt_s");
  for (int year = -5000; year < 2000; year += 100) {
    const double first = calendar::calendar_to_jd(year, 1, 1);
    const double last = calendar::calendar_to_jd(year + 100, 1, 1);
    double worst[kav::kBodies] = {};
    double worst_dt = 0;
    for (double tt = first; tt < last; tt += kStepDays) {
      double classic[kav::kBodies];
      classic_positions(tt, classic);
      sky::SkyPositions s;
      sky::sky_positions(req, tt, s);
      for (int b = 0; b < kav::kBodies; ++b)
        worst[b] = std::fmax(worst[b], separation(classic[b], s.lon_deg[b]));
      worst_dt = std::fmax(worst_dt, std::fabs(sky::delta_t_seconds(model, tt)));
    }
    std::printf("%6d", year);
    for (double w : worst) std::printf(" %10.5f", w);
    std::printf(" %10.5f %10.0f\n", worst_dt / 86400.0 * kMoonMeanMotion, worst_dt);
  }
  sky::close_ephemeris();
}

}  // namespace

int main(int argc, char** argv) {
  return generate::run_maker(argc, argv, argc == 2, "usage: sky_accuracy SERIES85\n", body);
}
