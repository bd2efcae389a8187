#include "io/format.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  compile_plan();
}

void Format::compile_plan() {
#if defined(__SSE2__)
  if (fields_.empty()) return;
  const std::uint32_t len = fields_.back().end;
  if (len < 16) return;  // no 16-byte word lies in the record
  for (std::size_t k = 0; k < fields_.size();) {
    const Field& fd = fields_[k];
    Step s{};
    s.var = static_cast<std::uint32_t>(k);
    const std::uint32_t w = fd.end - fd.pos;
    // I3 fields five at a time: the word of the last five must lie in the record.
    std::uint32_t run = std::min<std::uint32_t>(fd.run3, 0xFFFF);
    while (run > 0 && fd.pos + 15 * ((run - 1) / 5) + 16 > len) --run;
    if (run > 0) {
      s.kind = StepKind::Int3Run;
      s.pos = fd.pos;
      s.n = static_cast<std::uint16_t>(run);
      k += run;
    } else if (fd.op == Op::Real && w <= 16 && fd.d >= 1 && fd.end >= 16) {
      s.kind = w <= 9 ? StepKind::Real8 : StepKind::Real16;
      s.pos = fd.end;
      s.n = static_cast<std::uint16_t>(fd.d);
      s.point = static_cast<std::int16_t>(-1 - fd.d);
      // Columns of the word: 16 - w .. 15 the field, 15 - d the point.
      const int first = 16 - static_cast<int>(w), point = 15 - fd.d;
      for (int b = 0; b < 16; ++b) {
        const bool whole = b >= first && b < point, decimal = b > point;
        s.mask[0][b] = whole || decimal ? 0xFF : 0;
        s.mask[1][b] = whole && b == first ? 0xFF : 0;
        s.mask[2][b] = whole && b > first ? 0xFF : 0;
        s.mask[3][b] = b < first || b == point ? 0xFF : 0;
        s.mask[4][b] = decimal ? 0xFF : 0;
        s.mask[5][b] = b > first && b <= point ? 0xFF : 0;
        if (whole) s.whole = static_cast<std::uint16_t>(s.whole | (1u << b));
      }
      ++k;
    } else {
      s.kind = StepKind::Single;
      s.pos = static_cast<std::uint32_t>(k);
      ++k;
    }
    plan_.push_back(s);
  }
  plan_length_ = len;
#endif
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

#if defined(__SSE2__)
namespace {

// The columns of five I3 fields side by side in a 16-byte word, for 1 to 5
// fields: their first columns; the columns outside them.
struct Int3Masks {
  alignas(16) std::uint8_t lead[16];
  alignas(16) std::uint8_t middle[16];
  alignas(16) std::uint8_t pass[16];
};
constexpr std::array<Int3Masks, 6> make_int3_masks() {
  std::array<Int3Masks, 6> m{};
  for (int n = 0; n <= 5; ++n)
    for (int b = 0; b < 16; ++b) {
      m[n].lead[b] = b < 3 * n && b % 3 == 0 ? 0xFF : 0;
      m[n].middle[b] = b < 3 * n && b % 3 == 1 ? 0xFF : 0;
      m[n].pass[b] = b >= 3 * n ? 0xFF : 0;
    }
  return m;
}
constexpr std::array<Int3Masks, 6> kInt3Masks = make_int3_masks();

inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i mask16(const std::uint8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

// The classes of the 16 characters at p: digit, blank, minus, and t, each
// character less '0' (a digit's value). A '+' is none of them: its fields
// take the walk.
struct Classes {
  __m128i t, digit, blank, minus;
};
inline Classes classify(const char* p) {
  const __m128i x = load16(p);
  Classes c;
  c.t = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  c.digit = _mm_cmpeq_epi8(_mm_min_epu8(c.t, _mm_set1_epi8(9)), c.t);
  c.blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
  c.minus = _mm_cmpeq_epi8(x, _mm_set1_epi8('-'));
  return c;
}

// The plain shape of a number's leading part, column by column: a digit
// where `digits` allows one; a blank or a minus at `lead`, or at `inner` when
// a blank stands before it; anything at `pass`. All ones where a column fits.
inline __m128i plain_columns(const Classes& c, __m128i digits, __m128i lead, __m128i inner, __m128i pass) {
  const __m128i blank_before = _mm_slli_si128(c.blank, 1);
  const __m128i sign_or_blank = _mm_or_si128(c.blank, c.minus);
  const __m128i at = _mm_or_si128(lead, _mm_and_si128(blank_before, inner));
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(c.digit, digits), _mm_and_si128(sign_or_blank, at)), pass);
}

// N (1 to 5) I3 fields side by side from p, 16 characters readable: each
// "ddd", "-dd", " dd", " -d" or "  d", as int3_plain reads them. Nothing is
// stored unless all are; nothing at all without Store (the shape checked
// only; vars is not used).
template <int N, bool Store = true>
[[gnu::always_inline]] inline bool int3_run(const char* p, const FmtVar* vars) {
  const Int3Masks& m = kInt3Masks[N];
  const Classes c = classify(p);
  const __m128i lead = mask16(m.lead);
  // Last column a digit; the middle one a blank or minus only after a blank.
  const __m128i ok = plain_columns(c, _mm_set1_epi8(-1), lead, mask16(m.middle), mask16(m.pass));
  // Most runs have no first-column digit (hundreds): one test for both.
  const __m128i hundreds = _mm_and_si128(c.digit, lead);
  const bool plain_tens = _mm_movemask_epi8(_mm_andnot_si128(hundreds, ok)) == 0xFFFF;
  if (!plain_tens && _mm_movemask_epi8(ok) != 0xFFFF) return false;
  if constexpr (!Store) return true;
  // In each middle column: 10 * middle + last (a byte: the 16-bit product
  // of a digit pair does not carry), negated when a minus stands there or
  // before it. A first-column digit is added below.
  const __m128i t = _mm_and_si128(c.t, c.digit);
  __m128i ten = _mm_set1_epi16(10);
  asm("" : "+x"(ten));  // one multiplication, not the compiler's shifts and adds
  const __m128i pair = _mm_add_epi8(_mm_mullo_epi16(t, ten), _mm_srli_si128(t, 1));
  const __m128i neg = _mm_or_si128(c.minus, _mm_slli_si128(c.minus, 1));
  alignas(16) std::int8_t v[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_sub_epi8(_mm_xor_si128(pair, neg), neg));
  asm("" : "+m"(v));  // read back as stored, not kept as sixteen values
  std::int32_t value[N];
#pragma GCC unroll 5
  for (int j = 0; j < N; ++j) value[j] = v[3 * j + 1];
  if (!plain_tens) {  // a term number from 100 on, mostly
    alignas(16) std::uint8_t h[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_and_si128(t, lead));
    asm("" : "+m"(h));
#pragma GCC unroll 5
    for (int j = 0; j < N; ++j) value[j] += 100 * h[3 * j];
  }
#pragma GCC unroll 5
  for (int j = 0; j < N; ++j) {
    std::int32_t* const out = vars[j].integer;
    if (!out) return false;
    *out = value[j];
  }
  return true;
}

// Fw.d (w <= 16, d >= 1) ending at e, 16 characters readable before e:
// leading blanks, an optional minus, digits, the point in its column, d
// digits. The digits (at most 15) make m exactly, and m / 10^d is the
// correctly rounded value, as in real_field_plain. Short: w <= 9, at most
// 8 digits, all in the word's upper half.
template <bool Short, bool Store = true>
[[gnu::always_inline]] inline bool real16(const char* e, const Format::Step& s, const FmtVar& var) {
  if (e[s.point] != '.') return false;
  double* const out = Store ? var.real : nullptr;
  if (Store && !out) return false;
  const Classes c = classify(e - 16);
  if (_mm_movemask_epi8(plain_columns(c, mask16(s.mask[0]), mask16(s.mask[1]), mask16(s.mask[2]),
                                      mask16(s.mask[3]))) != 0xFFFF)
    return false;
  if constexpr (!Store) return true;
  // The digits closed up over the point: 16 decimal digits, the first the
  // highest, made into a number by pairs, fours and eights.
  const __m128i t = _mm_and_si128(c.t, c.digit);
  const __m128i digits = _mm_or_si128(_mm_and_si128(t, mask16(s.mask[4])),
                                      _mm_and_si128(_mm_slli_si128(t, 1), mask16(s.mask[5])));
  const __m128i zero = _mm_setzero_si128();
  const __m128i ten = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundred = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  const __m128i ten_thousand = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
  std::uint64_t m;
  if constexpr (Short) {
    const __m128i pairs = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), ten);
    const __m128i fours = _mm_madd_epi16(_mm_packs_epi32(pairs, pairs), hundred);
    m = static_cast<std::uint32_t>(
        _mm_cvtsi128_si32(_mm_madd_epi16(_mm_packs_epi32(fours, fours), ten_thousand)));
  } else {
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), ten),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), ten));
    const __m128i fours = _mm_madd_epi16(pairs, hundred);
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), ten_thousand);
    std::uint64_t both;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&both), eights);
    m = (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
  }
  const double v = static_cast<double>(m) / kExactPow10[s.n];
  *out = (static_cast<unsigned>(_mm_movemask_epi8(c.minus)) & s.whole) != 0 ? -v : v;
  return true;
}

}  // namespace
#endif

