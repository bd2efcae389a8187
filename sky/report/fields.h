// The fields of the records the outputs write, each listed once: a listed
// date's (the CSV's columns and the JSON's keys, which the Python module's
// dicts take too) and a candidate's. A field's value is neutral, so that the
// JSON writer and the Python module each turn it into their own kind.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sky/search/candidates.h"
#include "sky/search/model.h"

namespace sky {

// A field's value: null, a number, a whole number, or a text.
struct FieldValue {
  enum class Kind { Null, Number, Whole, Text };
  Kind kind = Kind::Null;
  double number = 0;
  long long whole = 0;
  std::string text;
};
FieldValue null_value();
FieldValue whole_value(long long v);
FieldValue text_value(std::string v);
// v rounded as the CSV writes it with `decimals` (the double of that text),
// null for NaN.
FieldValue rounded_value(double v, int decimals);
// The same through decimal_text (never -0), as the candidates are written.
FieldValue decimal_value(double v, int decimals);

using FieldSink = std::function<void(std::string_view key, FieldValue&& value)>;

// Every field of a listed date's record, in order, with its candidate's rank.
// Keys: the CSV's columns (csv_header).
void record_fields(const Context& c, const DateRecord& r, long candidate, const FieldSink& put);

// Every field of a ranked candidate, in order; label: its variant's label.
void candidate_fields(const Candidate& k, const std::string& label, const FieldSink& put);

// A row less its candidate: the text before the rank and the text after it.
struct RowParts {
  std::string before, after;
};

// The labels of the variants (empty without alternatives).
std::vector<std::string> variant_labels(const Context& c);

}  // namespace sky
