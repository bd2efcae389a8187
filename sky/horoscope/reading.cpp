#include "sky/horoscope/reading.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "io/stop.h"

namespace sky {

void Source::fail(std::int64_t line, std::string_view key, const std::string& what) const {
  io::fail_line(fmt::format("{}: line {}: {}: {}", name, line, key, what));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

namespace {

// A plain decimal number (digits, at most one point), no sign or exponent.
double number(const ValueText& v, std::string_view s) {
  const bool plain = !s.empty() && std::count(s.begin(), s.end(), '.') <= 1 &&
                     std::all_of(s.begin(), s.end(), [](char c) { return is_digit(c) || c == '.'; }) &&
                     s != ".";
  double x = 0;
  if (plain) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return x;
  }
  v.fail(fmt::format("'{}' in \"{}\" is not a number: expected {}", s, v.text, kValueForms));
}

// "a-b" (a dash or an en dash between) or "a": the two ends, or one. A
// dash with nothing before or after it is named as such (a negative value, a
// range cut short), rather than as an empty number.
bool split_range(const ValueText& v, std::string_view s, std::string_view& a, std::string_view& b) {
  std::size_t at = s.find('-'), len = 1;
  if (at == std::string_view::npos) {
    at = s.find("\u2013");
    len = 3;
  }
  if (at == std::string_view::npos) {
    a = trim(s);
    return false;
  }
  a = trim(s.substr(0, at));
  b = trim(s.substr(at + len));
  if (a.empty())
    v.fail(fmt::format("\"{}\": nothing before the dash: a range is LOW-HIGH (\"Gemini 10-20\", \"300-330\"), "
                       "and degrees and longitudes are never negative", v.text));
  if (b.empty())
    v.fail(fmt::format("\"{}\": nothing after the dash: a range is LOW-HIGH (\"Taurus 12-18\"), one number "
                       "a point (\"Taurus 12\")", v.text));
  return true;
}

// Degrees inside sign k: "10-20" or "15".
Reading inside_sign(const ValueText& v, const Zodiac& z, int k, std::string_view degrees) {
  if (z.kind == ZodiacKind::Scale)
    v.fail(fmt::format("\"{}\": the scale has no degrees inside a constellation: give scale values 0 to 12 "
                       "(\"10.4-10.9\") or the constellation's name alone", v.text));
  std::string_view a, b;
  const bool range = split_range(v, degrees, a, b);
  auto degree = [&](std::string_view s) {
    const double d = number(v, s);
    if (d > 30.0)
      v.fail(fmt::format("{} is outside 0-30 in \"{}\": degrees inside a sign run from 0 to 30", s, v.text));
    return d;
  };
  Reading r;
  const double lo = degree(a);
  r.lower = 30.0 * k + lo;
  if (!range) {
    r.kind = StretchKind::Point;
    r.upper = r.lower;
    return r;
  }
  const double hi = degree(b);
  if (!(hi > lo))
    v.fail(fmt::format("\"{}\": degrees inside a sign run from the lower to the higher (one degree for a "
                       "point; a range such as \"350-10\" goes through 0)", v.text));
  r.kind = StretchKind::Arc;
  r.upper = wrap(30.0 * k + hi, 360.0);
  return r;
}

// "300-330", "350-10" or "315.5" in the zodiac's units.
Reading in_units(const ValueText& v, const Zodiac& z, std::string_view s) {
  const double turn = units_per_turn(z);
  std::string_view a, b;
  const bool range = split_range(v, s, a, b);
  auto value = [&](std::string_view t) {
    const double x = number(v, t);
    if (x > turn)
      v.fail(fmt::format("{} is outside 0-{} in \"{}\"{}", t, turn, v.text,
                         z.kind == ZodiacKind::Scale ? " (scale values)" : " (degrees)"));
    return wrap(x, turn);
  };
  Reading r;
  r.lower = value(a);
  r.upper = range ? value(b) : r.lower;
  r.kind = range ? StretchKind::Arc : StretchKind::Point;
  if (range && r.upper == r.lower)
    v.fail(fmt::format("\"{}\": the ends of a range must differ (one number for a point, \"?\" for a body "
                       "not given)", v.text));
  return r;
}

}  // namespace

Reading reading_of_text(const ValueText& v, const Zodiac& z) {
  const std::string_view s = trim(v.text);
  if (s == "?") return Reading{StretchKind::NotGiven, 0, 0, std::string(s)};
  Reading r;
  if (const std::size_t comma = s.find(','); comma != std::string_view::npos) {
    if (comma > 0 && comma + 1 < s.size() && is_digit(s[comma - 1]) && is_digit(s[comma + 1]))
      v.fail(fmt::format("decimal comma in \"{}\": write a decimal point", v.text));
    v.fail(fmt::format("a comma in \"{}\": write alternative readings as a list, [\"Leo\", \"Virgo\"]", v.text));
  }
  if (s.empty()) v.fail(fmt::format("an empty value: expected {}", kValueForms));
  if (is_letter(s.front())) {
    std::size_t end = 0;
    while (end < s.size() && is_letter(s[end])) ++end;
    const std::string_view name = s.substr(0, end), rest = trim(s.substr(end));
    const int k = sign_of_name(name);
    if (k < 0)
      v.fail(fmt::format("unknown sign '{}' in \"{}\": expected Aries, Taurus, Gemini, Cancer, Leo, Virgo, "
                         "Libra, Scorpio, Sagittarius, Capricorn, Aquarius, Pisces or three letters (Cap)",
                         name, v.text));
    if (rest.empty()) {
      r.kind = StretchKind::Arc;
      sign_range(z, k, r.lower, r.upper);
      r.upper = wrap(r.upper, units_per_turn(z));
    } else {
      r = inside_sign(v, z, k, rest);
    }
  } else {
    r = in_units(v, z, s);
  }
  r.text = std::string(s);
  return r;
}

}  // namespace sky
