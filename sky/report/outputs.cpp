#include "sky/kav_sky_output.h"

#include <fmt/core.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "io/stop.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_progress.h"
#include "sky/kav_sky_words.h"

namespace kavsky {
namespace {

// Temporary names for the signal handler: fixed storage, no allocation there.
constexpr int kTempSlots = 4;
char g_temp[kTempSlots][4096];
volatile sig_atomic_t g_temp_used[kTempSlots];

extern "C" void remove_temps_and_die(int sig) {
  for (int i = 0; i < kTempSlots; ++i)
    if (g_temp_used[i]) ::unlink(g_temp[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Whether the program asked for the handlers (a library caller, the Python
// module, keeps its own), and whether they are in place.
std::atomic<bool> g_handlers_wanted{false};
std::once_flag g_handlers_once;

void install_handlers() {
  if (!g_handlers_wanted) return;
  std::call_once(g_handlers_once, [] {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, remove_temps_and_die);
  });
}

// The slots are claimed and given back by several threads in a library
// caller; the handler only reads them.
std::mutex g_slots_mutex;

double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace

void write_checked(std::FILE* f, std::string_view text, std::string_view what) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
    io::fail_line(fmt::format("cannot write {}: {}", what, std::strerror(errno)));
}

void flush_checked(std::FILE* f, std::string_view what) {
  if (std::fflush(f) != 0 || std::ferror(f))
    io::fail_line(fmt::format("cannot write {}: {}", what, std::strerror(errno)));
}

// ---- AtomicFile -----------------------------------------------------------

void remove_partial_files_on_signals() {
  g_handlers_wanted = true;
}

AtomicFile::~AtomicFile() {
  if (file_ && file_ != stdout) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  release_slot();
}

void AtomicFile::release_slot() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(g_slots_mutex);
  g_temp_used[slot_] = 0;
  slot_ = -1;
}

void AtomicFile::open(const std::string& name, const char* what) {
  name_ = name;
  what_ = what;
  if (name == "-") {
    where_ = fmt::format("the {} to standard output", what);
    file_ = stdout;
    return;
  }
  where_ = fmt::format("the {} file {}", what, name);
  install_handlers();
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) io::fail_line(fmt::format("cannot write the {} file {}: no file name", what, name));
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    io::fail_line(fmt::format("cannot write the {} file {}: {} (in folder {})", what, name,
                              std::strerror(errno), dir));
  {
    const std::lock_guard<std::mutex> lock(g_slots_mutex);
    for (slot_ = 0; slot_ < kTempSlots && g_temp_used[slot_]; ++slot_) {
    }
    if (slot_ < kTempSlots && temp.size() < sizeof g_temp[0]) {
      std::memcpy(g_temp[slot_], temp.c_str(), temp.size() + 1);
      g_temp_used[slot_] = 1;
    } else {
      slot_ = -1;  // the file is still removed by a stop; only a signal would leave it
    }
  }
  temp_ = temp;
  // The process's umask, read once: reading it sets it, which another thread
  // creating a file at that moment would feel.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(fd, 0644 & ~mask);
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    ::close(fd);
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what, name, std::strerror(errno)));
  }
}

void AtomicFile::commit() {
  if (!file_) return;
  if (file_ == stdout) {
    file_ = nullptr;
    flush_checked(stdout, where_);
    return;
  }
  const bool bad = std::ferror(file_) != 0;
  const int e = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (bad || closed != 0)
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what_, name_, std::strerror(bad ? e : errno)));
  if (::rename(temp_.c_str(), name_.c_str()) != 0)
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what_, name_, std::strerror(errno)));
  temp_.clear();
  release_slot();
}

// ---- Outputs --------------------------------------------------------------

