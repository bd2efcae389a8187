// How many positions the day filter of the real-sky search computes over
// -3000..1999, at one instant a date (12:00 at Greenwich) and over whole
// days (--any-time, with sky::fitting_window on the dates the filter lets
// through): the part of kav_sky's cost that --any-time changes.
//   sky_filter_cost FILE [--every-date | --lat DEG]
// FILE in kavex's input.txt layout, read as by kav_sky_straightforward.
// --every-date: also the whole-day windows of every date, without the filter
// (a check of the filter's whole-day bounds: the same count must come out).
// --lat DEG: topocentric positions at that latitude on the Greenwich
// meridian, with the bounds that allow for the parallax.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky_bench.h"
#include "sky/search/stretch.h"
#include "sky/search/windows.h"
#include "sky/ephemeris/ephemeris.h"
#include "sky/ephemeris/motion.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"
#include "zodiac/verdict.h"

namespace {

void every_date(const zodiac::Prepared& p, const sky::PositionRequest& request) {
  const sky::DeltaT delta_t;
  const double first = calendar::calendar_to_jd(-3000, 1, 1), last = calendar::calendar_to_jd(1999, 12, 31);
  long fit = 0, positions = 0;
  const sky::Conditions conditions = sky::stretch_conditions(p);
  for (double day = first; day <= last; day += 1.0)
    fit += sky::fitting_window(conditions, kav::dopusk, request, delta_t, day, day + 1.0, &positions).found;
  std::printf("every date: fit %7ld, positions %8ld\n", fit, positions);
}

void run(const zodiac::Prepared& p, const sky::PositionRequest& request, bool any_time, bool topocentric) {
  const sky::DeltaT delta_t;
  zodiac::MotionBound bounds[kav::kSlots];
  double reach[kav::kSlots], ones[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
  const double first = calendar::calendar_to_jd(-3000, 1, 1), last = calendar::calendar_to_jd(1999, 12, 31);
  zodiac::DayFilter f;
  if (any_time) sky::any_time_bounds(bounds, reach, topocentric);
  else sky::fixed_instant_bounds(bounds, topocentric);
  zodiac::start_filter(f, p, kav::dopusk, bounds, 1.0, ones, first);
  if (any_time) zodiac::set_reach(f, reach, 1.0);
  long tested = 0, candidates = 0, fit = 0, window_positions = 0;
  const sky::Conditions conditions = sky::stretch_conditions(p);
  for (double day = first; day <= last; day += 1.0) {
    const double next = zodiac::next_candidate(f);
    if (next > day) {
      day = next - 1.0;
      continue;
    }
    sky::SkyPositions pos;
    sky::sky_positions(request, sky::tt_of_ut(delta_t, day + 0.5), pos);
    ++tested;
    auto lon = [&](std::int32_t slot) {
      for (int b = 0; b < kav::kBodies; ++b)
        if (kav::kSlotOfBody[b] == slot) return pos.lon_deg[b] * kav::kDegToRad;
      return 0.0;
    };
    if (!zodiac::may_fit(f, day, lon)) continue;
    ++candidates;
    if (any_time) {
      fit += sky::fitting_window(conditions, kav::dopusk, request, delta_t, day, day + 1.0, &window_positions).found;
    } else {
      fit += 1;  // every body inside at the instant (reach 0)
    }
  }
  std::printf("%-9s dates tested %8ld, let through %7ld, fit %7ld, positions %8ld (%.2f a candidate in windows)\n",
              any_time ? "any-time" : "instant", tested, candidates, fit, tested + window_positions,
              candidates ? static_cast<double>(window_positions) / candidates : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : "input.txt";
  try {
    const zodiac::Prepared p = skybench::prepared_horoscope(file);
    const sky::EphemerisInfo info = skybench::default_ephemeris();
    sky::Observer observer;
    if (argc > 3 && std::string(argv[2]) == "--lat") {
      observer.topocentric = true;
      observer.lat_deg = std::atof(argv[3]);
    }
    const sky::PositionRequest request = sky::position_request(info, observer);
    run(p, request, false, observer.topocentric);
    run(p, request, true, observer.topocentric);
    if (argc > 2 && std::string(argv[2]) == "--every-date") every_date(p, request);
  } catch (const io::Stop& s) {
    std::fprintf(stderr, "%s\n", io::one_line(s).c_str());
    return 1;
  }
  return 0;
}
