// The plan's portable implementation (io/ only): each step's fields one by
// one by the plain-shape rules of format_fields.h. Used where SSE2 is not
// (or KAV_NO_SIMD is set); the vectorised one (format_read_sse2.h) reads
// the same records to the same values.
#pragma once

#include <cstdint>

#include "io/format_fields.h"
#include "io/format_plan.h"

namespace io::formatted::walk {

// The compiled plan over a record at least plan_length long, with a
// variable for every field. False at the first field not in the plain shape
// (the fields before it have stored what the walk over the items stores again).
// Without Store the record's characters are only checked: nothing is
// stored, and the variables are not looked at (their kinds must match the
// fields, which the caller sees to).
template <bool Store = true>
inline bool read_by_plan(const char* chars, const Compiled& c, const FmtVar* vars) {
  for (const Step& s : c.plan) {
    if (s.kind != StepKind::Int3Run) {
      if (!plain_field_at<Store>(chars, c.fields[s.var], vars[s.var])) return false;
      continue;
    }
    // I3 fields side by side: the multipliers of a series record.
    const char* p = chars + s.pos;
    for (std::uint32_t k = s.var; k < s.var + s.n; ++k, p += 3) {
      std::int32_t value;
      std::int32_t* const out = Store ? vars[k].integer : &value;
      if (!out || !int3_plain(p, *out)) return false;
    }
  }
  return true;
}

}  // namespace io::formatted::walk
