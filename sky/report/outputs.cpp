#include "sky/report/outputs.h"

#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "io/stop.h"
#include "sky/horoscope/words.h"
#include "sky/report/candidates.h"
#include "sky/report/progress.h"
#include "sky/report/text.h"
#include "sky/run/dates.h"

namespace sky {
namespace {

double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

Outputs::Outputs(const Context& c, const Header& header, std::FILE* report, const OutputFiles& files, int top,
                 std::FILE* bar)
    : c_(c),
      report_(report),
      csv_(files.csv),
      json_(files.json),
      candidates_file_(files.candidates),
      top_(top),
      grouper_(static_cast<int>(c.variants.size())),
      bar_(bar),
      started_(now_seconds()) {
  summary_.sky = c.sky;
  summary_.classic = c.classic;
  if (report_) {
    report_where_ = report_ == stdout ? "the report to standard output" : "the report to standard error";
    report_on_terminal_ = report_ == bar_ || ::isatty(fileno(report_)) == 1;
  }
  say(fmt::format("kav_sky {}: the dates on which the horoscope fits\n", io::version()));
  for (const HeaderItem& h : header.lines) say(fmt::format("  {:<12} {}\n", h.label + ":", h.value));
  say(fmt::format("\n{:<12} {:>15} {:>8} {:>3} {:>7} {:>6}  {:<12} {:<11}  {}{}\n", "date", "jd_ut", "dT_s", "sky",
                  "classic", "avg", "order", "window", "decides", c.variants.size() > 1 ? "  variant" : ""));
  if (report_) io::flush_checked(report_, report_where_);  // the header shows at once, whatever comes after
  if (csv_) {
    csv_->write(csv_header());
    csv_rows_.open(*csv_, "CSV");
  }
  if (json_) {
    json_->write("{\n\"header\": " + header.json + ",\n\"dates\": [");
    json_rows_.open(*json_, "JSON");
  }
}

void Outputs::say(std::string_view text) {
  if (!report_) return;
  erase_bar();
  io::write_checked(report_, text, report_where_);
}

void Outputs::erase_bar() {
  if (!bar_shown_ || !report_on_terminal_) return;
  std::fputs("\r\x1b[K", bar_);
  bar_shown_ = false;
}

void Outputs::count(const DateRecord& r) {
  Summary& s = summary_;
  ++s.listed;
  s.sky_fits += r.sky == 1;
  s.classic_fits += r.classic == 1;
  s.both_fit += r.sky == 1 && r.classic == 1;
  if (r.decides_body >= 0) {
    const int k = r.sky == 1 ? 0 : 1;
    ++s.decides_count[k][r.decides_body];
    s.decides_sum[k][r.decides_body] += r.decides_deg;
    s.decides_max[k][r.decides_body] = std::max(s.decides_max[k][r.decides_body], r.decides_deg);
  }
  if (!std::isnan(r.avg_distance)) {
    int at = closest_count_;
    while (at > 0 && closest_[at - 1].avg_distance > r.avg_distance) --at;
    if (at < 5) {
      for (int i = std::min(closest_count_, 4); i > at; --i) closest_[i] = closest_[i - 1];
      closest_[at] = r;
      closest_count_ = std::min(closest_count_ + 1, 5);
    }
  }
}

void Outputs::date(const DateRecord& r) {
  count(r);
  report_line(r);
  const int id = grouper_.add(date_fit(r));
  if (csv_) {
    csv_row(c_, r, parts_);
    csv_rows_.add(id, parts_.before, parts_.after);
  }
  if (json_) {
    json_row(c_, r, parts_);
    parts_.before.insert(0, first_json_ ? "\n  " : ",\n  ");
    first_json_ = false;
    json_rows_.add(id, parts_.before, parts_.after);
  }
}

void Outputs::report_line(const DateRecord& r) {
  const std::string window =
      r.window_first_min < 0 ? std::string() : hhmm(r.window_first_min) + "-" + hhmm(r.window_last_min);
  const std::string decides =
      r.decides_body < 0 ? std::string()
                         : fmt::format("{} {:.3f} out by {}", kav::kBodyName[r.decides_body], r.decides_deg,
                                       r.sky == 1 ? "classic" : "sky");
  std::string line = fmt::format("{:<12} {:>15.6f} {:>8} {:>3} {:>7} {:>6}  {:<12} {:<11}  {}",
                                 date_text(r.year, r.month, r.day), r.jd_ut,
                                 r.has_delta_t ? fixed(r.delta_t_s, 1) : "", fit_text(r.sky), fit_text(r.classic),
                                 fixed(r.avg_distance, 2), order_text(r.irdX), window, decides);
  // With alternatives, the variant's label ends the line.
  if (c_.variants.size() > 1) line += "  " + c_.variants[r.variant].label;
  line.erase(line.find_last_not_of(' ') + 1);
  say(line + "\n");
}

void Outputs::progress(double share_done, double dates_done) {
  if (!bar_) return;
  if (report_ == stdout) io::flush_checked(stdout, report_where_);  // the lines before the bar, when both show
  const double elapsed = now_seconds() - started_;
  const double rate = elapsed > 0 ? dates_done / elapsed : 0;
  const double left = share_done > 0 ? elapsed * (1 - share_done) / share_done : -1;
  // Drawn over the last one: back to the line's start, the line, the rest of
  // the terminal's line cleared. The width is asked every time (a window may
  // be resized).
  const std::string line = progress_line(terminal_columns(fileno(bar_)), share_done, rate, left);
  std::fputs(("\r" + line + "\x1b[K").c_str(), bar_);
  bar_shown_ = true;
  if (share_done >= 1.0) {
    std::fputs("\n", bar_);
    bar_shown_ = false;
  }
  std::fflush(bar_);
}

// The report's summary (the candidates aside).
std::string Outputs::summary_text() const {
  const Summary& s = summary_;
  const bool sky = c_.sky, classic = c_.classic;
  auto count = [](bool computed, long n) { return computed ? std::to_string(n) : std::string("not computed"); };
  std::string t = "\nSummary\n";
  t += fmt::format("  dates listed:               {}\n", s.listed);
  t += fmt::format("  fit in the sky:             {}\n", count(sky, s.sky_fits));
  t += fmt::format("  fit by the classic theory:  {}\n", count(classic, s.classic_fits));
  t += fmt::format("  fit by both:                {}\n", count(sky && classic, s.both_fit));
  t += fmt::format("  closest to the best points ({} positions):\n", sky ? "sky" : "classic");
  if (c_.variants[0].p.ipr == 0) t += "    none: no best point is given\n";
  if (c_.variants[0].p.ipr != 0 && closest_count_ == 0) t += "    none: no date listed\n";
  for (int i = 0; i < closest_count_; ++i) {
    const DateRecord& r = closest_[i];
    t += fmt::format("    {:<12} avg {:>6}  {:<12} sky {:<1} classic {:<1}\n", date_text(r.year, r.month, r.day),
                     fixed(r.avg_distance, 2), order_text(r.irdX), fit_text(r.sky), fit_text(r.classic));
  }
  if (!sky || !classic) return t;
  t += "  dates that one theory only fits: the body farthest outside its stretch in the other\n";
  const char* who[2] = {"sky only", "classic only"};
  for (int k = 0; k < 2; ++k) {
    long total = 0;
    std::string line;
    for (int b = 0; b < kav::kBodies; ++b) {
      const long n = s.decides_count[k][b];
      if (!n) continue;
      total += n;
      line += fmt::format("\n      {:<8} {:>7} date{}, out by {:.3f} deg on average, {:.3f} at most",
                          kav::kBodyName[b], n, plural(n), s.decides_sum[k][b] / n, s.decides_max[k][b]);
    }
    t += fmt::format("    {}: {}{}\n", who[k], counted(total, "date"), line);
  }
  return t;
}

// The JSON's dates (with their ranks), candidates and summary.
void Outputs::finish_json(const std::vector<Candidate>& ranked) {
  json_rows_.copy_out(*json_, grouper_);
  json_->write(std::string(first_json_ ? "" : "\n") + "],\n\"candidates\": [");
  const std::vector<std::string> all = candidates_json(ranked, variant_labels(c_));
  for (std::size_t i = 0; i < all.size(); ++i) json_->write((i ? ",\n  " : "\n  ") + all[i]);
  summary_.closest.clear();
  for (int i = 0; i < closest_count_; ++i)
    summary_.closest.push_back({date_text(closest_[i].year, closest_[i].month, closest_[i].day), closest_[i].avg_distance});
  summary_.candidates = static_cast<long>(ranked.size());
  json_->write(std::string(all.empty() ? "" : "\n") + "],\n\"summary\": " + summary_json(summary_) + "\n}\n");
  json_->commit();
}

void Outputs::finish() {
  const std::vector<Candidate>& ranked = grouper_.finish();
  say(summary_text() + candidates_report(c_, ranked, top_));
  if (report_) io::flush_checked(report_, report_where_);
  if (json_) finish_json(ranked);
  if (csv_) {
    csv_rows_.copy_out(*csv_, grouper_);
    csv_->commit();
  }
  if (candidates_file_) {
    candidates_file_->write(candidates_csv(ranked, variant_labels(c_)));
    candidates_file_->commit();
  }
}

}  // namespace sky
