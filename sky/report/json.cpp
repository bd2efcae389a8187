#include "sky/report/json.h"

#include <nlohmann/json.hpp>

namespace sky {
namespace {

using Json = nlohmann::ordered_json;

Json json_of(FieldValue&& v) {
  switch (v.kind) {
    case FieldValue::Kind::Number: return v.number;
    case FieldValue::Kind::Whole: return v.whole;
    case FieldValue::Kind::Text: return std::move(v.text);
    case FieldValue::Kind::Null: break;
  }
  return nullptr;
}

Json rounded_json(double v, int decimals) { return json_of(rounded_value(v, decimals)); }

}  // namespace

void json_row(const Context& c, const DateRecord& r, RowParts& out) {
  Json head, tail;
  Json* to = &head;
  record_fields(c, r, 0, [&](std::string_view key, FieldValue&& value) {
    if (key == "candidate") {
      to = &tail;  // the rank comes at the end of the search
      return;
    }
    (*to)[std::string(key)] = json_of(std::move(value));
  });
  out.before = head.dump();
  out.before.back() = ',';  // the closing brace: the candidate comes next
  out.before += "\"candidate\":";
  out.after = tail.dump();
  out.after.front() = ',';
}

std::vector<std::string> candidates_json(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels) {
  static const std::string none;
  std::vector<std::string> all;
  for (const Candidate& k : ranked) {
    Json o;
    const std::string& label = k.variant >= 0 && k.variant < static_cast<int>(labels.size()) ? labels[k.variant] : none;
    candidate_fields(k, label, [&](std::string_view key, FieldValue&& v) { o[std::string(key)] = json_of(std::move(v)); });
    all.push_back(o.dump());
  }
  return all;
}

std::string summary_json(const Summary& s) {
  Json j;
  j["dates_listed"] = s.listed;
  j["sky_fits"] = s.sky ? Json(s.sky_fits) : nullptr;
  j["classic_fits"] = s.classic ? Json(s.classic_fits) : nullptr;
  j["both_fit"] = s.sky && s.classic ? Json(s.both_fit) : nullptr;
  Json closest = Json::array();
  for (const Summary::Close& c : s.closest)
    closest.push_back({{"date", c.date}, {"avg_distance", rounded_json(c.avg_distance, 2)}});
  j["closest"] = closest;
  if (s.sky && s.classic) {
    Json decided = Json::object();
    const char* key[2] = {"sky_only", "classic_only"};
    for (int k = 0; k < 2; ++k) {
      Json bodies = Json::object();
      for (int b = 0; b < kav::kBodies; ++b) {
        const long n = s.decides_count[k][b];
        if (!n) continue;
        bodies[kav::kBodyName[b]] = {{"dates", n},
                                     {"mean_deg", rounded_json(s.decides_sum[k][b] / n, 3)},
                                     {"max_deg", rounded_json(s.decides_max[k][b], 3)}};
      }
      decided[key[k]] = bodies;
    }
    j["one_theory_only"] = decided;
  }
  j["candidates"] = s.candidates;
  return j.dump(2);
}

}  // namespace sky
