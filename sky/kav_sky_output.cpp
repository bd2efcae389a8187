/*
 * Writes the search results as the dates arrive: a text report on a stream, plus CSV and JSON
 * through AtomicFile. AtomicFile writes into a hidden temporary sibling made by mkstemp and
 * renames it over the target only in commit(). Temporary names are also copied into fixed static
 * slots, so a SIGINT/SIGTERM/SIGHUP handler can unlink them without allocating. Outputs writes the
 * headings in its constructor, updates counters and writes one record per output in date(), and in
 * finish() writes the summary and commits both files, so finish() must come last. The progress bar
 * goes to stderr and is erased before each report line.
 */
#include "sky/kav_sky_output.h"

#include <fmt/core.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "io/stop.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_progress.h"
#include "sky/kav_sky_words.h"

namespace kavsky {
namespace {

// Temporary names for the signal handler: fixed storage, no allocation there.
constexpr int kTempSlots = 4;
// At most four temporaries can be open at once, each name at most 4095 characters plus its
// terminator; beyond either limit, open() stops with "name too long".
char g_temp[kTempSlots][4096];
// Set only after the whole name is copied into its slot, so the handler never unlinks a
// half-written name; cleared by commit() or the destructor.
volatile sig_atomic_t g_temp_used[kTempSlots];

// Unlinks every live temporary, then restores the default action and raises the signal again, so
// the process still ends the way the signal ends it.
extern "C" void remove_temps_and_die(int sig) {
  for (int i = 0; i < kTempSlots; ++i)
    if (g_temp_used[i]) ::unlink(g_temp[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Installs the handlers once per process; later calls return at once.
void install_handlers() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, remove_temps_and_die);
}

// A monotonic clock, so the rate and the time left are not thrown off by changes to the wall
// clock.
double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// A number with `decimals` decimals; empty for NaN.
std::string fixed(double v, int decimals) {
  // An empty string leaves the CSV or report field blank.
  if (std::isnan(v)) return {};
  return fmt::format("{:.{}f}", v, decimals);
}

std::string hhmm(int minutes) {
  // A negative value means no window and gives an empty string; 605 gives "10:05".
  return minutes < 0 ? std::string() : fmt::format("{:02d}:{:02d}", minutes / 60, minutes % 60);
}

// A negative fit value means the theory was not computed and is shown blank.
std::string fit_text(int v) { return v < 0 ? std::string() : std::to_string(v); }

// JSON numbers rounded as the CSV writes them; null for NaN.
nlohmann::ordered_json json_number(double v, int decimals) {
  if (std::isnan(v)) return nullptr;
  // The value is formatted and then parsed back, so the JSON holds the same digits as the CSV:
  // 12.34567 with 2 decimals becomes 12.35.
  return std::stod(fmt::format("{:.{}f}", v, decimals));
}
nlohmann::ordered_json json_fit(int v) { return v < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v); }
nlohmann::ordered_json json_text(const std::string& s) {
  return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s);
}

}  // namespace

void write_checked(std::FILE* f, std::string_view text, std::string_view what) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
    io::fail_line(fmt::format("cannot write {}: {}", what, std::strerror(errno)));
}

void flush_checked(std::FILE* f, std::string_view what) {
  // ferror also catches a write error recorded on the stream earlier, even when this flush itself
  // succeeds.
  if (std::fflush(f) != 0 || std::ferror(f))
    io::fail_line(fmt::format("cannot write {}: {}", what, std::strerror(errno)));
}

// ---- AtomicFile -----------------------------------------------------------

AtomicFile::~AtomicFile() {
  // stdout is never closed; only a stream opened by fdopen is.
  if (file_ && file_ != stdout) std::fclose(file_);
  // temp_ is still set only when commit() did not rename the file, so the partial file is removed.
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (slot_ >= 0) g_temp_used[slot_] = 0;
}

