#include "io/format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "io/number_text.h"
#include "io/stop.h"
#include "io/units.h"

namespace io {
namespace {

constexpr std::size_t kMaxRecord = 2048;
// Widest I or F field: the number text routines build fields up to this width.
constexpr int kMaxField = 64;
// Descriptors after repeats and groups are expanded; caps nested repeat counts.
constexpr std::size_t kMaxItems = 4096;

class Parser {
 public:
  Parser(std::string_view s, std::vector<Format::Item>& items, std::string& texts)
      : s_(s), items_(items), texts_(texts) {}

  void parse() {
    skip_ws();
    expect('(');
    list();
    expect(')');
    skip_ws();
    if (i_ != s_.size()) bad("text after the closing parenthesis");
  }

 private:
  [[noreturn]] void bad(const char* why) {
    throw std::invalid_argument("format " + std::string(s_) + ": " + why);
  }
  void skip_ws() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  void expect(char c) {
    skip_ws();
    if (i_ >= s_.size() || s_[i_] != c) bad("unexpected character");
    ++i_;
  }
  int number() {
    int n = 0;
    bool any = false;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      n = n * 10 + (s_[i_++] - '0');
      any = true;
      if (n > 10000) bad("number too large");
    }
    return any ? n : -1;
  }
  // The width of an I or F field; `missing` is the complaint when there is none.
  int field_width(const char* missing) {
    const int w = number();
    if (w <= 0) bad(missing);
    if (w > kMaxField) bad("field wider than 64");
    return w;
  }
  void list() {
    for (;;) {
      item();
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      return;
    }
  }
  void item() {
    skip_ws();
    if (i_ >= s_.size()) bad("unexpected end");
    if (s_[i_] == '\'') {
      ++i_;
      const std::size_t pos = texts_.size();
      for (;;) {
        if (i_ >= s_.size()) bad("unterminated text");
        if (s_[i_] == '\'') {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
            texts_ += '\'';
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        texts_ += s_[i_++];
      }
      Format::Item it{Format::Op::Text};
      it.text_pos = pos;
      it.text_len = texts_.size() - pos;
      items_.push_back(it);
      return;
    }
    const int count = number();
    const int repeat = count < 0 ? 1 : count;
    skip_ws();
    if (i_ >= s_.size()) bad("unexpected end");
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_])));
    if (c == '(') {
      ++i_;
      const std::size_t first = items_.size();
      list();
      expect(')');
      const std::vector<Format::Item> group(items_.begin() + static_cast<long>(first), items_.end());
      if (first + group.size() * static_cast<std::size_t>(repeat) > kMaxItems) bad("too many descriptors");
      for (int r = 1; r < repeat; ++r) items_.insert(items_.end(), group.begin(), group.end());
      return;
    }
    ++i_;
    if (c == 'L' || c == 'R') return mode(c, count);
    Format::Item it{Format::Op::Skip};
    int times = repeat;
    switch (c) {
      case 'X':
        it.op = Format::Op::Skip;
        it.w = repeat;
        times = 1;
        break;
      case 'I':
        it.op = Format::Op::Int;
        it.w = field_width("I needs a width");
        break;
      case 'F':
        it.op = Format::Op::Real;
        it.w = field_width("F needs a width");
        expect('.');
        it.d = number();
        if (it.d < 0 || it.d >= it.w) bad("F needs decimals below its width");
        it.mode = mode_;
        break;
      case 'A': {
        it.op = Format::Op::Chars;
        const int w = number();
        it.w = w < 0 ? 0 : w;
        break;
      }
      default:
        bad("unknown descriptor");
    }
    if (items_.size() + static_cast<std::size_t>(times) > kMaxItems) bad("too many descriptors");
    for (int r = 0; r < times; ++r) items_.push_back(it);
  }

  // LZP / LZS: leading zero of an F field below 1 printed / suppressed (the
  // default); RN / RP: F rounded to nearest from the binary value / the
  // default rounding. Each applies to the F descriptors after it.
  void mode(char c, int count) {
    if (count >= 0) bad("a mode descriptor takes no repeat count");
    const char a = i_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_]))) : 0;
    const char b = i_ + 1 < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_ + 1]))) : 0;
    if (c == 'L' && a == 'Z' && (b == 'P' || b == 'S')) {
      i_ += 2;
      mode_ = b == 'P' ? (mode_ | Format::kLeadZero) : (mode_ & ~Format::kLeadZero);
    } else if (c == 'R' && (a == 'N' || a == 'P')) {
      i_ += 1;
      mode_ = a == 'N' ? (mode_ | Format::kNearest) : (mode_ & ~Format::kNearest);
    } else {
      bad("unknown descriptor");
    }
  }

  std::uint8_t mode_ = 0;
  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<Format::Item>& items_;
  std::string& texts_;
};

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

