#include "sky/report/candidates.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "calendar/date.h"
#include "sky/report/text.h"
#include "sky/run/dates.h"

namespace sky {
namespace {

std::string days_text(bool computed, int days) { return computed ? fmt::format("{}", days) : ""; }

const std::string& label_of(const std::vector<std::string>& labels, int variant) {
  static const std::string none;
  return variant >= 0 && variant < static_cast<int>(labels.size()) ? labels[variant] : none;
}

}  // namespace

std::string candidates_csv(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels) {
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "rank,variant,first_date,last_date,best_date,best_jd_ut,"
                                        "needed_tolerance,days,avg_distance,sky,classic\n");
  for (const Candidate& c : ranked) {
    fmt::format_to(std::back_inserter(b), "{},{},{},{},{},{:.6f},{},{},{},{},{}\n", c.rank,
                   csv_field(label_of(labels, c.variant)),
                   date_text(c.first_year, c.first_month, c.first_day),
                   date_text(c.last_year, c.last_month, c.last_day),
                   date_text(c.best.year, c.best.month, c.best.day), c.best.jd_ut,
                   decimal_text(c.best.needed_deg, 3), c.days, decimal_text(c.best.avg_distance, 2),
                   days_text(c.sky, c.sky_days), days_text(c.classic, c.classic_days));
  }
  return fmt::to_string(b);
}

namespace {

// The local mean time of an instant (JD UT) on its date, "HH:MM".
std::string local_time(const Context& c, const DateFit& d) {
  return local_hhmm(calendar::calendar_to_jd(d.year, d.month, d.day), c.lon_deg, d.jd_ut);
}

}  // namespace

std::string candidates_report(const Context& c, const std::vector<Candidate>& ranked, int top) {
  const long n = static_cast<long>(ranked.size());
  const int shown = static_cast<int>(std::min<long>(n, std::max(top, 0)));
  const bool variants = c.variants.size() > 1;
  std::string t = fmt::format("  candidates (runs of consecutive dates{}): {}", variants ? " of one variant" : "", n);
  if (shown == 0) return t + (n ? " (--top 0: none shown)\n" : "\n");
  t += shown < n ? fmt::format(", the first {} ranked (--top N shows more):\n", shown) : ", best first:\n";
  std::string heading = fmt::format("    {:>4}  {:<12} {:<12} {:<12} {:>15} {:>5} {:>8} {:>6} {:>6} {:>5} {:>7}  {}", "rank",
                                    "first", "last", "best", "best jd_ut", "local", "needed", "days", "avg", "sky",
                                    "classic", variants ? "variant" : "");
  heading.erase(heading.find_last_not_of(' ') + 1);
  t += heading + "\n";
  for (int i = 0; i < shown; ++i) {
    const Candidate& k = ranked[i];
    std::string line = fmt::format(
        "    {:>4}  {:<12} {:<12} {:<12} {:>15.6f} {:>5} {:>8} {:>6} {:>6} {:>5} {:>7}  {}", k.rank,
        date_text(k.first_year, k.first_month, k.first_day), date_text(k.last_year, k.last_month, k.last_day),
        date_text(k.best.year, k.best.month, k.best.day), k.best.jd_ut, c.sky ? local_time(c, k.best) : "",
        decimal_text(k.best.needed_deg, 3), k.days, fixed(k.best.avg_distance, 2),
        k.sky ? std::to_string(k.sky_days) : "", k.classic ? std::to_string(k.classic_days) : "",
        c.variants[k.variant].label);
    line.erase(line.find_last_not_of(' ') + 1);
    t += line + "\n";
  }
  return t;
}

}  // namespace sky
