// Candidates: the listed dates of a search, grouped into runs of consecutive
// dates of the same variant, and ranked by how little widening of the
// stretches each needs.
//
// The search hands every listed (date, variant) in date order to a
// CandidateGrouper; it keeps one open run per variant and the runs closed
// so far (never more than the dates listed), and at the end ranks them:
// by the needed tolerance (to 0.001 deg, as written), then by the mean
// distance from the best points (to 0.01 deg, missing last), then by the
// first date, then by the variant.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sky/readable_horoscope.h"

namespace sky {

// One listed date of one variant, as the search judged it.
struct DateFit {
  std::int32_t year = 0, month = 0, day = 0;  // civil date, Julian calendar, astronomical year
  double jd_ut = 0;                           // the instant judged (JD, UT)
  int variant = 0;                            // index into the horoscope's variants
  double needed_deg = 0;    // needed tolerance there (needed_tolerance_deg); NaN: no body given
  double avg_distance = 0;  // mean distance from the best points, degrees; NaN: none given
  int sky = -1, classic = -1;  // 1 fits, 0 does not, -1 not computed
};

// A run of consecutive dates of one variant.
struct Candidate {
  int rank = 0;  // 1 = best, after rank_candidates
  int variant = 0;
  std::int32_t first_year = 0, first_month = 0, first_day = 0;
  std::int32_t last_year = 0, last_month = 0, last_day = 0;
  int days = 0;
  DateFit best;             // the date of least needed tolerance (the earliest of equals)
  int sky_days = 0;         // dates of the run that fit in the sky (when computed)
  int classic_days = 0;     // ... by the classic theory
  bool sky = false, classic = false;  // computed at all
};

class CandidateGrouper {
 public:
  // variants: how many the horoscope has (1 .. kMaxVariants).
  explicit CandidateGrouper(int variants);

  // The next listed date of a variant; dates come in order (one date may
  // come once for each of several variants). Returns the run's id, which
  // rank_of() turns into its rank once finish() has been called.
  int add(const DateFit& d);

  // Closes the open runs and ranks every run; returns them best first.
  const std::vector<Candidate>& finish();
  int rank_of(int id) const { return ranks_[id]; }

 private:
  std::vector<int> open_;          // per variant: id of its open run, -1 none
  std::vector<double> open_day_;   // per variant: the day number of its last date
  std::vector<Candidate> runs_;    // by id until finish(), then by rank
  std::vector<int> ranks_;         // by id
};

// The least widening (degrees) at which a longitude lies in a stretch:
// how far outside it is (positive), or minus its distance from the nearer
// end when inside (negative). lower, upper, lon: degrees; the stretch runs
// forward from lower to upper; lower == upper is a point. Widening by w
// moves both ends out by w (in by -w), as the tolerance does.
double body_needed_deg(double lower, double upper, double lon);

// The needed tolerance of one variant at one instant: the largest
// body_needed_deg over the bodies given; bodies not given do not count.
// frame_deg: the bodies' longitudes in degrees of the zodiac's frame
// (zodiac_positions; J2000 degrees for the scale), body order. NaN when no
// body is given.
double needed_tolerance_deg(const ReadableHoroscope& h, const Variant& v,
                            const std::array<double, kav::kBodies>& frame_deg);

// v with `decimals` decimals as the candidates are written: empty for NaN,
// never "-0.000"; and as a JSON number, null for NaN.
std::string decimal_text(double v, int decimals);
nlohmann::ordered_json decimal_json(double v, int decimals);

// The CSV of the candidates, ranked: a header row, then one row per
// candidate, columns rank,variant,first_date,last_date,best_date,best_jd_ut,
// needed_tolerance,days,avg_distance,sky,classic. labels: the variants'
// labels (sky::Variant::label). sky, classic: days of the run that fit by
// each theory, empty when not computed.
std::string candidates_csv(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels);

// The same as JSON: an array of records keyed like the CSV's columns, null
// for empty.
nlohmann::ordered_json candidates_json(const std::vector<Candidate>& ranked,
                                       const std::vector<std::string>& labels);

}  // namespace sky
