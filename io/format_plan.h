// The compiled form of a format descriptor string, shared by the text
// layer's parser, writer and readers (io/ only; callers see io/format.h).
//
// A format compiles to its items (descriptors with groups and repeat counts
// expanded), the I and F fields at the columns they take on reading, and the
// plan: the fields grouped into the steps that read a record of the plain
// shape. One plan serves every target; the vectorised reading
// (format_read_sse2.h) and the portable walk (format_read_walk.h) are its two
// implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/format.h"

// The vectorised reading where SSE2 exists, unless the build asks for the
// portable walk (KAV_NO_SIMD, to test it on such a machine).
#if defined(__SSE2__) && !defined(KAV_NO_SIMD)
#define KAV_FORMAT_SSE2 1
#else
#define KAV_FORMAT_SSE2 0
#endif

namespace io::formatted {

// Longest record a format describes: its items' widths and texts together.
inline constexpr std::size_t kMaxRecord = 2048;
// Widest I or F field: the number text routines build fields up to this width.
inline constexpr int kMaxField = 64;
// Descriptors after repeats and groups are expanded; caps nested repeat counts.
inline constexpr std::size_t kMaxItems = 4096;

enum class Op : std::uint8_t { Skip, Text, Int, Real, Chars };

// Modes of an F item, as bits (the LZP and RN descriptors before it).
inline constexpr std::uint8_t kLeadZero = 1, kNearest = 2;

struct Item {
  Op op;
  int w = 0;       // Skip: columns; Int/Real/Chars: field width (Chars: 0 = variable's length)
  int d = 0;       // Real: decimals
  std::size_t text_pos = 0, text_len = 0;  // Text: slice of Compiled::texts
  std::uint8_t mode = 0;  // Real: kLeadZero | kNearest
};

// An I or F field at the columns it takes when no comma cuts a field short.
struct Field {
  std::uint32_t pos, end;  // first column, 0-based, and one past the last
  int d;                   // F: decimals
  Op op;                   // Int or Real
  std::uint32_t run3 = 0;  // I3: I3 fields side by side from this one on, itself included
};

// One step of the plan: a run of I3 fields side by side, read five at a
// time, each five as one 16-byte word; an F field of at most 16 columns
// (ending at column 16 or later) as the word that ends with it (Real8: at
// most 9 columns, 8 digits); any other field alone. The words lie in the
// record: a run is cut where its last word would not.
enum class StepKind : std::uint8_t { Single, Real8, Real16, Int3Run };
struct Step {
  // Real8 and Real16, over the 16 columns that end with the field: the
  // columns where a digit may stand; the first column of the whole-number
  // part; its other columns; the columns taken as they are (before the
  // field, the point); the decimals; the whole-number part moved one column
  // right.
  alignas(16) std::uint8_t mask[6][16];
  std::uint32_t pos;    // Int3Run: first column; Real8/16: one past the last
  std::uint32_t var;    // index of the first field and of its variable
  std::uint16_t n;      // Int3Run: fields; Real8/16: decimals
  std::uint16_t whole;  // Real8/16: the whole-number part's columns as bits, bit 15 the last column
  std::int16_t point;   // Real8/16: the point's column, from one past the last
  StepKind kind;
};

struct Compiled {
  std::vector<Item> items;
  std::string texts;  // the Text items' characters
  // The I and F fields; empty for a format with an A descriptor, whose
  // width is the variable's.
  std::vector<Field> fields;
  std::vector<Step> plan;        // empty when fields is
  std::size_t plan_length = 0;  // the record length the plan needs (the last field's end)

  std::string_view text_of(const Item& it) const { return std::string_view(texts).substr(it.text_pos, it.text_len); }
};

// Compiles the descriptor string into c (empty before); a malformed string
// throws std::invalid_argument.
void compile(std::string_view descriptors, Compiled& c);

// The compiled form of a format, for the text layer's own routines.
struct Access {
  static const Compiled& of(const Format& f) { return *f.compiled_; }
};
inline const Compiled& compiled_of(const Format& f) { return Access::of(f); }

}  // namespace io::formatted
