// The day filter's pieces on made-up bodies: motion measured against a
// brute-force count, days passed over worked out by hand, the order of the
// tests; and the verdicts of a horoscope without best points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/constants.h"
#include "generate/motion_measure.h"
#include "support.h"
#include "zodiac/day_filter.h"
#include "zodiac/verdict.h"

namespace {
namespace test_zodiac_filter {

using zodiac::kBoundSpanDays;
using zodiac::kBoundSpans;

using kav::kDegToRad;
using testsupport::expect_near;
constexpr double kSameCost[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};

// Largest forward and backward displacement within k days, by trying every
// pair of days (longitudes already followed across the turn).
void brute_force(const std::vector<double>& L, int k, double& fwd, double& back) {
  fwd = back = 0;
  for (std::size_t t = 0; t < L.size(); ++t)
    for (std::size_t j = t + 1; j <= t + k && j < L.size(); ++j) {
      fwd = std::max(fwd, L[j] - L[t]);
      back = std::max(back, L[t] - L[j]);
    }
}

TEST(MotionMeasure, AgreesWithEveryPairOfDays) {
  // A random walk with a drift and loops back, given reduced to [0, 360).
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0.6, 3.0);
  std::vector<double> L(3000), reduced(3000);
  for (std::size_t t = 0; t < L.size(); ++t) {
    L[t] = t == 0 ? 355.0 : L[t - 1] + step(rng);
    reduced[t] = std::fmod(std::fmod(L[t], 360.0) + 360.0, 360.0);
  }
  zodiac::MotionBound m{};
  generate::measure_motion(reduced.data(), reduced.size(), m);
  for (int i = 0; i < kBoundSpans && kBoundSpanDays[i] <= 640; ++i) {
    double fwd, back;
    brute_force(L, kBoundSpanDays[i], fwd, back);
    const std::string span = std::to_string(kBoundSpanDays[i]) + " days";
    expect_near(m.forward[i], fwd, 1e-9, "measure_motion", "forward within " + span);
    expect_near(m.backward[i], back, 1e-9, "measure_motion", "backward within " + span);
  }
}

TEST(MotionMeasure, SteadyMotionAcrossTheTurnNeverMovesBack) {
  std::vector<double> lon(2000);
  for (std::size_t t = 0; t < lon.size(); ++t) lon[t] = std::fmod(13.0 * t, 360.0);
  zodiac::MotionBound m{};
  generate::measure_motion(lon.data(), lon.size(), m);
  for (int i = 0; i < kBoundSpans; ++i) {
    const double k = std::min<double>(kBoundSpanDays[i], 1999);  // spans longer than the days
    expect_near(m.forward[i], 13.0 * k, 1e-6, "measure_motion",
                "13 degrees a day, forward within " + std::to_string(kBoundSpanDays[i]) + " days");
    EXPECT_EQ(m.backward[i], 0.0) << kBoundSpanDays[i];
  }
}

// A filter in which only slot `slot` has a stretch: widened (tolerance 0) it
// runs from lower to upper degrees; the body moves at most 1 degree a day
// forward and `back` degrees back within any span.
zodiac::DayFilter one_body_filter(int slot, double lower, double upper, double back) {
  zodiac::Prepared p;
  for (int s = 0; s < kav::kSlots; ++s) p.lower_rad[s] = p.upper_rad[s] = 1.0;
  p.lower_rad[slot - 1] = lower * kDegToRad;
  p.upper_rad[slot - 1] = upper * kDegToRad;
  zodiac::MotionBound bounds[kav::kSlots];
  for (auto& b : bounds)
    for (int i = 0; i < kBoundSpans; ++i) {
      b.forward[i] = kBoundSpanDays[i];
      b.backward[i] = back;
    }
  const double cost[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
  zodiac::DayFilter f;
  zodiac::start_filter(f, p, 0.0, bounds, 1.0, cost, 1000.0);
  return f;
}

TEST(DayFilter, PassesOverTheDaysTheBodyCannotReach) {
  struct Case {
    const char* name;
    double lon, back;
    double next;  // first day it may be inside, tested on day 1000
  };
  // Stretch 100..120 deg. Forward: spans added up while the body moves less
  // than the distance; back: the body can move back `back` degrees at most.
  const Case cases[] = {
      // 100 deg ahead: in 99 days (96 + 3) it moves 99 deg at most: day 1100.
      {"ahead", 0.0, 0.0, 1100.0},
      // 5 deg past the end, never moving back: round the circle, 335 deg:
      // 334 days (320 + 14).
      {"just past, no way back", 125.0, 0.0, 1335.0},
      // The same with loops of 6 deg back: it may come back the next day.
      {"just past, loops back", 125.0, 6.0, 1001.0},
      // Loops of 4 deg: back is out of reach within one span (320 days), but
      // two spans could add up to 8 deg back, so the sum stops there.
      {"just past, short loops", 125.0, 4.0, 1321.0},
      {"a hair before the start", 99.9999, 0.0, 1001.0},
  };
  for (const Case& c : cases) {
    zodiac::DayFilter f = one_body_filter(kav::MARS, 100.0, 120.0, c.back);
    ASSERT_EQ(f.count, 1);
    EXPECT_FALSE(zodiac::body_may_fit(f, kav::MARS, 1000.0, c.lon * kDegToRad)) << c.name;
    EXPECT_EQ(zodiac::next_candidate(f), c.next) << c.name;
  }
  zodiac::DayFilter f = one_body_filter(kav::MARS, 100.0, 120.0, 0.0);
  EXPECT_TRUE(zodiac::body_may_fit(f, kav::MARS, 1000.0, 110.0 * kDegToRad));
  EXPECT_EQ(zodiac::next_candidate(f), 1000.0);
}

TEST(DayFilter, ReachLetsADayThatMayFitLaterInTheDayThrough) {
  zodiac::DayFilter f = one_body_filter(kav::MOON, 100.0, 120.0, 0.0);
  const double reach[kav::kSlots] = {0, 0, 0, 0, 0, 0, 13.0};
  zodiac::set_reach(f, reach, 1.0);
  EXPECT_TRUE(zodiac::body_may_fit(f, kav::MOON, 1000.0, 88.0 * kDegToRad));   // 12 deg short
  EXPECT_FALSE(zodiac::body_may_fit(f, kav::MOON, 1000.0, 86.0 * kDegToRad));  // 14 deg short
}

TEST(DayFilter, AnEstimatePassesOverADayOnlyWhenFurtherOutThanItsError) {
  struct Case {
    const char* name;
    double est, error, back;  // degrees; error < 0: no estimate
    bool may_fit;
    double next;  // first day it may be inside, tested on day 1000
  };
  // Stretch 100..120 deg, at most 1 deg a day forward.
  const Case cases[] = {
      // 50 deg ahead less the error of 2: 48; 40 + 6 + 1 = 47 days move it
      // at most 47 deg.
      {"ahead", 50.0, 2.0, 0.0, false, 1048.0},
      {"within the error before the start", 99.0, 2.0, 0.0, true, 1000.0},
      {"inside", 110.0, 2.0, 0.0, true, 1000.0},
      {"within the error past the end", 121.5, 2.0, 0.0, true, 1000.0},
      // 5 deg past the end, never back: 335 - 2 = 333 deg round the circle;
      // 320 + 12 = 332 days.
      {"past the end", 125.0, 2.0, 0.0, false, 1333.0},
      // Loops of 4 deg back: out today (3 deg at least), but it may come
      // back the next day.
      {"past the end, loops back", 125.0, 2.0, 4.0, false, 1001.0},
      {"no estimate", 50.0, -1.0, 0.0, true, 1000.0},
      {"no value", std::nan(""), 2.0, 0.0, true, 1000.0},
  };
  for (const Case& c : cases) {
    zodiac::DayFilter f = one_body_filter(kav::MARS, 100.0, 120.0, c.back);
    double error[kav::kSlots] = {-1, -1, -1, -1, -1, -1, -1};
    error[kav::MARS - 1] = c.error;
    zodiac::set_estimate_error(f, error, 1.0, kSameCost);
    EXPECT_EQ(zodiac::estimate_may_fit(f, kav::MARS, 1000.0, c.est * kDegToRad), c.may_fit) << c.name;
    EXPECT_EQ(zodiac::next_candidate(f), c.next) << c.name;
  }
}

TEST(DayFilter, ExactLongitudesAreAskedOnlyWhenNoEstimateRulesTheDayOut) {
  zodiac::DayFilter f = one_body_filter(kav::MARS, 100.0, 120.0, 0.0);
  const double error[kav::kSlots] = {-1, -1, -1, 1.0, -1, -1, -1};
  zodiac::set_estimate_error(f, error, 1.0, kSameCost);
  int asked = 0;
  auto exact = [&](std::int32_t) {
    ++asked;
    return 110.0 * kDegToRad;
  };
  EXPECT_FALSE(zodiac::may_fit(f, 1000.0, [](std::int32_t) { return 50.0 * kDegToRad; }, exact));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(zodiac::may_fit(f, 1049.0, [](std::int32_t) { return 99.5 * kDegToRad; }, exact));
  EXPECT_EQ(asked, 1);
}

TEST(DayFilter, ABodyLeftOutRulesNoDayOut) {
  zodiac::DayFilter f = one_body_filter(kav::MARS, 100.0, 120.0, 0.0);
  const double error[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
  zodiac::set_estimate_error(f, error, 1.0, kSameCost);
  zodiac::leave_out(f, kav::MARS);
  EXPECT_EQ(f.count, 0);
  EXPECT_TRUE(zodiac::may_fit(f, 1000.0, [](std::int32_t) { return 50.0 * kDegToRad; },
                              [](std::int32_t) { return 50.0 * kDegToRad; }));
  EXPECT_EQ(zodiac::next_candidate(f), 1000.0);
}

TEST(DayFilter, TestsTheBodiesThatPassOverMostDaysFirstAndWholeCirclesNever) {
  zodiac::Prepared p;
  for (int s = 0; s < kav::kSlots; ++s) p.lower_rad[s] = p.upper_rad[s] = 1.0;  // whole circles
  p.lower_rad[kav::SATURN - 1] = 1.0, p.upper_rad[kav::SATURN - 1] = 1.2;  // narrow, slow
  p.lower_rad[kav::MOON - 1] = 1.0, p.upper_rad[kav::MOON - 1] = 4.0;      // wide, fast
  zodiac::MotionBound bounds[kav::kSlots];
  for (int s = 0; s < kav::kSlots; ++s)
    for (int i = 0; i < kBoundSpans; ++i)
      bounds[s].forward[i] = bounds[s].backward[i] = kBoundSpanDays[i] * (s == 6 ? 13.0 : 0.1);
  const double cost[kav::kSlots] = {1, 1, 1, 1, 1, 1, 4};
  zodiac::DayFilter f;
  zodiac::start_filter(f, p, 0.0, bounds, 1.05, cost, 0.0);
  ASSERT_EQ(f.count, 2);
  EXPECT_EQ(f.order[0], kav::SATURN);
  EXPECT_EQ(f.order[1], kav::MOON);
  // Estimates of other costs have an order of their own: the cheapest first.
  const double error[kav::kSlots] = {1, 1, 1, 1, 1, 1, 1};
  const double estimate_cost[kav::kSlots] = {1, 1, 1, 1, 1, 3, 1};
  zodiac::set_estimate_error(f, error, 1.0, estimate_cost);
  EXPECT_EQ(f.estimate_order[0], kav::MOON);
  EXPECT_EQ(f.estimate_order[1], kav::SATURN);
  EXPECT_EQ(f.order[0], kav::SATURN);
}

TEST(Verdict, WithoutBestPointsTheOrderIsUndetermined) {
  zodiac::Prepared p;
  for (int slot = 1; slot <= 7; ++slot) {
    double lower = 1.0, upper = 2.0, best = 100.0;
    EXPECT_FALSE(zodiac::prepare_body(p, slot, lower, upper, best));
  }
  zodiac::prepare_order(p);
  EXPECT_EQ(p.ipr, 0);
  EXPECT_EQ(p.ird, -1);
  EXPECT_EQ(p.undetermined, 7);
  const zodiac::SlotDoubles pos{10, 20, 30, 40, 50, 60, 70};
  EXPECT_EQ(zodiac::order_verdict(p, pos).ird, -1);
}

TEST(Verdict, OrderOfTheBodiesAgainstTheBestPoints) {
  // Best points at 0.1, 1.1, ... scale units by slot: the bodies in that order
  // are precise; two swapped by 1 degree pass within 1.5; swapped far differ.
  zodiac::Prepared p;
  for (int slot = 1; slot <= 7; ++slot) {
    double lower = 0.0, upper = 0.0, best = slot - 0.9;
    zodiac::prepare_body(p, slot, lower, upper, best);
  }
  zodiac::prepare_order(p);
  ASSERT_EQ(p.ipr, 1);
  zodiac::SlotDoubles pos;
  for (int s = 0; s < 7; ++s) pos[s] = p.best_deg[s];
  EXPECT_EQ(zodiac::order_verdict(p, pos).ird, 0);
  expect_near(zodiac::mean_distance(p, pos), 0.0, 1e-12, "mean_distance", "every body on its best point");
  // Mars past Jupiter (slots 4 and 5 swapped) by less than the limit, then by
  // more: the same order within the tolerance, then a different one.
  const struct {
    double past;
    std::int32_t irdX;
  } swaps[] = {{0.5, 1}, {zodiac::kOrderTolerance - 0.2, 1}, {zodiac::kOrderTolerance + 0.2, 11}};
  for (const auto& w : swaps) {
    zodiac::SlotDoubles near = pos;
    near[3] = pos[4] + w.past;
    const zodiac::OrderVerdict v = zodiac::order_verdict(p, near);
    EXPECT_EQ(v.ird + v.irdD, w.irdX) << "Mars " << w.past << " degrees past Jupiter";
  }
  zodiac::SlotDoubles far = pos;
  std::swap(far[1], far[5]);
  const zodiac::OrderVerdict different = zodiac::order_verdict(p, far);
  EXPECT_EQ(different.ird + different.irdD, 11);
}

}  // namespace test_zodiac_filter
}  // namespace
