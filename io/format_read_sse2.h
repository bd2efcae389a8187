// The plan's vectorised implementation, where SSE2 exists (io/ only). It
// reads by 16-byte words: five I3 fields at a time, an F field in the word
// that ends with it. A record it reads, the portable walk
// (format_read_walk.h) reads to the same values; one it leaves (a '+', a
// blank after a number) goes to the walk over the items. A header, so that
// the steps stay inside the reader's record loop: a call per record adds
// 0.8% to the instructions of a whole kavex run.
#pragma once

#include "io/format_plan.h"

#if KAV_FORMAT_SSE2
#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "io/format_fields.h"

namespace io::formatted::sse2 {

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
inline constexpr std::array<Int3Masks, 6> kInt3Masks = make_int3_masks();

inline __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i mask16(const std::uint8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

// The classes of the 16 characters at p: digit, blank, minus, and t, each
// character less '0' (a digit's value). A '+' is none of them: its fields
// take the walk over the items.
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
[[gnu::always_inline]] inline bool real16(const char* e, const Step& s, const FmtVar& var) {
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

// The compiled plan over a record at least plan_length long, with a
// variable for every field. False at the first step not in the plain shape
// (the steps before it have stored what the walk over the items stores again).
// Without Store the record's characters are only checked: nothing is
// converted or stored, and the variables are not looked at (their kinds must
// match the fields, which the caller sees to).
template <bool Store = true>
[[gnu::always_inline]] inline bool read_by_plan(const char* chars, const Compiled& c, const FmtVar* vars) {
  for (const Step& s : c.plan) {
    switch (s.kind) {
      case StepKind::Int3Run: {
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
      case StepKind::Real8:
        if (!real16<true, Store>(chars + s.pos, s, vars[s.var])) return false;
        break;
      case StepKind::Real16:
        if (!real16<false, Store>(chars + s.pos, s, vars[s.var])) return false;
        break;
      case StepKind::Single:
        if (!plain_field_at<Store>(chars, c.fields[s.var], vars[s.var])) return false;
        break;
    }
  }
  return true;
}

}  // namespace io::formatted::sse2
#endif
