// What a user would script today with the same library: the seven bodies on
// every date of the span at 12:00 at Greenwich (UT, Delta T from the
// library's model, apparent geocentric), each tested against its widened
// stretch (5 degrees); prints how many dates fit. The yardstick of kav_sky's
// search in run-sky-bench.sh.
//   kav_sky_straightforward [FILE] [FIRST_YEAR LAST_YEAR]   (input.txt, -3000 1999)
// FILE in kavex's input.txt layout, read as kav_sky reads it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky_bench.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/motion.h"
#include "zodiac/check.h"
#include "zodiac/verdict.h"

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "input.txt";
  const int first_year = argc > 3 ? std::atoi(argv[2]) : -3000, last_year = argc > 3 ? std::atoi(argv[3]) : 1999;
  try {
    const zodiac::Prepared p = skybench::prepared_horoscope(file);
    const sky::EphemerisInfo info = skybench::default_ephemeris();
    const sky::PositionRequest request = sky::position_request(info, sky::Observer{});
    const sky::DeltaT delta_t;
    long fits = 0;
    const double last = calendar::calendar_to_jd(last_year, 12, 31);
    for (double jd0 = calendar::calendar_to_jd(first_year, 1, 1); jd0 <= last; jd0 += 1.0) {
      sky::SkyPositions pos;
      sky::sky_positions(request, sky::tt_of_ut(delta_t, jd0 + 0.5), pos);
      bool all = true;
      for (int b = 0; b < kav::kBodies; ++b) {
        const int s = kav::kSlotOfBody[b] - 1;
        double a = pos.lon_deg[b] * kav::kDegToRad, lower = p.lower_rad[s], upper = p.upper_rad[s];
        all = zodiac::arc_contains(a, lower, upper, kav::dopusk) != 0 && all;
      }
      fits += all;
    }
    std::printf("%ld dates fit from %d to %d\n", fits, first_year, last_year);
  } catch (const io::Stop& s) {
    std::fprintf(stderr, "%s\n", io::one_line(s).c_str());
    return 1;
  }
  return 0;
}