namespace {

// The compiled plan over a record at least plan_length() long, with a
// variable for every field. False at the first step not in the plain shape
// (the steps before it have stored what the walk stores again). Without
// Store the record's characters are only checked: nothing is converted or
// stored, and the variables are not looked at (their kinds must match the
// fields, which the caller sees to).
template <bool Store = true>
[[gnu::always_inline]] inline bool read_by_plan(const char* chars, const Format& f, const FmtVar* vars) {
#if defined(__SSE2__)
  const std::span<const Format::Field> fields = f.fields();
  for (const Format::Step& s : f.plan()) {
    switch (s.kind) {
      case Format::StepKind::Int3Run: {
        const char* p = chars + s.pos;
        const FmtVar* v = vars + s.var;
        unsigned n = s.n;
        for (; n >= 5; n -= 5, p += 15, v += 5)
          if (!int3_run<5, Store>(p, v)) return false;
        switch (n) {
          case 4: if (!int3_run<4, Store>(p, v)) return false; break;
          case 3: if (!int3_run<3, Store>(p, v)) return false; break;
          case 2: if (!int3_run<2, Store>(p, v)) return false; break;
          case 1: if (!int3_run<1, Store>(p, v)) return false; break;
          default: break;
        }
        break;
      }
      case Format::StepKind::Real8:
        if (!real16<true, Store>(chars + s.pos, s, vars[s.var])) return false;
        break;
      case Format::StepKind::Real16:
        if (!real16<false, Store>(chars + s.pos, s, vars[s.var])) return false;
        break;
      case Format::StepKind::Single: {
        const Format::Field& fd = fields[s.pos];
        std::int32_t i;  // without Store: the values go here
        double d;
        bool plain;
        if constexpr (Store) {
          const FmtVar& v = vars[s.var];
          plain = fd.op == Format::Op::Int
                      ? v.integer && int_field_plain(chars + fd.pos, chars + fd.end, *v.integer)
                      : v.real && real_field_plain(chars, chars + fd.pos, chars + fd.end, fd.d, *v.real);
        } else {
          plain = fd.op == Format::Op::Int ? int_field_plain(chars + fd.pos, chars + fd.end, i)
                                           : real_field_plain(chars, chars + fd.pos, chars + fd.end, fd.d, d);
        }
        if (!plain) return false;
        break;
      }
    }
  }
  return true;
#else
  (void)chars, (void)f, (void)vars;
  return false;
#endif
}

// The fixed columns field by field, while every field has the plain shape;
// the first one that does not sends the whole record through the items,
// which read the fields before it to the same values.
ReadStatus walk_fields(std::string_view rec, const Format& f, std::span<const FmtVar> vars, std::string* bad_field) {
  const char* const chars = rec.data();
  const std::size_t size = rec.size();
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

// Walks the compiled format over the record's characters in place: no
// allocation and no copy for the fields of the plain shape.
[[gnu::always_inline]] inline ReadStatus parse_record(std::string_view rec, const Format& f,
                                                      std::span<const FmtVar> vars, std::string* bad_field) {
  if (!f.plan().empty() && rec.size() >= f.plan_length() && vars.size() >= f.field_count() &&
      read_by_plan(rec.data(), f, vars.data())) [[likely]]
    return ReadStatus::Ok;
  return walk_fields(rec, f, vars, bad_field);
}

}  // namespace

ReadStatus parse_fmt_record(std::string_view rec, const Format& f, std::span<const FmtVar> vars,
                            std::string* bad_field) {
  return parse_record(rec, f, vars, bad_field);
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
  if (parse_record(rec, f, vars, nullptr) == ReadStatus::Ok) [[likely]]
    return {ReadStatus::Ok, {}};
  return bad_record(unit, rec, f, vars);
}
}  // namespace