void AtomicFile::open(const std::string& name, const char* what) {
  name_ = name;
  what_ = what;
  // "-" writes straight to stdout: no temporary, no slot, no handlers.
  if (name == "-") {
    where_ = fmt::format("the {} to standard output", what);
    file_ = stdout;
    return;
  }
  where_ = fmt::format("the {} file {}", what, name);
  install_handlers();
  const std::size_t slash = name.rfind('/');
  // The folder is "." when there is no slash and "/" for a name at the root: "/out.csv" gives "/",
  // and "a/b.csv" gives "a".
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name ending in a slash, such as "out/", has no file part.
  if (base.empty()) io::fail_line(fmt::format("cannot write the {} file {}: no file name", what, name));
  // The temporary stays in the same folder, so the rename never crosses filesystems; the leading
  // dot hides it. "a/b.csv" gives "a/.b.csv.tmp-XXXXXX", and mkstemp replaces the X's.
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
  // Finds the first free slot.
  for (slot_ = 0; slot_ < kTempSlots && g_temp_used[slot_]; ++slot_) {
  }
  // slot_ is reset so that the destructor does not clear a slot this object does not own.
  if (slot_ == kTempSlots || temp.size() >= sizeof g_temp[0]) {
    slot_ = -1;
    io::fail_line(fmt::format("cannot write the {} file {}: name too long", what, name));
  }
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // errno is saved before the formatting calls can change it.
    const int e = errno;
    slot_ = -1;
    io::fail_line(fmt::format("cannot write the {} file {}: {} (in folder {})", what, name,
                              std::strerror(e), dir));
  }
  // Copies the name with its terminator before the slot is marked as used.
  std::memcpy(g_temp[slot_], temp.c_str(), temp.size() + 1);
  g_temp_used[slot_] = 1;
  temp_ = temp;
  ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    ::close(fd);
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what, name, std::strerror(errno)));
  }
}

void AtomicFile::commit() {
  // Nothing to do when the file was never opened or was already committed.
  if (!file_) return;
  if (file_ == stdout) {
    // Cleared first, so a second commit() does nothing.
    file_ = nullptr;
    flush_checked(stdout, where_);
    return;
  }
  // The error flag and errno are read before fclose, which releases the stream and may change
  // errno.
  const bool bad = std::ferror(file_) != 0;
  const int e = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  // The reason given is the earlier write error when there was one, otherwise the close's.
  if (bad || closed != 0)
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what_, name_, std::strerror(bad ? e : errno)));
  // The rename replaces any existing file at NAME in one step.
  if (::rename(temp_.c_str(), name_.c_str()) != 0)
    io::fail_line(fmt::format("cannot write the {} file {}: {}", what_, name_, std::strerror(errno)));
  // Cleared so that the destructor does not unlink the renamed file.
  temp_.clear();
  if (slot_ >= 0) g_temp_used[slot_] = 0;
  slot_ = -1;
}

// ---- Outputs --------------------------------------------------------------

Outputs::Outputs(const Context& c, const Header& header, std::FILE* report, AtomicFile* csv, AtomicFile* json,
                 bool progress_bar)
    : c_(c), report_(report), csv_(csv), json_(json), bar_(progress_bar), started_(now_seconds()) {
  // With a null report, report_where_ stays empty and say() writes nothing.
  if (report_) {
    report_where_ = report_ == stdout ? "the report to standard output" : "the report to standard error";
    // stderr counts as the bar's terminal even when it is redirected; stdout counts only when it
    // is a tty.
    report_on_terminal_ = report_ == stderr || ::isatty(fileno(report_)) == 1;
  }
  say(fmt::format("kav_sky {}: the dates on which the horoscope fits\n", io::version()));
  for (const HeaderItem& h : header.lines) say(fmt::format("  {:<12} {}\n", h.label + ":", h.value));
  // The headings use the same widths as report_line, so the columns line up.
  say(fmt::format("\n{:<12} {:>15} {:>8} {:>3} {:>7} {:>6}  {:<12} {:<11}  {}\n", "date", "jd_ut", "dT_s", "sky",
                  "classic", "avg", "order", "window", "decides"));
  if (report_) flush_checked(report_, report_where_);  // the header shows at once, whatever comes after
  if (csv_) {
    std::string row = "date,jd_ut,delta_t_s";
    // One column per body for its longitude, then one per body for its margin, in kBodyName order,
    // as csv_line writes them.
    for (const char* n : kav::kBodyName) row += fmt::format(",{}", n);
    for (const char* n : kav::kBodyName) row += fmt::format(",{}_margin", n);
    csv_->write(row + ",avg_distance,order,window_start,window_end,sky,classic\n");
  }
  // Opens the top-level object and the "dates" array; json_record writes the records and finish()
  // closes both.
  if (json_) json_->write("{\n\"header\": " + header.json.dump(2) + ",\n\"dates\": [");
}