Outputs::Outputs(const Context& c, const Header& header, std::FILE* report, const OutputFiles& files, int top,
                 bool progress_bar)
    : c_(c),
      report_(report),
      csv_(files.csv),
      json_(files.json),
      candidates_file_(files.candidates),
      top_(top),
      grouper_(static_cast<int>(c.variants.size())),
      bar_(progress_bar),
      started_(now_seconds()) {
  if (report_) {
    report_where_ = report_ == stdout ? "the report to standard output" : "the report to standard error";
    report_on_terminal_ = report_ == stderr || ::isatty(fileno(report_)) == 1;
  }
  say(fmt::format("kav_sky {}: the dates on which the horoscope fits\n", io::version()));
  for (const HeaderItem& h : header.lines) say(fmt::format("  {:<12} {}\n", h.label + ":", h.value));
  say(fmt::format("\n{:<12} {:>15} {:>8} {:>3} {:>7} {:>6}  {:<12} {:<11}  {}{}\n", "date", "jd_ut", "dT_s", "sky",
                  "classic", "avg", "order", "window", "decides", c.variants.size() > 1 ? "  variant" : ""));
  if (report_) flush_checked(report_, report_where_);  // the header shows at once, whatever comes after
  if (csv_) {
    csv_->write(csv_header());
    csv_rows_.open(csv_->name(), "CSV");
  }
  if (json_) {
    json_->write("{\n\"header\": " + header.json.dump(2) + ",\n\"dates\": [");
    json_rows_.open(json_->name(), "JSON");
  }
}

void Outputs::say(std::string_view text) {
  if (!report_) return;
  erase_bar();
  write_checked(report_, text, report_where_);
}

void Outputs::erase_bar() {
  if (!bar_shown_ || !report_on_terminal_) return;
  std::fputs("\r\x1b[K", stderr);
  bar_shown_ = false;
}

