// The JSON of a search's outputs: a listed date's record (in two parts
// around its candidate's rank, which is known at the end), the candidates,
// and the summary. Every JSON text of the sky layer but the header's is made
// here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sky/report/fields.h"
#include "sky/search/candidates.h"

namespace sky {

// The JSON record of a listed date without its rank: the CSV's columns as
// keys, null for empty; `before` ends with "\"candidate\":".
void json_row(const Context& c, const DateRecord& r, RowParts& out);

// The ranked candidates, one compact JSON object each.
std::vector<std::string> candidates_json(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels);

// What the summary of a search counts.
struct Summary {
  long listed = 0;
  long sky_fits = 0, classic_fits = 0, both_fit = 0;
  bool sky = false, classic = false;  // the theories computed
  struct Close {
    std::string date;
    double avg_distance = 0;
  };
  std::vector<Close> closest;  // the dates closest to the best points
  // The dates one theory only fits ([0] the sky only, [1] the classic
  // theory only), by body: how many, and how far out in the other.
  std::array<std::array<long, kav::kBodies>, 2> decides_count{};
  std::array<std::array<double, kav::kBodies>, 2> decides_sum{}, decides_max{};
  long candidates = 0;
};
// The summary as JSON, indented by two.
std::string summary_json(const Summary& s);

}  // namespace sky