// Builds the record into buf; returns its length.
std::size_t build(const Format& f, std::span<const Value> values, char* buf) {
  std::size_t n = 0;
  std::size_t vi = 0;
  for (const Format::Item& it : f.items()) {
    switch (it.op) {
      case Format::Op::Skip:
        std::memset(buf + n, ' ', static_cast<std::size_t>(it.w));
        n += static_cast<std::size_t>(it.w);
        break;
      case Format::Op::Text: {
        const std::string_view t = f.text_of(it);
        std::memcpy(buf + n, t.data(), t.size());
        n += t.size();
        break;
      }
      case Format::Op::Int:
      case Format::Op::Real: {
        if (vi == values.size()) return n;  // trailing descriptors end here
        const Value& v = values[vi++];
        if (it.op == Format::Op::Int) {
          if (!v.is_int) throw std::invalid_argument("I descriptor given a real value");
          edit_i(buf + n, v.i, it.w);
        } else {
          const double x = v.is_int ? static_cast<double>(v.i) : v.d;
          if (it.mode & Format::kNearest) {
            edit_f_nearest(buf + n, x, it.w, it.d);
          } else {
            edit_f(buf + n, x, it.w, it.d);
          }
          if (it.mode & Format::kLeadZero) lead_zero(buf + n, it.w);
        }
        n += static_cast<std::size_t>(it.w);
        break;
      }
      case Format::Op::Chars:
        break;  // not used on output
    }
  }
  if (vi != values.size()) fail(Fault::FormatMismatch, Statement::Write, "format");
  return n;
}

}  // namespace

Format::Format(std::string_view descriptors) {
  Parser(descriptors, items_, texts_).parse();
  std::size_t len = 0;
  for (const Item& it : items_) len += it.op == Op::Text ? it.text_len : static_cast<std::size_t>(it.w);
  if (len > kMaxRecord) throw std::invalid_argument("format record too long");
  // The fixed columns of the I and F fields; none with an A, whose width is
  // the variable's and whose variable sits among theirs.
  std::uint32_t pos = 0;
  for (const Item& it : items_) {
    if (it.op == Op::Chars) {
      fields_.clear();
      break;
    }
    if (it.op == Op::Int || it.op == Op::Real)
      fields_.push_back({pos, pos + static_cast<std::uint32_t>(it.w), it.d, it.op});
    if (it.op != Op::Text) pos += static_cast<std::uint32_t>(it.w);  // texts take no columns on reading
  }
  for (std::size_t k = fields_.size(); k-- > 0;) {
    Field& fd = fields_[k];
    if (fd.op != Op::Int || fd.end - fd.pos != 3) continue;
    const bool next = k + 1 < fields_.size() && fields_[k + 1].run3 > 0 && fields_[k + 1].pos == fd.end;
    fd.run3 = next ? fields_[k + 1].run3 + 1 : 1;
  }
}

void write_fmt_values(int unit, const Format& f, std::span<const Value> values) {
  char buf[kMaxRecord];
  const std::size_t n = build(f, values, buf);
  write_record(unit, std::string_view(buf, n));
}

std::string format_record(const Format& f, std::span<const Value> values) {
  char buf[kMaxRecord];
  const std::size_t n = build(f, values, buf);
  return std::string(buf, n);
}

