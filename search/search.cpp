#include "search/search.h"

#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "io/stop.h"
#include "search/report.h"
#include "zodiac/check.h"
#include "zodiac/verdict.h"

namespace search {
namespace {

using kav::dopusk;


// Is a longitude (radians) inside the slot's stretch widened by dopusk?
// The limits are passed as copies, since the test rewrites them.
std::int32_t fits(const Run& run, int slot, double& lon) {
  double lower = run.lower_rad[slot - 1];
  double upper = run.upper_rad[slot - 1];
  return zodiac::arc_contains(lon, lower, upper, dopusk);
}

// The order verdict of a fitting day: sets ird and irdD, or stops on a
// comparison fault after writing it to the report.
void check_order(Run& run) {
  const zodiac::OrderVerdict v = zodiac::order_verdict(run, run.pos_deg);
  run.ird = v.ird;
  run.irdD = v.irdD;
  if (run.ird != -1 && run.ird != 0 && run.ird != 1) {
    write_order_error("ERROR!!! ird= ", run.ird);
    io::failure_stop();
  }
  if (run.irdD != 0 && run.irdD != 10) {
    write_order_error("ERROR!!! irdD= ", run.irdD);
    io::failure_stop();
  }
}

}  // namespace

void prepare_run(Horoscope& h, const SearchSpan& span, Run& run) {
  write_start_banner();
  run.iund.fill(0);
  run.undetermined = 0;
  for (int slot = 1; slot <= 7; ++slot) {
    const int b = kav::kBodyOfSlot[slot - 1];
    if (!zodiac::prepare_body(run, slot, h.lower[b], h.upper[b], h.best[b]))
      write_not_determined(slot);
  }
  zodiac::prepare_order(run);
  if (run.ipr == 0) {
    write_iund_error();
    io::failure_stop();
  }
  write_preamble(span, run.lower_rad, run.upper_rad);
}

bool examine_day(Run& run, double day) {
  ephemeris::GeocentricDay g;
  ephemeris::begin_day(g, day);
  return examine_day(run, g);
}

bool examine_day(Run& run, ephemeris::GeocentricDay& g) {
  const double day = g.day;
  for (const std::int32_t slot : kav::kClassicComputeOrder) {
    const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, slot);
    double lambda = lon.rad;
    const std::int32_t i_OK = fits(run, slot, lambda);
    if (i_OK == 0) return false;
    run.pos_deg[slot - 1] = lon.deg;
    if (slot == kav::MOON && i_OK != 1) io::failure_stop("ERROR: i_OK is wrong");
  }

  check_order(run);
  run.irdX = run.irdD + run.ird;
  write_day_report(day, run.pos_deg, run.irdX, zodiac::mean_distance(run, run.pos_deg));
  return true;
}

void run_search(Horoscope& h, const SearchSpan& span) {
  Run run;
  prepare_run(h, span, run);
  search_days(run, span, span.first_day, span.last_day);
  write_closing();
}

}  // namespace search