void Outputs::say(std::string_view text) {
  if (!report_) return;
  erase_bar();
  write_checked(report_, text, report_where_);
}

void Outputs::erase_bar() {
  // "\r" returns to the start of the line and ESC[K clears the rest of it, wiping the bar drawn
  // there.
  if (!bar_shown_ || !report_on_terminal_) return;
  std::fputs("\r\x1b[K", stderr);
  bar_shown_ = false;
}

void Outputs::date(const DateRecord& r) {
  ++listed_;
  // Only the value 1 counts as a fit; negative values mean the theory was not computed.
  sky_fits_ += r.sky == 1;
  classic_fits_ += r.classic == 1;
  both_fit_ += r.sky == 1 && r.classic == 1;
  if (r.decides_body >= 0) {
    // Row 0 gathers the dates that fit in the sky only, row 1 those that fit by the classic theory
    // only.
    const int k = r.sky == 1 ? 0 : 1;
    ++decides_count_[k][r.decides_body];
    decides_sum_[k][r.decides_body] += r.decides_deg;
    decides_max_[k][r.decides_body] = std::max(decides_max_[k][r.decides_body], r.decides_deg);
  }
  // A NaN distance (no best point) never enters the closest list.
  if (!std::isnan(r.avg_distance)) {
    // Keeps up to five dates in ascending order of distance; a tie goes after the dates already
    // listed. Inserting 2.5 into 1.0, 2.0, 3.0 stops at index 2 and gives 1.0, 2.0, 2.5, 3.0.
    int at = closest_count_;
    while (at > 0 && closest_[at - 1].avg_distance > r.avg_distance) --at;
    // at == 5 means the list is full and this date is no closer than the fifth, so it is dropped.
    if (at < 5) {
      // Shifting starts at min(count, 4), so a full list loses its fifth entry.
      for (int i = std::min(closest_count_, 4); i > at; --i) closest_[i] = closest_[i - 1];
      closest_[at] = r;
      closest_count_ = std::min(closest_count_ + 1, 5);
    }
  }
  report_line(r);
  if (csv_) csv_line(r);
  if (json_) json_record(r);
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
  // Trims trailing spaces left when the last columns are empty.
  line.erase(line.find_last_not_of(' ') + 1);
  say(line + "\n");
}

void Outputs::csv_line(const DateRecord& r) {
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "{},{:.6f},{}", date_text(r.year, r.month, r.day), r.jd_ut,
                 r.has_delta_t ? fixed(r.delta_t_s, 1) : "");
  for (double v : r.lon_deg) fmt::format_to(std::back_inserter(b), ",{:.4f}", v);
  // A NaN margin (stretch covers the whole circle) leaves the field blank.
  for (double v : r.margin_deg) fmt::format_to(std::back_inserter(b), ",{}", fixed(v, 3));
  fmt::format_to(std::back_inserter(b), ",{},{},{},{},{},{}\n", fixed(r.avg_distance, 2), order_text(r.irdX),
                 hhmm(r.window_first_min), hhmm(r.window_last_min), fit_text(r.sky), fit_text(r.classic));
  csv_->write(std::string_view(b.data(), b.size()));
}

void Outputs::json_record(const DateRecord& r) {
  nlohmann::ordered_json o;
  o["date"] = date_text(r.year, r.month, r.day);
  o["jd_ut"] = json_number(r.jd_ut, 6);
  o["delta_t_s"] = r.has_delta_t ? json_number(r.delta_t_s, 1) : nullptr;
  for (int b = 0; b < 7; ++b) o[kav::kBodyName[b]] = json_number(r.lon_deg[b], 4);
  for (int b = 0; b < 7; ++b) o[std::string(kav::kBodyName[b]) + "_margin"] = json_number(r.margin_deg[b], 3);
  o["avg_distance"] = json_number(r.avg_distance, 2);
  o["order"] = order_text(r.irdX);
  o["window_start"] = json_text(hhmm(r.window_first_min));
  o["window_end"] = json_text(hhmm(r.window_last_min));
  o["sky"] = json_fit(r.sky);
  o["classic"] = json_fit(r.classic);
  // Every record but the first is preceded by a comma.
  json_->write((first_json_ ? "\n  " : ",\n  ") + o.dump());
  first_json_ = false;
}