namespace {

// 10^0 .. 10^22: the powers of ten that a double holds exactly.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The fields of fixed-column files are, nearly always, leading blanks, an
// optional sign and digits (with one point for F), filling the field to its
// last column. The two routines below read that shape in place, from the
// field's first character p to its end e (both inside the record), and
// return false for anything else: blanks or tabs after the number, a comma,
// an exponent, a lone sign or point, more digits than they convert exactly.
// The general field rules (read_field) then decide, errors included, so the
// accepted syntax and the values are the same either way.

// I3, the multipliers of the series files: the shapes "ddd", " dd", "  d",
// "-dd", " -d" (or + for -) decided on the three characters at once, the
// commonest ("  d", " -d") on the first two as one 16-bit word.
inline bool int3_plain(const char* p, std::int32_t& out) {
  const unsigned dc = static_cast<unsigned char>(p[2]) - unsigned{'0'};
  if (dc > 9) return false;
  static constexpr char kTwoBlanks[2] = {' ', ' '}, kBlankMinus[2] = {' ', '-'};
  std::uint16_t ab, two_blanks, blank_minus;
  std::memcpy(&ab, p, 2);
  std::memcpy(&two_blanks, kTwoBlanks, 2);
  std::memcpy(&blank_minus, kBlankMinus, 2);
  if (ab == two_blanks) {
    out = static_cast<std::int32_t>(dc);
    return true;
  }
  if (ab == blank_minus) {
    out = -static_cast<std::int32_t>(dc);
    return true;
  }
  const unsigned a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
  const unsigned db = b - unsigned{'0'};
  if (db > 9) {
    if (a != ' ' || b != '+') return false;
    out = static_cast<std::int32_t>(dc);
    return true;
  }
  const unsigned v = db * 10 + dc;
  const unsigned da = a - unsigned{'0'};
  if (da <= 9) {
    out = static_cast<std::int32_t>(da * 100 + v);
  } else if (a == ' ' || a == '+') {
    out = static_cast<std::int32_t>(v);
  } else if (a == '-') {
    out = -static_cast<std::int32_t>(v);
  } else {
    return false;
  }
  return true;
}

// Iw: at most 9 digits, which an int32 holds.
inline bool int_field_plain(const char* p, const char* e, std::int32_t& out) {
  if (e - p == 3 && int3_plain(p, out)) return true;
  while (*p == ' ')
    if (++p == e) {
      out = 0;  // an all-blank field
      return true;
    }
  const bool neg = *p == '-';
  if (neg || *p == '+')
    if (++p == e) return false;
  if (e - p > 9) return false;
  std::uint32_t v = 0;
  do {
    const unsigned dig = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (dig > 9) return false;
    v = v * 10 + dig;
  } while (++p != e);
  out = neg ? -static_cast<std::int32_t>(v) : static_cast<std::int32_t>(v);
  return true;
}

// Fw.d: digits m (at most 2^53) and a scale s of at most 22 decimals (the
// digits after the point, or d without one). m and 10^s are exact doubles,
// so the one division m / 10^s is the correctly rounded value of the
// decimal, bit for bit what the general conversion gives.
// The k (1 to 8) characters before e, when they are all digits: their value.
// Eight bytes are read as one word, from e - 8 on (the caller sees that they
// lie in the record); the bytes before the k are taken as zeros.
inline bool last_digits(const char* e, int k, std::uint64_t& value) {
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t v = 0;
    for (const char* q = e - k; q != e; ++q) {
      const unsigned dig = static_cast<unsigned char>(*q) - unsigned{'0'};
      if (dig > 9) return false;
      v = v * 10 + dig;
    }
    value = v;
    return true;
  } else {
    std::uint64_t u;
    std::memcpy(&u, e - 8, 8);
    const int drop = 8 * (8 - k);  // the bytes before the k, low in the word
    if (drop > 0) u = (u >> drop << drop) | (0x3030303030303030ull >> (64 - drop));
    if (((u & 0xF0F0F0F0F0F0F0F0ull) | (((u + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
        0x3333333333333333ull)
      return false;
    // Eight digits to their value: pairs, then fours, then all eight.
    u -= 0x3030303030303030ull;
    u = u * 10 + (u >> 8);
    u = (((u & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((u >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
        32;
    value = static_cast<std::uint32_t>(u);
    return true;
  }
}

constexpr std::uint64_t kPow10Int[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// lo: the record's first character (the word read of last_digits stays in it).
inline bool real_field_plain(const char* lo, const char* p, const char* e, int d, double& out) {
  while (*p == ' ')
    if (++p == e) {
      out = 0.0;
      return true;
    }
  const bool neg = *p == '-';
  if (neg || *p == '+')
    if (++p == e) return false;
  if (e - p > 20) return false;  // more than 19 digits and a point
  const char* const first = p;
  std::uint64_t m = 0;
  unsigned dig;
  while (p != e && (dig = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
    m = m * 10 + dig;
    ++p;
  }
  int digits = static_cast<int>(p - first);
  int scale = d;
  if (p != e) {
    if (*p != '.') return false;
    const char* const point = ++p;
    const int k = static_cast<int>(e - point);
    std::uint64_t frac;
    if (k >= 1 && k <= 8 && e - 8 >= lo) {
      if (!last_digits(e, k, frac)) return false;
      m = m * kPow10Int[k] + frac;
    } else {
      while (p != e && (dig = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
        m = m * 10 + dig;
        ++p;
      }
      if (p != e) return false;
    }
    scale = k;
    digits += scale;
  }
  if (digits == 0) return false;
  if (m > (std::uint64_t{1} << 53) || scale > 22) return false;
  const double v = static_cast<double>(m) / kExactPow10[scale];
  out = neg ? -v : v;
  return true;
}

// The general rules of an I or F field at pos: the next w characters, ended
// early by a comma or the record's end; blanks and tabs ignored; an empty
// field reads as zero. Advances pos; on Error the field's text (blanks
// removed) goes to bad_field.
ReadStatus read_field(std::string_view rec, const Format::Item& it, const FmtVar& v, std::size_t& pos,
                      std::string* bad_field) {
  char field[128];
  std::size_t fn = 0;
  std::size_t end = pos + static_cast<std::size_t>(it.w);
  for (std::size_t k = pos; k < end && k < rec.size(); ++k) {
    if (rec[k] == ',') {
      end = k + 1;
      break;
    }
    if (rec[k] != ' ' && rec[k] != '\t' && fn < sizeof field) field[fn++] = rec[k];
  }
  pos = end;
  const std::string_view text(field, fn);
  ParseResult pr = ParseResult::Ok;
  if (it.op == Format::Op::Int) {
    std::int32_t x = 0;
    if (fn > 0) pr = parse_int(text, x);
    if (pr == ParseResult::Ok) {
      if (v.integer)
        *v.integer = x;
      else
        pr = ParseResult::Bad;  // an I field read into a variable that is not an integer
    }
  } else {
    double x = 0;
    if (fn > 0) pr = parse_real(text, x, it.d);
    if (pr == ParseResult::Ok) {
      if (v.real)
        *v.real = x;
      else
        pr = ParseResult::Bad;
    }
  }
  if (pr != ParseResult::Ok) {
    if (bad_field) *bad_field = std::string(text);
    return ReadStatus::Error;
  }
  return ReadStatus::Ok;
}

}  // namespace

namespace {

// The general walk over the items, for the records that need it: fields
// away from their fixed columns (a comma, the record's end) or not of the
// plain shape. The plain ones still take the direct conversion.
[[gnu::noinline]] ReadStatus parse_by_items(std::string_view rec, const Format& f, std::span<const FmtVar> vars,
                                            std::string* bad_field) {
  const char* const chars = rec.data();
  const std::size_t size = rec.size();
  std::size_t pos = 0, vi = 0;
  for (const Format::Item& it : f.items()) {
    if (vi == vars.size()) break;  // the rest of the record is passed over
    switch (it.op) {
      case Format::Op::Skip:
        pos += static_cast<std::size_t>(it.w);
        break;
      case Format::Op::Text:
        break;
      case Format::Op::Chars: {
        const FmtVar& v = vars[vi++];
        const std::size_t w = it.w > 0 ? static_cast<std::size_t>(it.w) : v.len;
        for (std::size_t k = 0; k < v.len; ++k) {
          const std::size_t at = pos + k;
          v.text[k] = (k < w && at < size) ? chars[at] : ' ';
        }
        pos += w;
        break;
      }
      case Format::Op::Int: {
        const FmtVar& v = vars[vi++];
        const std::size_t end = pos + static_cast<std::size_t>(it.w);
        if (v.integer && end <= size && int_field_plain(chars + pos, chars + end, *v.integer)) {
          pos = end;
          break;
        }
        if (read_field(rec, it, v, pos, bad_field) != ReadStatus::Ok) return ReadStatus::Error;
        break;
      }
      case Format::Op::Real: {
        const FmtVar& v = vars[vi++];
        const std::size_t end = pos + static_cast<std::size_t>(it.w);
        if (v.real && end <= size && real_field_plain(chars, chars + pos, chars + end, it.d, *v.real)) {
          pos = end;
          break;
        }
        if (read_field(rec, it, v, pos, bad_field) != ReadStatus::Ok) return ReadStatus::Error;
        break;
      }
    }
  }
  return ReadStatus::Ok;
}

}  // namespace

// Walks the compiled format over the record's characters in place: no
// allocation and no copy for the fields of the plain shape.
ReadStatus parse_fmt_record(std::string_view rec, const Format& f, std::span<const FmtVar> vars,
                            std::string* bad_field) {
  const char* const chars = rec.data();
  const std::size_t size = rec.size();
  // The fixed columns, while every field has the plain shape; the first one
  // that does not sends the whole record through the items, which read the
  // fields before it to the same values.
  const std::span<const Format::Field> fields = f.fields();
  const std::size_t n = std::min(fields.size(), vars.size());
  if (n > 0 && fields[n - 1].end <= size) {  // the fields lie in the record
    std::size_t k = 0;
    bool plain = true;
    while (plain && k < n) {
      const Format::Field& fd = fields[k];
      if (fd.run3 > 1) {  // I3 fields side by side: the multipliers of a series record
        const std::size_t stop = std::min(k + fd.run3, n);
        const char* p = chars + fd.pos;
        for (; k < stop; ++k, p += 3) {
          std::int32_t* const out = vars[k].integer;
          if (!out || !int3_plain(p, *out)) {
            plain = false;
            break;
          }
        }
        continue;
      }
      const FmtVar& v = vars[k++];
      if (fd.op == Format::Op::Int)
        plain = v.integer && int_field_plain(chars + fd.pos, chars + fd.end, *v.integer);
      else
        plain = v.real && real_field_plain(chars, chars + fd.pos, chars + fd.end, fd.d, *v.real);
    }
    if (plain) return ReadStatus::Ok;
  }
  return parse_by_items(rec, f, vars, bad_field);
}

namespace {
struct FmtOutcome {
  ReadStatus status;
  std::string detail;
  Fault fault = Fault::BadNumber;
};

// The outcome of a record that does not read: parsed again for the offending
// field's text (the variables receive the same values again).
FmtOutcome bad_record(int unit, std::string_view rec, const Format& f, std::span<const FmtVar> vars) {
  std::string bad;
  parse_fmt_record(rec, f, vars, &bad);
  // A number too large for its variable, or not a number at all?
  double d;
  std::int32_t i;
  const bool range = parse_int(bad, i) == ParseResult::Range || parse_real(bad, d) == ParseResult::Range;
  return {ReadStatus::Error, "line " + std::to_string(record_number(unit)) + ": '" + bad + "'",
          range ? Fault::NumberRange : Fault::BadNumber};
}

FmtOutcome read_fmt_impl(int unit, const Format& f, std::span<const FmtVar> vars) {
  std::string_view rec;
  if (!read_record(unit, rec))
    return {ReadStatus::EndOfFile, "line " + std::to_string(record_number(unit) + 1)};
  if (parse_fmt_record(rec, f, vars) == ReadStatus::Ok) [[likely]]
    return {ReadStatus::Ok, {}};
  return bad_record(unit, rec, f, vars);
}
}  // namespace

ReadStatus try_read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) {
  return read_fmt_impl(unit, f, vars).status;
}

void read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) {
  std::string_view rec;
  if (!read_record(unit, rec))
    fail(Fault::EndOfFile, Statement::Read, unit_name(unit),
         "line " + std::to_string(record_number(unit) + 1));
  if (parse_fmt_record(rec, f, vars) == ReadStatus::Ok) [[likely]]
    return;
  const FmtOutcome o = bad_record(unit, rec, f, vars);
  fail(o.fault, Statement::Read, unit_name(unit), o.detail);
}

}  // namespace io
