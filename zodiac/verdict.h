// Module verdict: a horoscope turned into what the day tests use, and the
// verdicts on a day on which every body fits (the order of the bodies
// against the order of the best points, the mean distance from the best
// points). kavex and kav_sky both judge a day through these routines.
#pragma once

#include <cstdint>

#include "zodiac/slots.h"

namespace zodiac {

// A best point of this or more is not given.
inline constexpr double kNoBestPoint = 100.0;
// Degrees: bodies this close may stand in either order (second comparison).
inline constexpr double kOrderTolerance = 1.5;

// The horoscope by slot, ready for the day tests. Angles of the ecliptic of
// J2000.
struct Prepared {
  SlotDoubles lower_rad{};  // lower limits, radians, as longitude_of_cs gives them (not widened)
  SlotDoubles upper_rad{};  // upper limits, likewise
  SlotDoubles best_deg{};   // best points, degrees; left unset where not given
  SlotInts iund{};          // 1 for a body without best point, else 0
  std::int32_t undetermined = 0;  // how many bodies have no best point
  std::int32_t ipr = 0;           // reference body: first slot with a best point; 0 when none
  SlotInts order_best{};          // PlanetOrder of the best points (prepare_order)
  std::int32_t ird = 100;         // -1 when the best points determine no order
};

// One body. slot: SlotIndex 1..7; lower, upper, best: scale values (0..24;
// a value above 12 is reduced by 12 IN PLACE, as longitude_of_cs does; a
// best point of kNoBestPoint or more is not given and marks the body in
// iund). Stops like longitude_of_cs on a value outside the scale. Returns
// true when the body has a best point.
bool prepare_body(Prepared& p, std::int32_t slot, double& lower, double& upper, double& best);

// After the seven bodies: the reference body ipr (0 when no body has a best
// point) and, when there is one, the order of the best points; ird is -1 when
// five or more best points are missing, when the known ones all coincide, or
// when none is known.
void prepare_order(Prepared& p);

// The order verdict of a day on which every body fits. pos_deg: the bodies'
// longitudes, degrees, [0, 360], by slot. Returns ird: -1 not determined,
// 0 the bodies stand in the order of the best points, 1 they do not; and,
// when ird is 1, irdD: 0 when the order holds with bodies within
// kOrderTolerance taken as one, 10 when it does not. The day's verdict irdX
// is their sum: -1, 0, 1 (with 1.5 deg accuracy) or 11 (different). A value
// outside these (a fault of the comparison) is returned as it is, irdD
// untouched after a faulty ird, for the caller to stop on.
struct OrderVerdict {
  std::int32_t ird = 0;
  std::int32_t irdD = 0;
};
OrderVerdict order_verdict(const Prepared& p, const SlotDoubles& pos_deg);

// Mean distance (degrees) from the best points of the bodies that have one;
// p.ipr must not be 0. pos_deg as above.
double mean_distance(const Prepared& p, const SlotDoubles& pos_deg);

}  // namespace zodiac
