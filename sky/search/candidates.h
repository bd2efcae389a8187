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

#include <cstdint>
#include <vector>

#include "sky/search/model.h"

namespace sky {

// One listed date of one variant, as the search judged it.
struct DateFit {
  std::int32_t year = 0, month = 0, day = 0;  // civil date, Julian calendar, astronomical year
  double jd_ut = 0;                           // the instant judged (JD, UT)
  int variant = 0;                            // index into the horoscope's variants
  double needed_deg = 0;    // needed tolerance there; NaN: no body given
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

// What the candidates are grouped and ranked by, of a listed date.
DateFit date_fit(const DateRecord& r);

}  // namespace sky
