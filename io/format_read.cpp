// Reading formatted records: the compiled plan for records of the plain
// shape, the walk over the items by the general field rules for the others,
// and the reads from a unit with their errors.
#include <string>

#include "io/format_fields.h"
#include "io/format_plan.h"
#include "io/number_text.h"
#include "io/stop.h"
#include "io/units.h"

#if KAV_FORMAT_SSE2
#include "io/format_read_sse2.h"
namespace plan_reader = io::formatted::sse2;
#else
#include "io/format_read_walk.h"
namespace plan_reader = io::formatted::walk;
#endif

namespace io {
namespace {

using formatted::Compiled;
using formatted::Item;
using formatted::Op;

// The walk over the items, for the records that the plan does not read:
// fields away from their fixed columns (a comma, the record's end) or not of
// the plain shape. The plain ones still take the direct conversion.
[[gnu::noinline]] ReadStatus parse_by_items(std::string_view rec, const Compiled& c, std::span<const FmtVar> vars,
                                            std::string* bad_field) {
  const char* const chars = rec.data();
  std::size_t pos = 0, vi = 0;
  for (const Item& it : c.items) {
    if (vi == vars.size()) break;  // the rest of the record is passed over
    switch (it.op) {
      case Op::Skip:
        pos += static_cast<std::size_t>(it.w);
        break;
      case Op::Text:
        break;
      case Op::Chars:
        formatted::read_chars(rec, static_cast<std::size_t>(it.w), vars[vi++], pos);
        break;
      case Op::Int:
      case Op::Real: {
        const FmtVar& v = vars[vi++];
        const std::size_t end = pos + static_cast<std::size_t>(it.w);
        if (end <= rec.size() && formatted::plain_field(chars, chars + pos, chars + end, it.op, it.d, v)) {
          pos = end;
          break;
        }
        if (formatted::read_field(rec, it, v, pos, bad_field) != ReadStatus::Ok) return ReadStatus::Error;
        break;
      }
    }
  }
  return ReadStatus::Ok;
}

// Whether the plan can read this record: its fields lie in it, each with a variable.
inline bool plan_reads(const Compiled& c, std::string_view rec, std::span<const FmtVar> vars) {
  return !c.plan.empty() && rec.size() >= c.plan_length && vars.size() >= c.fields.size();
}

// Walks the compiled format over the record's characters in place: no
// allocation and no copy for the fields of the plain shape.
[[gnu::always_inline]] inline ReadStatus parse_record(std::string_view rec, const Compiled& c,
                                                      std::span<const FmtVar> vars, std::string* bad_field) {
  if (plan_reads(c, rec, vars) && plan_reader::read_by_plan(rec.data(), c, vars.data())) [[likely]]
    return ReadStatus::Ok;
  return parse_by_items(rec, c, vars, bad_field);
}

struct FmtOutcome {
  ReadStatus status;
  std::string detail;
  Fault fault = Fault::BadNumber;
};

// The outcome of a record that does not read: parsed again for the offending
// field's text (the variables receive the same values again).
FmtOutcome bad_record(int unit, std::string_view rec, const Compiled& c, std::span<const FmtVar> vars) {
  std::string bad;
  parse_record(rec, c, vars, &bad);
  // A number too large for its variable, or not a number at all?
  double d;
  std::int32_t i;
  const bool range = parse_int(bad, i) == ParseResult::Range || parse_real(bad, d) == ParseResult::Range;
  return {ReadStatus::Error, "line " + std::to_string(record_number(unit)) + ": '" + bad + "'",
          range ? Fault::NumberRange : Fault::BadNumber};
}

FmtOutcome read_fmt_impl(int unit, const Compiled& c, std::span<const FmtVar> vars) {
  std::string_view rec;
  if (!read_record(unit, rec)) return {ReadStatus::EndOfFile, "line " + std::to_string(record_number(unit) + 1)};
  if (parse_record(rec, c, vars, nullptr) == ReadStatus::Ok) [[likely]]
    return {ReadStatus::Ok, {}};
  return bad_record(unit, rec, c, vars);
}

// Reads one record into vars, or raises the run-time error report for end
// of file or a bad field. check_only: a record of the plain shape is only
// checked (the variables' kinds must match the fields).
[[gnu::always_inline]] inline void read_one(int unit, const Compiled& c, std::span<const FmtVar> vars,
                                            bool check_only) {
  std::string_view rec;
  if (!read_record(unit, rec))
    fail(Fault::EndOfFile, Statement::Read, unit_name(unit), "line " + std::to_string(record_number(unit) + 1));
  if (check_only && rec.size() >= c.plan_length && plan_reader::read_by_plan<false>(rec.data(), c, vars.data()))
      [[likely]]
    return;
  if (parse_record(rec, c, vars, nullptr) == ReadStatus::Ok) [[likely]]
    return;
  const FmtOutcome o = bad_record(unit, rec, c, vars);
  fail(o.fault, Statement::Read, unit_name(unit), o.detail);
}

}  // namespace

ReadStatus parse_fmt_record(std::string_view rec, const Format& f, std::span<const FmtVar> vars,
                            std::string* bad_field) {
  return parse_record(rec, formatted::compiled_of(f), vars, bad_field);
}

ReadStatus try_read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) {
  return read_fmt_impl(unit, formatted::compiled_of(f), vars).status;
}

void read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) {
  read_one(unit, formatted::compiled_of(f), vars, false);
}

void pass_fmt(int unit, const Format& f, std::span<const FmtVar> vars, std::int32_t count) {
  const Compiled& c = formatted::compiled_of(f);
  // A record whose fields all have the plain shape is valid: checking its
  // characters is enough, when every variable has its field's kind (else
  // reading would fail, and each record is read to fail the same way).
  bool checkable = !c.plan.empty() && vars.size() >= c.fields.size();
  for (std::size_t k = 0; checkable && k < c.fields.size(); ++k)
    checkable = c.fields[k].op == Op::Int ? vars[k].integer != nullptr : vars[k].real != nullptr;
  for (std::int32_t k = 0; k < count; ++k) read_one(unit, c, vars, checkable);
}

}  // namespace io