ReadStatus try_read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) {
  return read_fmt_impl(unit, f, vars).status;
}

namespace {
// Reads one record into vars, or raises the run-time error report for end
// of file or a bad field. check_only: a record of the plain shape is only
// checked (the variables' kinds must match the fields).
[[gnu::always_inline]] inline void read_one(int unit, const Format& f, std::span<const FmtVar> vars,
                                            bool check_only) {
  std::string_view rec;
  if (!read_record(unit, rec))
    fail(Fault::EndOfFile, Statement::Read, unit_name(unit),
         "line " + std::to_string(record_number(unit) + 1));
  if (check_only && rec.size() >= f.plan_length() && read_by_plan<false>(rec.data(), f, vars.data())) [[likely]]
    return;
  if (parse_record(rec, f, vars, nullptr) == ReadStatus::Ok) [[likely]]
    return;
  const FmtOutcome o = bad_record(unit, rec, f, vars);
  fail(o.fault, Statement::Read, unit_name(unit), o.detail);
}
}  // namespace

void read_fmt(int unit, const Format& f, std::span<const FmtVar> vars) { read_one(unit, f, vars, false); }

void pass_fmt(int unit, const Format& f, std::span<const FmtVar> vars, std::int32_t count) {
  // A record whose fields all have the plain shape is valid: checking its
  // characters is enough, when every variable has its field's kind (else
  // reading would fail, and each record is read to fail the same way).
  const std::span<const Format::Field> fields = f.fields();
  bool checkable = !f.plan().empty() && vars.size() >= fields.size();
  for (std::size_t k = 0; checkable && k < fields.size(); ++k)
    checkable = fields[k].op == Format::Op::Int ? vars[k].integer != nullptr : vars[k].real != nullptr;
  for (std::int32_t k = 0; k < count; ++k) read_one(unit, f, vars, checkable);
}

}  // namespace io