void Outputs::count(const DateRecord& r) {
  ++listed_;
  sky_fits_ += r.sky == 1;
  classic_fits_ += r.classic == 1;
  both_fit_ += r.sky == 1 && r.classic == 1;
  if (r.decides_body >= 0) {
    const int k = r.sky == 1 ? 0 : 1;
    ++decides_count_[k][r.decides_body];
    decides_sum_[k][r.decides_body] += r.decides_deg;
    decides_max_[k][r.decides_body] = std::max(decides_max_[k][r.decides_body], r.decides_deg);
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
  if (report_ == stdout) flush_checked(stdout, report_where_);  // the lines before the bar, when both show
  const double elapsed = now_seconds() - started_;
  const double rate = elapsed > 0 ? dates_done / elapsed : 0;
  const double left = share_done > 0 ? elapsed * (1 - share_done) / share_done : -1;
  // Drawn over the last one: back to the line's start, the line, the rest of
  // the terminal's line cleared. The width is asked every time (a window may
  // be resized).
  const std::string line = progress_line(terminal_columns(2), share_done, rate, left);
  std::fputs(("\r" + line + "\x1b[K").c_str(), stderr);
  bar_shown_ = true;
  if (share_done >= 1.0) {
    std::fputs("\n", stderr);
    bar_shown_ = false;
  }
  std::fflush(stderr);
}

// The report's summary (the candidates aside); decided: the dates that one
// theory only fits, by body, for the JSON.
std::string Outputs::summary_text(nlohmann::ordered_json& decided) const {
  const bool sky = c_.sky, classic = c_.classic;
  auto count = [](bool computed, long n) { return computed ? std::to_string(n) : std::string("not computed"); };
  std::string t = "\nSummary\n";
  t += fmt::format("  dates listed:               {}\n", listed_);
  t += fmt::format("  fit in the sky:             {}\n", count(sky, sky_fits_));
  t += fmt::format("  fit by the classic theory:  {}\n", count(classic, classic_fits_));
  t += fmt::format("  fit by both:                {}\n", count(sky && classic, both_fit_));
  t += fmt::format("  closest to the best points ({} positions):\n", sky ? "sky" : "classic");
  if (c_.variants[0].p.ipr == 0) t += "    none: no best point is given\n";
  if (c_.variants[0].p.ipr != 0 && closest_count_ == 0) t += "    none: no date listed\n";
  for (int i = 0; i < closest_count_; ++i) {
    const DateRecord& r = closest_[i];
    t += fmt::format("    {:<12} avg {:>6}  {:<12} sky {:<1} classic {:<1}\n", date_text(r.year, r.month, r.day),
                     fixed(r.avg_distance, 2), order_text(r.irdX), fit_text(r.sky), fit_text(r.classic));
  }
  decided = nlohmann::ordered_json::object();
  if (!sky || !classic) return t;
  t += "  dates that one theory only fits: the body farthest outside its stretch in the other\n";
  const char* who[2] = {"sky only", "classic only"};
  const char* key[2] = {"sky_only", "classic_only"};
  for (int k = 0; k < 2; ++k) {
    long total = 0;
    std::string line;
    nlohmann::ordered_json bodies = nlohmann::ordered_json::object();
    for (int b = 0; b < 7; ++b) {
      const long n = decides_count_[k][b];
      if (!n) continue;
      total += n;
      line += fmt::format("\n      {:<8} {:>7} date{}, out by {:.3f} deg on average, {:.3f} at most",
                          kav::kBodyName[b], n, plural(n), decides_sum_[k][b] / n, decides_max_[k][b]);
      bodies[kav::kBodyName[b]] = {{"dates", n},
                                   {"mean_deg", json_number(decides_sum_[k][b] / n, 3)},
                                   {"max_deg", json_number(decides_max_[k][b], 3)}};
    }
    t += fmt::format("    {}: {}{}\n", who[k], counted(total, "date"), line);
    decided[key[k]] = bodies;
  }
  return t;
}

// The JSON's dates (with their ranks), candidates and summary.
void Outputs::finish_json(const nlohmann::ordered_json& decided, const std::vector<sky::Candidate>& ranked) {
  const bool sky = c_.sky, classic = c_.classic;
  json_rows_.copy_out(*json_, grouper_);
  json_->write(std::string(first_json_ ? "" : "\n") + "],\n\"candidates\": [");
  const nlohmann::ordered_json all = sky::candidates_json(ranked, variant_labels(c_));
  for (std::size_t i = 0; i < all.size(); ++i) json_->write((i ? ",\n  " : "\n  ") + all[i].dump());
  nlohmann::ordered_json s;
  s["dates_listed"] = listed_;
  s["sky_fits"] = sky ? nlohmann::ordered_json(sky_fits_) : nullptr;
  s["classic_fits"] = classic ? nlohmann::ordered_json(classic_fits_) : nullptr;
  s["both_fit"] = sky && classic ? nlohmann::ordered_json(both_fit_) : nullptr;
  nlohmann::ordered_json closest = nlohmann::ordered_json::array();
  for (int i = 0; i < closest_count_; ++i)
    closest.push_back({{"date", date_text(closest_[i].year, closest_[i].month, closest_[i].day)},
                       {"avg_distance", json_number(closest_[i].avg_distance, 2)}});
  s["closest"] = closest;
  if (sky && classic) s["one_theory_only"] = decided;
  s["candidates"] = ranked.size();
  json_->write(std::string(all.empty() ? "" : "\n") + "],\n\"summary\": " + s.dump(2) + "\n}\n");
  json_->commit();
}

void Outputs::finish() {
  const std::vector<sky::Candidate>& ranked = grouper_.finish();
  nlohmann::ordered_json decided;
  say(summary_text(decided) + candidates_report(c_, ranked, top_));
  if (report_) flush_checked(report_, report_where_);
  if (json_) finish_json(decided, ranked);
  if (csv_) {
    csv_rows_.copy_out(*csv_, grouper_);
    csv_->commit();
  }
  if (candidates_file_) {
    candidates_file_->write(sky::candidates_csv(ranked, variant_labels(c_)));
    candidates_file_->commit();
  }
}

}  // namespace kavsky
