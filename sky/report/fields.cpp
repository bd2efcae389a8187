#include "sky/report/fields.h"

#include <array>
#include <charconv>
#include <cmath>

#include "sky/report/text.h"
#include "sky/run/dates.h"

namespace sky {

FieldValue null_value() { return {}; }

FieldValue whole_value(long long v) {
  FieldValue f;
  f.kind = FieldValue::Kind::Whole;
  f.whole = v;
  return f;
}

FieldValue text_value(std::string v) {
  FieldValue f;
  f.kind = FieldValue::Kind::Text;
  f.text = std::move(v);
  return f;
}

FieldValue rounded_value(double v, int decimals) {
  if (std::isnan(v)) return {};
  // The double of the text the CSV writes (fixed, correctly rounded both
  // ways), without the allocations of a formatted string: a search may list
  // millions of dates.
  char text[400];  // the longest fixed text of a double with a few decimals
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  double out = v;
  if (r.ec == std::errc()) std::from_chars(text, r.ptr, out);
  FieldValue f;
  f.kind = FieldValue::Kind::Number;
  f.number = out;
  return f;
}

FieldValue decimal_value(double v, int decimals) {
  if (std::isnan(v)) return {};
  FieldValue f;
  f.kind = FieldValue::Kind::Number;
  f.number = std::stod(decimal_text(v, decimals));
  return f;
}

namespace {

FieldValue fit_value(int v) { return v < 0 ? null_value() : whole_value(v); }
FieldValue nonempty_text(std::string s) { return s.empty() ? null_value() : text_value(std::move(s)); }

}  // namespace

void record_fields(const Context& c, const DateRecord& r, long candidate, const FieldSink& put) {
  static const std::array<std::string, kav::kBodies> margin_key = [] {
    std::array<std::string, kav::kBodies> k;
    for (int b = 0; b < kav::kBodies; ++b) k[b] = std::string(kav::kBodyName[b]) + "_margin";
    return k;
  }();
  put("date", text_value(date_text(r.year, r.month, r.day)));
  put("jd_ut", rounded_value(r.jd_ut, 6));
  put("delta_t_s", r.has_delta_t ? rounded_value(r.delta_t_s, 1) : null_value());
  for (int b = 0; b < kav::kBodies; ++b) put(kav::kBodyName[b], rounded_value(r.lon_deg[b], 4));
  for (int b = 0; b < kav::kBodies; ++b) put(margin_key[b], rounded_value(r.margin_deg[b], 3));
  put("avg_distance", rounded_value(r.avg_distance, 2));
  put("order", text_value(order_text(r.irdX)));
  put("window_start", nonempty_text(hhmm(r.window_first_min)));
  put("window_end", nonempty_text(hhmm(r.window_last_min)));
  put("sky", fit_value(r.sky));
  put("classic", fit_value(r.classic));
  put("variant", nonempty_text(c.variants[r.variant].label));
  put("candidate", whole_value(candidate));
  put("needed_tolerance", decimal_value(r.needed_deg, 3));
  put("windows", nonempty_text(windows_text(r)));
}

void candidate_fields(const Candidate& k, const std::string& label, const FieldSink& put) {
  put("rank", whole_value(k.rank));
  put("variant", nonempty_text(label));
  put("first_date", text_value(date_text(k.first_year, k.first_month, k.first_day)));
  put("last_date", text_value(date_text(k.last_year, k.last_month, k.last_day)));
  put("best_date", text_value(date_text(k.best.year, k.best.month, k.best.day)));
  put("best_jd_ut", decimal_value(k.best.jd_ut, 6));
  put("needed_tolerance", decimal_value(k.best.needed_deg, 3));
  put("days", whole_value(k.days));
  put("avg_distance", decimal_value(k.best.avg_distance, 2));
  put("sky", k.sky ? whole_value(k.sky_days) : null_value());
  put("classic", k.classic ? whole_value(k.classic_days) : null_value());
}

std::vector<std::string> variant_labels(const Context& c) {
  std::vector<std::string> labels;
  for (const SearchVariant& v : c.variants) labels.push_back(v.label);
  return labels;
}

}  // namespace sky
