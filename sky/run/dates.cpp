#include "sky/run/dates.h"

#include <fmt/format.h>

#include "calendar/date.h"

namespace sky {
namespace {

// A cursor over the text: blanks, signs, digits and era words taken from the
// front.
struct Cursor {
  std::string_view t;

  void blanks() {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  }
  bool take(char c) {
    if (t.empty() || t.front() != c) return false;
    t.remove_prefix(1);
    return true;
  }
  // 1 to max_digits digits.
  bool number(std::int64_t& v, std::size_t max_digits) {
    std::size_t n = 0;
    v = 0;
    while (n < t.size() && t[n] >= '0' && t[n] <= '9') {
      if (n == max_digits) return false;
      v = v * 10 + (t[n] - '0');
      ++n;
    }
    t.remove_prefix(n);
    return n > 0;
  }
  // An era word: +1 for AD or CE, -1 for BC or BCE (any case), 0 when none
  // stands here (nothing is taken then).
  int era() {
    std::size_t n = 0;
    char w[3] = {};
    while (n < t.size() && ((t[n] | 0x20) >= 'a' && (t[n] | 0x20) <= 'z')) {
      if (n == 3) return 0;
      w[n] = static_cast<char>(t[n] | 0x20);
      ++n;
    }
    const std::string_view word(w, n);
    const int e = word == "ad" || word == "ce" ? 1 : word == "bc" || word == "bce" ? -1 : 0;
    if (e != 0) t.remove_prefix(n);
    return e;
  }
};

// The year at the front of c, with an era before it or right after it (era:
// +1, -1, 0 for none yet). Without an era the year may carry a sign.
bool year_part(Cursor& c, std::int64_t& year, int& era) {
  era = c.era();
  c.blanks();
  int sign = 1;
  if (era == 0) {
    if (c.take('-'))
      sign = -1;
    else
      c.take('+');
  }
  if (!c.number(year, 7)) return false;
  year *= sign;
  if (era == 0) {
    Cursor after = c;
    after.blanks();
    if (const int e = after.era(); e != 0) {
      era = e;
      c = after;
    }
  }
  return true;
}

// The astronomical year of a year with its era (0: none); an era takes a
// year of 1 or more written without a sign (text: the year as written).
bool astronomical(std::int64_t year, int era, std::string_view text, std::int32_t& y) {
  if (era != 0 && (year < 1 || text.front() == '-' || text.front() == '+')) return false;
  const std::int64_t a = era < 0 ? 1 - year : year;
  if (a < -kYearLimit || a > kYearLimit) return false;
  y = static_cast<std::int32_t>(a);
  return true;
}

}  // namespace

bool parse_year(std::string_view text, std::int32_t& y) {
  Cursor c{text};
  c.blanks();
  const std::string_view start = c.t;
  std::int64_t year;
  int era;
  if (start.empty() || !year_part(c, year, era)) return false;
  c.blanks();
  return c.t.empty() && astronomical(year, era, start, y);
}

bool parse_date(std::string_view text, std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  Cursor c{text};
  c.blanks();
  const std::string_view start = c.t;
  std::int64_t year, month, day;
  int era;
  if (start.empty() || !year_part(c, year, era)) return false;
  if (!c.take('-') || !c.number(month, 2) || !c.take('-') || !c.number(day, 2)) return false;
  c.blanks();
  if (era == 0) {
    era = c.era();
    c.blanks();
  }
  if (!c.t.empty() || !astronomical(year, era, start, y)) return false;
  m = static_cast<std::int32_t>(month);
  d = static_cast<std::int32_t>(day);
  return calendar::is_calendar_date(y, m, d);
}

bool parse_time(std::string_view t, int& hour, int& minute) {
  Cursor c{t};
  std::int64_t h, mm;
  const std::size_t size = t.size();
  if (!c.number(h, 2) || !c.take(':')) return false;
  const std::size_t minute_at = size - c.t.size();
  if (!c.number(mm, 2) || !c.t.empty() || size - minute_at != 2) return false;
  hour = static_cast<int>(h);
  minute = static_cast<int>(mm);
  return minute < 60 && (hour < 24 || (hour == 24 && minute == 0));
}

std::string date_text(std::int32_t year, std::int32_t month, std::int32_t day) {
  return year < 0 ? fmt::format("-{:04d}-{:02d}-{:02d}", -year, month, day)
                  : fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

std::string date_text_of_jd0(double jd0) {
  std::int32_t y, m, d;
  calendar::civil_date(jd0 + 0.5, y, m, d);
  return date_text(y, m, d);
}

}  // namespace sky
