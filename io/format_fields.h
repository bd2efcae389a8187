// The field rules of formatted reading, each in one place for every reader
// (io/ only): the general rules of the I, F and A fields, and the direct
// conversion of I and F fields in the plain shape, which the plan's two
// implementations and the walk over the items all use.
//
// The fields of fixed-column files are, nearly always, leading blanks, an
// optional sign and digits (with one point for F), filling the field to its
// last column. The plain-shape routines read that shape in place, from the
// field's first character p to its end e (both inside the record), and
// return false for anything else: blanks or tabs after the number, a comma,
// an exponent, a lone sign or point, more digits than they convert exactly.
// The general rules (read_field) then decide, errors included, so the
// accepted syntax and the values are the same either way.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/format_plan.h"

namespace io::formatted {

// ---- the general rules ------------------------------------------------------

// The general rules of an I or F field at pos: the next w characters, ended
// early by a comma or the record's end; blanks and tabs ignored; an empty
// field reads as zero. Advances pos; on Error the field's text (blanks
// removed) goes to bad_field (when not null).
ReadStatus read_field(std::string_view rec, const Item& it, const FmtVar& v, std::size_t& pos,
                      std::string* bad_field);

// An A field of w columns at pos (w 0: the variable's length): as many
// characters as the variable holds, blank-padded. Advances pos.
void read_chars(std::string_view rec, std::size_t w, const FmtVar& v, std::size_t& pos);

// ---- the plain shape ---------------------------------------------------------

// 10^0 .. 10^22: the powers of ten that a double holds exactly.
inline constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

inline constexpr std::uint64_t kPow10Int[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Fw.d: digits m (at most 2^53) and a scale s of at most 22 decimals (the
// digits after the point, or d without one). m and 10^s are exact doubles,
// so the one division m / 10^s is the correctly rounded value of the
// decimal, bit for bit what the general conversion gives.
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

// The I (op Int) or F (op Real, d decimals) field from p to e in the plain
// shape, into v; false when it is not plain or v is not of the field's kind
// (the general rules then read it). lo: the record's first character.
inline bool plain_field(const char* lo, const char* p, const char* e, Op op, int d, const FmtVar& v) {
  return op == Op::Int ? v.integer && int_field_plain(p, e, *v.integer)
                       : v.real && real_field_plain(lo, p, e, d, *v.real);
}

// plain_field over the record at chars for the compiled field fd. Without
// Store the field is only checked: v is not looked at.
template <bool Store>
inline bool plain_field_at(const char* chars, const Field& fd, const FmtVar& v) {
  if constexpr (Store) {
    return plain_field(chars, chars + fd.pos, chars + fd.end, fd.op, fd.d, v);
  } else {
    std::int32_t i;
    double x;
    return plain_field(chars, chars + fd.pos, chars + fd.end, fd.op, fd.d, FmtVar{&i, &x, nullptr, 0});
  }
}

}  // namespace io::formatted