void Outputs::progress(double share_done, double dates_done) {
  if (!bar_) return;
  // Flushes the buffered report lines first, so they reach the terminal before the bar overwrites
  // the current line.
  if (report_ == stdout) flush_checked(stdout, report_where_);  // the lines before the bar, when both show
  const double elapsed = now_seconds() - started_;
  const double rate = elapsed > 0 ? dates_done / elapsed : 0;
  // left is in seconds, and -1 until some share is done: 10 s elapsed at share 0.25 gives 30 s
  // left.
  const double left = share_done > 0 ? elapsed * (1 - share_done) / share_done : -1;
  // Drawn over the last one: back to the line's start, the line, the rest of
  // the terminal's line cleared. The width is asked every time (a window may
  // be resized).
  const std::string line = progress_line(terminal_columns(2), share_done, rate, left);
  std::fputs(("\r" + line + "\x1b[K").c_str(), stderr);
  bar_shown_ = true;
  // At completion the bar's line is kept and ended with a newline, so later text starts below it.
  if (share_done >= 1.0) {
    std::fputs("\n", stderr);
    bar_shown_ = false;
  }
  std::fflush(stderr);
}

void Outputs::finish() {
  const bool sky = c_.sky, classic = c_.classic;
  // A theory that was not computed prints "not computed" instead of a count.
  auto count = [](bool computed, long n) { return computed ? std::to_string(n) : std::string("not computed"); };
  std::string t = "\nSummary\n";
  t += fmt::format("  dates listed:               {}\n", listed_);
  t += fmt::format("  fit in the sky:             {}\n", count(sky, sky_fits_));
  t += fmt::format("  fit by the classic theory:  {}\n", count(classic, classic_fits_));
  t += fmt::format("  fit by both:                {}\n", count(sky && classic, both_fit_));
  t += fmt::format("  closest to the best points ({} positions):\n", sky ? "sky" : "classic");
  // An ipr of 0 means no best point, so every distance is NaN and the list is empty.
  if (c_.variants[0].p.ipr == 0) t += "    none: no best point is given\n";
  if (c_.variants[0].p.ipr != 0 && closest_count_ == 0) t += "    none: no date listed\n";
  for (int i = 0; i < closest_count_; ++i) {
    const DateRecord& r = closest_[i];
    t += fmt::format("    {:<12} avg {:>6}  {:<12} sky {:<1} classic {:<1}\n", date_text(r.year, r.month, r.day),
                     fixed(r.avg_distance, 2), order_text(r.irdX), fit_text(r.sky), fit_text(r.classic));
  }
  nlohmann::ordered_json decided = nlohmann::ordered_json::object();
  // The decision statistics appear only when both theories are computed.
  if (sky && classic) {
    t += "  dates that one theory only fits: the body farthest outside its stretch in the other\n";
    const char* who[2] = {"sky only", "classic only"};
    const char* key[2] = {"sky_only", "classic_only"};
    for (int k = 0; k < 2; ++k) {
      long total = 0;
      std::string line;
      nlohmann::ordered_json bodies = nlohmann::ordered_json::object();
      for (int b = 0; b < 7; ++b) {
        const long n = decides_count_[k][b];
        // Bodies that never decided a date are skipped, which also keeps the mean from dividing by
        // zero.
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
  }
  say(t);
  if (report_) flush_checked(report_, report_where_);
  if (json_) {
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
    // The newline before "]" is written only when records exist, so an empty list reads "[]".
    json_->write(std::string(first_json_ ? "" : "\n") + "],\n\"summary\": " + s.dump(2) + "\n}\n");
    json_->commit();
  }
  if (csv_) csv_->commit();
}

}  // namespace kavsky
