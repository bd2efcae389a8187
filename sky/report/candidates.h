// The ranked candidates as the outputs write them: the CSV (--candidates)
// and the report's table.
#pragma once

#include <string>
#include <vector>

#include "sky/search/candidates.h"

namespace sky {

// The CSV of the candidates, ranked: a header row, then one row per
// candidate, columns rank,variant,first_date,last_date,best_date,best_jd_ut,
// needed_tolerance,days,avg_distance,sky,classic. labels: the variants'
// labels (SearchVariant::label). sky, classic: days of the run that fit by
// each theory, empty when not computed.
std::string candidates_csv(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels);

// The report's lines on the candidates: how many, and the first `top` as a
// table (rank, first and last date, best date and its instant, needed
// tolerance, days, mean distance, days that fit by each theory, variant).
std::string candidates_report(const Context& c, const std::vector<Candidate>& ranked, int top);

}  // namespace sky
