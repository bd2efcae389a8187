#include "search/search.h"

#include "common/constants.h"
#include "ephemeris/geocentric.h"
#include "io/stop.h"
#include "search/report.h"
#include "zodiac/angle-csn.h"
#include "zodiac/check.h"
#include "zodiac/dist.h"
#include "zodiac/order.h"
#include "zodiac/sravn.h"

namespace search {
namespace {

using kav::dopusk;
using kav::kRadToDeg;
constexpr double kUndetermined = 100.0;
constexpr double kOrderTolerance = 1.5;  // degrees, second comparison

// The horoscope's body (report order, 0-based) of each slot.
constexpr int kBodyOfSlot[7] = {6, 5, 0, 4, 3, 2, 1};
// The bodies in the order they are computed and tested.
constexpr std::int32_t kComputeOrder[7] = {zodiac::SUN,   zodiac::SATURN,  zodiac::JUPITER,
                                           zodiac::MARS,  zodiac::VENUS,   zodiac::MERCURY,
                                           zodiac::MOON};

// Is a longitude (radians) inside the slot's stretch widened by dopusk?
// The limits are passed as copies, since the test rewrites them.
std::int32_t fits(const Run& run, int slot, double& lon) {
  double lower = run.lower_rad[slot - 1];
  double upper = run.upper_rad[slot - 1];
  return zodiac::arc_contains(lon, lower, upper, dopusk);
}

void keep_position(Run& run, int slot, double deg) {
  run.pos_deg[slot - 1] = deg;
  run.dist_deg[slot - 1] = zodiac::arc_distance(run.pos_deg[slot - 1], run.best_deg[slot - 1]);
}

// The order verdict of a fitting day: sets ird and irdD.
void check_order(Run& run) {
  if (run.ird == -1) {
    run.irdD = 0;
    return;
  }
  std::int32_t groups;
  zodiac::planet_order(run.pos_deg, run.iund, run.ipr, 0.0, run.order_now, groups);
  if (groups == 1) {
    run.ird = 0;
    return;
  }
  zodiac::compare_orders(run.iund, run.ipr, run.order_best, run.order_now, run.ird);
  if (run.ird != 0 && run.ird != 1) {
    write_order_error("ERROR!!! ird= ", run.ird);
    io::stop();
  }
  if (run.ird == 1) {
    zodiac::planet_order(run.pos_deg, run.iund, run.ipr, kOrderTolerance, run.order_tol, groups);
    if (groups == 1) {
      run.irdD = 0;
    } else {
      zodiac::compare_orders(run.iund, run.ipr, run.order_best, run.order_tol, run.irdD);
      run.irdD = run.irdD * 10;
      if (run.irdD != 0 && run.irdD != 10) {
        write_order_error("ERROR!!! irdD= ", run.irdD);
        io::stop();
      }
    }
  }
}

}  // namespace

void prepare_run(Horoscope& h, const SearchSpan& span, Run& run) {
  write_start_banner();
  run.iund.fill(0);
  run.undetermined = 0;
  for (int slot = 1; slot <= 7; ++slot) {
    const int b = kBodyOfSlot[slot - 1];
    run.lower_rad[slot - 1] = zodiac::longitude_of_cs(h.lower[b]);
    run.upper_rad[slot - 1] = zodiac::longitude_of_cs(h.upper[b]);
    if (h.best[b] < kUndetermined) {
      run.best_deg[slot - 1] = zodiac::longitude_of_cs(h.best[b]) * kRadToDeg;
    } else {
      ++run.undetermined;
      run.iund[slot - 1] = 1;
      write_not_determined(slot);
    }
  }
  run.ipr = 0;
  for (int slot = 7; slot >= 1; --slot)
    if (run.iund[slot - 1] == 0) run.ipr = slot;
  if (run.ipr == 0) {
    write_iund_error();
    io::stop();
  }
  run.ird = 100;
  if (run.undetermined >= 5) run.ird = -1;
  std::int32_t groups;
  zodiac::planet_order(run.best_deg, run.iund, run.ipr, 0.0, run.order_best, groups);
  if (groups == 1) run.ird = -1;
  write_preamble(span, run.lower_rad, run.upper_rad);
}

bool examine_day(Run& run, double day) {
  if (run.ird != -1) run.ird = 100;
  run.irdD = 0;

  ephemeris::GeocentricDay g;
  ephemeris::begin_day(g, day);
  for (const std::int32_t slot : kComputeOrder) {
    const ephemeris::Longitude lon = ephemeris::geocentric_longitude(g, slot);
    double lambda = lon.rad;
    const std::int32_t i_OK = fits(run, slot, lambda);
    if (i_OK == 0) return false;
    keep_position(run, slot, lon.deg);
    if (slot == zodiac::MOON && i_OK != 1) io::stop("ERROR: i_OK is wrong");
  }

  check_order(run);
  run.irdX = run.irdD + run.ird;

  double sum = 0;
  int count = 0;
  for (int slot = 1; slot <= 7; ++slot) {
    if (run.iund[slot - 1] != 0) continue;
    sum += run.dist_deg[slot - 1];
    ++count;
  }
  write_day_report(day, run.pos_deg, run.irdX, sum / count);
  return true;
}

[[noreturn]] void run_search(Horoscope& h, const SearchSpan& span) {
  Run run;
  prepare_run(h, span, run);
  search_days(run, span, span.first_day, span.last_day);
  write_closing();
  io::stop();
}

}  // namespace search
