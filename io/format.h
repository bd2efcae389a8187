// Formatted records: format descriptor strings such as
//   "(X,'from: ',F4.1,3X,F4.1)"  "(I3,13I3,2(2X,F9.5))"  "(A)"
// Descriptors: nX (X alone is 1X), 'text' ('' inside stands for one
// apostrophe), Iw, Fw.d, A (reading only) and Aw; repeat counts in front of a
// descriptor or of a parenthesised group. Mode descriptors, for the F fields
// written after them: LZP prints the leading zero of a value below 1 when the
// field has room ("0.00003", "-0.01007"), LZS suppresses it again (the
// default); RN rounds to the nearest from the binary value, ties to even,
// keeping the sign of a negative value that rounds to zero (the text of C's
// printf "%.*f"), RP goes back to the default rounding. The programs' own
// formats use neither; they are for data files written in that convention.
//
// Writing: each value takes the next I or F descriptor (number text as in
// number_text.h); after the last value the descriptors up to the next I or F,
// or to the end, are still carried out, so trailing texts are written. One
// write is one record.
//
// Reading: Iw and Fw.d take the next w characters (blanks ignored, empty field
// zero, a comma ends the field early, a record that ends inside a field ends
// it, later fields read zero); Fw.d without a decimal point takes its last d
// digits as decimals; nX skips; A takes as many characters as the variable
// holds, blank-padded. The rest of the record is passed over. A read walks
// the compiled fields over the record's characters where they lie, without
// allocating or copying; fields in the plain shape of fixed-column files
// (leading blanks, sign, digits, one point) are converted directly, exactly
// as the general rules would, and any other field goes through those rules.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/list.h"

namespace io {

class Format {
 public:
  enum class Op : std::uint8_t { Skip, Text, Int, Real, Chars };
  struct Item {
    Op op;
    int w = 0;       // Skip: columns; Int/Real/Chars: field width (Chars: 0 = variable's length)
    int d = 0;       // Real: decimals
    std::size_t text_pos = 0, text_len = 0;  // Text: slice of texts_
    std::uint8_t mode = 0;  // Real: kLeadZero | kNearest
  };
  static constexpr std::uint8_t kLeadZero = 1, kNearest = 2;

  // Compiles the descriptor string; a malformed string is a program fault
  // (std::invalid_argument), found when the format is first built.
  explicit Format(std::string_view descriptors);

  std::span<const Item> items() const { return items_; }
  std::string_view text_of(const Item& it) const {
    return std::string_view(texts_).substr(it.text_pos, it.text_len);
  }

  // The I and F fields at the columns they take when no comma cuts a field
  // short: the reading walks these, and the items only for records that
  // need the general rules. Empty for a format with an A descriptor.
  struct Field {
    std::uint32_t pos, end;  // first column, 0-based, and one past the last
    int d;                   // F: decimals
    Op op;                   // Int or Real
    std::uint32_t run3 = 0;  // I3: I3 fields side by side from this one on, itself included
  };
  std::span<const Field> fields() const { return fields_; }

  // The reading of a record whose fields all have the plain shape, compiled
  // once per format: a run of I3 fields side by side five at a time, each
  // five as one 16-byte word; an F field of at most 16 columns as the word
  // that ends with it (Real8: at most 9 columns, 8 digits); any other field
  // alone. Empty on targets without SSE2 and for formats whose fields end
  // before column 16: the walk over fields() then does the same alone.
  enum class StepKind : std::uint8_t { Single, Real8, Real16, Int3Run };
  struct Step {
    // Real8 and Real16, over the 16 columns that end with the field: the
    // columns where a digit may stand; the first column of the whole-number
    // part; its other columns; the columns taken as they are (before the
    // field, the point); the decimals; the whole-number part moved one column
    // right.
    alignas(16) std::uint8_t mask[6][16];
    std::uint32_t pos;    // Int3Run: first column; Real8/16: one past the last; Single: index in fields()
    std::uint32_t var;    // index of the first variable
    std::uint16_t n;      // Int3Run: fields; Real8/16: decimals
    std::uint16_t whole;  // Real8/16: the whole-number part's columns as bits, bit 15 the last column
    std::int16_t point;   // Real8/16: the point's column, from one past the last
    StepKind kind;
  };
  std::span<const Step> plan() const { return plan_; }
  // The record length the plan needs (the last field's end).
  std::size_t plan_length() const { return plan_length_; }
  std::size_t field_count() const { return fields_.size(); }

 private:
  void compile_plan();

  std::vector<Item> items_;  // groups and repeat counts expanded
  std::string texts_;
  std::vector<Field> fields_;
  std::vector<Step> plan_;
  std::size_t plan_length_ = 0;
};

// A value to write: a 32-bit integer for I, a double for F.
struct Value {
  bool is_int;
  std::int32_t i;
  double d;
  Value(std::int32_t v) : is_int(true), i(v), d(0) {}
  Value(double v) : is_int(false), i(0), d(v) {}
};

void write_fmt_values(int unit, const Format& f, std::span<const Value> values);

template <class... V>
void write_fmt(int unit, const Format& f, V... v) {
  const std::array<Value, sizeof...(V)> values{Value(v)...};
  write_fmt_values(unit, f, values);
}

// Build the record text without writing it (tests, and callers that need it twice).
std::string format_record(const Format& f, std::span<const Value> values);

// A variable of a formatted read.
struct FmtVar {
  std::int32_t* integer = nullptr;
  double* real = nullptr;
  char* text = nullptr;
  std::size_t len = 0;
};
inline FmtVar fvar(std::int32_t& v) { return {&v, nullptr, nullptr, 0}; }
inline FmtVar fvar(double& v) { return {nullptr, &v, nullptr, 0}; }
inline FmtVar fvar(char& c) { return {nullptr, nullptr, &c, 1}; }

// With error and end-of-file branches.
ReadStatus try_read_fmt(int unit, const Format& f, std::span<const FmtVar> vars);
// Without branches: an error or end of file raises the run-time error report.
void read_fmt(int unit, const Format& f, std::span<const FmtVar> vars);
// read_fmt `count` times (none for 0 or less), for records whose values are
// not wanted (a file's records that a reader passes over): the same checks,
// the same errors and the same record count, but a record whose fields all
// have the plain shape is only checked, not converted. What the variables
// hold afterwards is unspecified.
void pass_fmt(int unit, const Format& f, std::span<const FmtVar> vars, std::int32_t count);

// Parse one record (tests and the readers above). Returns Ok or Error;
// `bad_field` receives the offending field's text on Error.
ReadStatus parse_fmt_record(std::string_view record, const Format& f,
                            std::span<const FmtVar> vars, std::string* bad_field = nullptr);

}  // namespace io
