#include "sky/candidates.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/kav_sky_options.h"

namespace sky {
namespace {

// A ranking key of a value as written with `decimals`: missing (NaN) last.
// No comparison ever sees a NaN (the programs trap invalid operations).
std::int64_t key(double v, double scale) {
  if (std::isnan(v)) return std::numeric_limits<std::int64_t>::max();
  return std::llround(v * scale);
}

bool ranks_before(const Candidate& a, const Candidate& b) {
  const std::int64_t na = key(a.best.needed_deg, 1000), nb = key(b.best.needed_deg, 1000);
  if (na != nb) return na < nb;
  const std::int64_t da = key(a.best.avg_distance, 100), db = key(b.best.avg_distance, 100);
  if (da != db) return da < db;
  const auto first = [](const Candidate& c) { return std::tie(c.first_year, c.first_month, c.first_day); };
  if (first(a) != first(b)) return first(a) < first(b);
  return a.variant < b.variant;
}

// [0, 360)
double forward(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  if (d < 0) d += 360.0;
  return d;
}

std::string days_text(bool computed, int days) { return computed ? fmt::format("{}", days) : ""; }

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

const std::string& label_of(const std::vector<std::string>& labels, int variant) {
  static const std::string none;
  return variant >= 0 && variant < static_cast<int>(labels.size()) ? labels[variant] : none;
}

}  // namespace

std::string decimal_text(double v, int decimals) {
  if (std::isnan(v)) return "";
  std::string s = fmt::format("{:.{}f}", v, decimals);
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

nlohmann::ordered_json decimal_json(double v, int decimals) {
  if (std::isnan(v)) return nullptr;
  return std::stod(decimal_text(v, decimals));
}

CandidateGrouper::CandidateGrouper(int variants)
    : open_(static_cast<std::size_t>(std::max(variants, 1)), -1),
      open_day_(static_cast<std::size_t>(std::max(variants, 1)), 0.0) {}

int CandidateGrouper::add(const DateFit& d) {
  if (d.variant < 0 || d.variant >= static_cast<int>(open_.size()))
    io::fail_line(fmt::format("candidates: variant {} of {} (a program fault)", d.variant, open_.size()));
  const double day = calendar::calendar_to_jd(d.year, d.month, d.day);
  int& id = open_[d.variant];
  if (id >= 0 && !(day > open_day_[d.variant]))
    io::fail_line("candidates: dates out of order (a program fault)");
  if (id >= 0 && day == open_day_[d.variant] + 1.0) {
    Candidate& c = runs_[id];
    c.last_year = d.year;
    c.last_month = d.month;
    c.last_day = d.day;
    ++c.days;
    // The least needed tolerance; the earliest of equals (NaN never wins).
    if (!std::isnan(d.needed_deg) && (std::isnan(c.best.needed_deg) || d.needed_deg < c.best.needed_deg))
      c.best = d;
  } else {
    id = static_cast<int>(runs_.size());
    Candidate c;
    c.variant = d.variant;
    c.first_year = c.last_year = d.year;
    c.first_month = c.last_month = d.month;
    c.first_day = c.last_day = d.day;
    c.days = 1;
    c.best = d;
    runs_.push_back(c);
  }
  open_day_[d.variant] = day;
  Candidate& c = runs_[id];
  c.sky = d.sky >= 0;
  c.classic = d.classic >= 0;
  c.sky_days += d.sky == 1;
  c.classic_days += d.classic == 1;
  return id;
}

const std::vector<Candidate>& CandidateGrouper::finish() {
  std::fill(open_.begin(), open_.end(), -1);
  std::vector<int> order(runs_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ranks_before(runs_[a], runs_[b]); });
  std::vector<Candidate> ranked;
  ranked.reserve(runs_.size());
  ranks_.assign(runs_.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) {
    ranked.push_back(runs_[order[r]]);
    ranked.back().rank = static_cast<int>(r + 1);
    ranks_[order[r]] = static_cast<int>(r + 1);
  }
  runs_ = std::move(ranked);
  return runs_;
}

double body_needed_deg(double lower, double upper, double lon) {
  const double len = forward(lower, upper);
  const double d = forward(lower, lon);
  return d <= len ? -std::min(d, len - d) : std::min(d - len, 360.0 - d);
}

double needed_tolerance_deg(const ReadableHoroscope& h, const Variant& v,
                            const std::array<double, kav::kBodies>& frame_deg) {
  double needed = std::numeric_limits<double>::quiet_NaN();
  for (int b = 0; b < kav::kBodies; ++b) {
    const Reading& r = h.readings[b][v.choice[b]];
    if (r.kind == StretchKind::NotGiven) continue;
    const double lower = frame_deg_of_value(h.zodiac, r.lower);
    const double upper = r.kind == StretchKind::Point ? lower : frame_deg_of_value(h.zodiac, r.upper);
    const double n = body_needed_deg(lower, upper, frame_deg[b]);
    if (std::isnan(needed) || n > needed) needed = n;
  }
  return needed;
}

std::string candidates_csv(const std::vector<Candidate>& ranked, const std::vector<std::string>& labels) {
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "rank,variant,first_date,last_date,best_date,best_jd_ut,"
                                        "needed_tolerance,days,avg_distance,sky,classic\n");
  for (const Candidate& c : ranked) {
    fmt::format_to(std::back_inserter(b), "{},{},{},{},{},{:.6f},{},{},{},{},{}\n", c.rank,
                   csv_field(label_of(labels, c.variant)),
                   kavsky::date_text(c.first_year, c.first_month, c.first_day),
                   kavsky::date_text(c.last_year, c.last_month, c.last_day),
                   kavsky::date_text(c.best.year, c.best.month, c.best.day), c.best.jd_ut,
                   decimal_text(c.best.needed_deg, 3), c.days, decimal_text(c.best.avg_distance, 2),
                   days_text(c.sky, c.sky_days), days_text(c.classic, c.classic_days));
  }
  return fmt::to_string(b);
}

nlohmann::ordered_json candidates_json(const std::vector<Candidate>& ranked,
                                       const std::vector<std::string>& labels) {
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const Candidate& c : ranked) {
    nlohmann::ordered_json o;
    o["rank"] = c.rank;
    const std::string& label = label_of(labels, c.variant);
    o["variant"] = label.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(label);
    o["first_date"] = kavsky::date_text(c.first_year, c.first_month, c.first_day);
    o["last_date"] = kavsky::date_text(c.last_year, c.last_month, c.last_day);
    o["best_date"] = kavsky::date_text(c.best.year, c.best.month, c.best.day);
    o["best_jd_ut"] = decimal_json(c.best.jd_ut, 6);
    o["needed_tolerance"] = decimal_json(c.best.needed_deg, 3);
    o["days"] = c.days;
    o["avg_distance"] = decimal_json(c.best.avg_distance, 2);
    o["sky"] = c.sky ? nlohmann::ordered_json(c.sky_days) : nlohmann::ordered_json(nullptr);
    o["classic"] = c.classic ? nlohmann::ordered_json(c.classic_days) : nlohmann::ordered_json(nullptr);
    all.push_back(std::move(o));
  }
  return all;
}

}  // namespace sky
