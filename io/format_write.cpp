// Writing a formatted record: the items carried out over the values.
#include <cstring>
#include <stdexcept>

#include "io/format_plan.h"
#include "io/number_text.h"
#include "io/stop.h"
#include "io/units.h"

namespace io {
namespace {

using formatted::Item;
using formatted::Op;

// LZP: a "0" before the point of an F field whose value is below 1, where the
// field has a blank to spare ("  -.01007" -> " -0.01007"; ".01562" stays).
void lead_zero(char* f, int w) {
  int k = 0;
  while (k < w && f[k] == ' ') ++k;
  if (k == 0 || k == w) return;
  const int p = f[k] == '-' ? k + 1 : k;
  if (p >= w || f[p] != '.') return;
  std::memmove(f + k - 1, f + k, static_cast<std::size_t>(p - k));
  f[p - 1] = '0';
}

// The text of an I or F item's value, it.w characters at out.
void edit_value(char* out, const Item& it, const Value& v) {
  if (it.op == Op::Int) {
    if (!v.is_int) throw std::invalid_argument("I descriptor given a real value");
    edit_i(out, v.i, it.w);
    return;
  }
  const double x = v.is_int ? static_cast<double>(v.i) : v.d;
  if (it.mode & formatted::kNearest) {
    edit_f_nearest(out, x, it.w, it.d);
  } else {
    edit_f(out, x, it.w, it.d);
  }
  if (it.mode & formatted::kLeadZero) lead_zero(out, it.w);
}

// Builds the record into buf (kMaxRecord characters); returns its length.
std::size_t build(const Format& f, std::span<const Value> values, char* buf) {
  const formatted::Compiled& c = formatted::compiled_of(f);
  std::size_t n = 0;
  std::size_t vi = 0;
  for (const Item& it : c.items) {
    switch (it.op) {
      case Op::Skip:
        std::memset(buf + n, ' ', static_cast<std::size_t>(it.w));
        n += static_cast<std::size_t>(it.w);
        break;
      case Op::Text: {
        const std::string_view t = c.text_of(it);
        std::memcpy(buf + n, t.data(), t.size());
        n += t.size();
        break;
      }
      case Op::Int:
      case Op::Real:
        if (vi == values.size()) return n;  // trailing descriptors end here
        edit_value(buf + n, it, values[vi++]);
        n += static_cast<std::size_t>(it.w);
        break;
      case Op::Chars:
        break;  // not used on output
    }
  }
  if (vi != values.size()) fail(Fault::FormatMismatch, Statement::Write, "format");
  return n;
}

}  // namespace

void write_fmt_values(int unit, const Format& f, std::span<const Value> values) {
  char buf[formatted::kMaxRecord];
  const std::size_t n = build(f, values, buf);
  write_record(unit, std::string_view(buf, n));
}

std::string format_record(const Format& f, std::span<const Value> values) {
  char buf[formatted::kMaxRecord];
  const std::size_t n = build(f, values, buf);
  return std::string(buf, n);
}

}  // namespace io
