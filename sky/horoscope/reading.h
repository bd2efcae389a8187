// One reading of a body as a horoscope writes it ("Capricorn 10-20", "Cap",
// "300-330", "?") made into a stretch in the zodiac's units, and the one way
// a fault of a value is reported: "FILE: line L: KEY: what was wrong, what
// was expected".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sky/ephemeris/zodiacs.h"
#include "sky/horoscope/readable.h"

namespace sky {

// What a reading may be, for messages.
inline constexpr std::string_view kValueForms =
    "a sign (\"Capricorn\", \"Cap\"), a sign with degrees 0 to 30 (\"Capricorn 10-20\", \"Capricorn 15\"), "
    "a range in the zodiac's units (\"300-330\", \"350-10\"), a number, or \"?\"";

// The file's name and the one way its faults are reported.
struct Source {
  std::string_view name;
  [[noreturn]] void fail(std::int64_t line, std::string_view key, const std::string& what) const;
};

// One value's text being read: where it stands, for the messages.
struct ValueText {
  const Source& src;
  std::int64_t line;
  std::string key;
  std::string_view text;
  [[noreturn]] void fail(const std::string& what) const { src.fail(line, key, what); }
};

// The text without blanks or tabs at its ends.
std::string_view trim(std::string_view s);
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A value of [0, turn] in [0, turn): a whole turn is 0.
inline double wrap(double x, double turn) { return x >= turn ? x - turn : x; }

// One reading written as a string, in the zodiac z; text as written,
// without blanks at the ends. Stops through v.fail on any fault.
Reading reading_of_text(const ValueText& v, const Zodiac& z);

}  // namespace sky
