/*
 * Converts a horoscope's limits and best points into Prepared, then judges a day's longitudes
 * against it. Callers run prepare_body for each slot, then prepare_order, which picks the
 * reference body and ranks the best points; order_verdict and mean_distance only read that state.
 * The verdict compares exact ranks first, and only on a mismatch retries with kOrderTolerance.
 */
#include "zodiac/verdict.h"

#include "common/constants.h"
#include "zodiac/angle-csn.h"
#include "zodiac/dist.h"
#include "zodiac/order.h"
#include "zodiac/sravn.h"

namespace zodiac {

bool prepare_body(Prepared& p, std::int32_t slot, double& lower, double& upper, double& best) {
  p.lower_rad[slot - 1] = longitude_of_cs(lower);
  p.upper_rad[slot - 1] = longitude_of_cs(upper);
  if (best < kNoBestPoint) {
    p.iund[slot - 1] = 0;
    p.best_deg[slot - 1] = longitude_of_cs(best) * kav::kRadToDeg;
    return true;
  }
  ++p.undetermined;
  p.iund[slot - 1] = 1;
  return false;
}

void prepare_order(Prepared& p) {
  p.ipr = 0;
  // Scanning downward lets the lowest known slot win: with best points in slots 2 and 5, ipr ends
  // as 2.
  for (int slot = 7; slot >= 1; --slot)
    if (p.iund[slot - 1] == 0) p.ipr = slot;
  p.ird = 100;
  if (p.ipr == 0) {
    p.ird = -1;
    return;
  }
  if (p.undetermined >= 5) p.ird = -1;
  std::int32_t groups;
  planet_order(p.best_deg, p.iund, p.ipr, 0.0, p.order_best, groups);
  if (groups == 1) p.ird = -1;
}

OrderVerdict order_verdict(const Prepared& p, const SlotDoubles& pos_deg) {
  OrderVerdict v;
  if (p.ird == -1) {
    v.ird = -1;
    return v;
  }
  SlotInts order_now, order_tol;
  std::int32_t groups;
  planet_order(pos_deg, p.iund, p.ipr, 0.0, order_now, groups);
  if (groups == 1) return v;  // all in one place: nothing can contradict
  compare_orders(p.iund, p.ipr, p.order_best, order_now, v.ird);
  // Results 0 and any out-of-range value end here; only a contradicted exact order earns the
  // tolerant retry.
  if (v.ird != 1) return v;
  planet_order(pos_deg, p.iund, p.ipr, kOrderTolerance, order_tol, groups);
  if (groups == 1) return v;
  compare_orders(p.iund, p.ipr, p.order_best, order_tol, v.irdD);
  // Scaling by ten keeps ird + irdD unambiguous: 1 + 0 = 1, 1 + 10 = 11.
  v.irdD = v.irdD * 10;
  return v;
}

double mean_distance(const Prepared& p, const SlotDoubles& pos_deg) {
  double sum = 0;
  int count = 0;
  for (int slot = 1; slot <= 7; ++slot) {
    if (p.iund[slot - 1] != 0) continue;
    sum += arc_distance(pos_deg[slot - 1], p.best_deg[slot - 1]);
    ++count;
  }
  return sum / count;
}

}  // namespace zodiac
