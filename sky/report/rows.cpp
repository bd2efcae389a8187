#include "sky/kav_sky_rows.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_output.h"
#include "sky/kav_sky_words.h"
#include "sky/sky_ephemeris.h"

namespace kavsky {

std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return {};
  return fmt::format("{:.{}f}", v, decimals);
}

std::string hhmm(int minutes) {
  return minutes < 0 ? std::string() : fmt::format("{:02d}:{:02d}", minutes / 60, minutes % 60);
}

std::string local_hhmm(double jd0, double lon_deg, double jd_ut) {
  return hhmm(static_cast<int>(std::lround((jd_ut - sky::ut_of_local_time(jd0, 0, 0, lon_deg)) * 1440.0)));
}

std::string fit_text(int v) { return v < 0 ? std::string() : std::to_string(v); }

nlohmann::ordered_json json_number(double v, int decimals) {
  if (std::isnan(v)) return nullptr;
  // The double of the text the CSV writes (fixed, correctly rounded both
  // ways), without the allocations of a formatted string: a search may list
  // millions of dates.
  char text[400];  // the longest fixed text of a double with a few decimals
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
  double out = v;
  if (r.ec == std::errc()) std::from_chars(text, r.ptr, out);
  return out;
}
nlohmann::ordered_json json_fit(int v) { return v < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v); }
nlohmann::ordered_json json_text(const std::string& s) {
  return s.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s);
}

std::string windows_text(const DateRecord& r) {
  std::string t;
  for (int i = 0; i < std::min(r.windows, kMaxWindows); ++i)
    t += fmt::format("{}{}-{}", i ? " " : "", hhmm(r.window_min[i][0]), hhmm(r.window_min[i][1]));
  return t;
}

std::string csv_header() {
  std::string row = "date,jd_ut,delta_t_s";
  for (const char* n : kav::kBodyName) row += fmt::format(",{}", n);
  for (const char* n : kav::kBodyName) row += fmt::format(",{}_margin", n);
  return row + ",avg_distance,order,window_start,window_end,sky,classic,variant,candidate,needed_tolerance,windows\n";
}

void csv_row(const Context& c, const DateRecord& r, RowParts& out) {
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "{},{:.6f},{}", date_text(r.year, r.month, r.day), r.jd_ut,
                 r.has_delta_t ? fixed(r.delta_t_s, 1) : "");
  for (double v : r.lon_deg) fmt::format_to(std::back_inserter(b), ",{:.4f}", v);
  for (double v : r.margin_deg) fmt::format_to(std::back_inserter(b), ",{}", fixed(v, 3));
  // A variant's label is made of body names and readings (letters, digits,
  // '.', '-', '?', blanks): it needs no quoting.
  fmt::format_to(std::back_inserter(b), ",{},{},{},{},{},{},{},", fixed(r.avg_distance, 2), order_text(r.irdX),
                 hhmm(r.window_first_min), hhmm(r.window_last_min), fit_text(r.sky), fit_text(r.classic),
                 c.variants[r.variant].label);
  out.before.assign(b.data(), b.size());
  out.after = fmt::format(",{},{}\n", sky::decimal_text(r.needed_deg, 3), windows_text(r));
}

void record_fields(const Context& c, const DateRecord& r, long candidate, const FieldSink& put) {
  static const std::array<std::string, kav::kBodies> margin_key = [] {
    std::array<std::string, kav::kBodies> k;
    for (int b = 0; b < kav::kBodies; ++b) k[b] = std::string(kav::kBodyName[b]) + "_margin";
    return k;
  }();
  put("date", date_text(r.year, r.month, r.day));
  put("jd_ut", json_number(r.jd_ut, 6));
  put("delta_t_s", r.has_delta_t ? json_number(r.delta_t_s, 1) : nullptr);
  for (int b = 0; b < kav::kBodies; ++b) put(kav::kBodyName[b], json_number(r.lon_deg[b], 4));
  for (int b = 0; b < kav::kBodies; ++b) put(margin_key[b], json_number(r.margin_deg[b], 3));
  put("avg_distance", json_number(r.avg_distance, 2));
  put("order", order_text(r.irdX));
  put("window_start", json_text(hhmm(r.window_first_min)));
  put("window_end", json_text(hhmm(r.window_last_min)));
  put("sky", json_fit(r.sky));
  put("classic", json_fit(r.classic));
  put("variant", json_text(c.variants[r.variant].label));
  put("candidate", candidate);
  put("needed_tolerance", sky::decimal_json(r.needed_deg, 3));
  put("windows", json_text(windows_text(r)));
}

void json_row(const Context& c, const DateRecord& r, RowParts& out) {
  nlohmann::ordered_json head, tail;
  nlohmann::ordered_json* to = &head;
  record_fields(c, r, 0, [&](std::string_view key, nlohmann::ordered_json&& value) {
    if (key == "candidate") {
      to = &tail;  // the rank comes at the end of the search
      return;
    }
    (*to)[std::string(key)] = std::move(value);
  });
  out.before = head.dump();
  out.before.back() = ',';  // the closing brace: the candidate comes next
  out.before += "\"candidate\":";
  out.after = tail.dump();
  out.after.front() = ',';
}

nlohmann::ordered_json json_record(const Context& c, const DateRecord& r, long candidate) {
  nlohmann::ordered_json o;
  record_fields(c, r, candidate,
                [&](std::string_view key, nlohmann::ordered_json&& value) { o[std::string(key)] = std::move(value); });
  return o;
}

sky::DateFit date_fit(const DateRecord& r) {
  sky::DateFit fit;
  fit.year = r.year;
  fit.month = r.month;
  fit.day = r.day;
  fit.jd_ut = r.best_jd_ut;
  fit.variant = r.variant;
  fit.needed_deg = r.needed_deg;
  fit.avg_distance = r.avg_distance;
  fit.sky = r.sky;
  fit.classic = r.classic;
  return fit;
}

// ---- DateSpool --------------------------------------------------------------

namespace {

// A spooled row: its run's id and the lengths of its two parts, then the parts.
struct SpoolHeader {
  std::int32_t id;
  std::uint32_t before, after;
};

}  // namespace

void DateSpool::open(const std::string& output, const char* what) {
  if (output == "-") {
    where_ = fmt::format("the {} for standard output (kept in the temporary folder until ranked)", what);
    file_.reset(std::tmpfile());
    if (!file_) io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
    return;
  }
  where_ = fmt::format("the {} file {}", what, output);
  const std::size_t slash = output.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : output.substr(0, slash == 0 ? 1 : slash);
  std::string temp = dir + "/.kav_sky-rows-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) io::fail_line(fmt::format("cannot write {}: {} (in folder {})", where_, std::strerror(errno), dir));
  ::unlink(temp.c_str());  // the file lives while it is open, and no longer
  file_.reset(::fdopen(fd, "w+"));
  if (!file_) {
    ::close(fd);
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
  }
}

void DateSpool::add(int id, std::string_view before, std::string_view after) {
  const SpoolHeader h{id, static_cast<std::uint32_t>(before.size()), static_cast<std::uint32_t>(after.size())};
  std::FILE* f = file_.get();
  if (std::fwrite(&h, sizeof h, 1, f) != 1 || std::fwrite(before.data(), 1, before.size(), f) != before.size() ||
      std::fwrite(after.data(), 1, after.size(), f) != after.size())
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
}

void DateSpool::copy_out(AtomicFile& to, const sky::CandidateGrouper& grouper) {
  std::FILE* f = file_.get();
  if (std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0)
    io::fail_line(fmt::format("cannot write {}: {}", where_, std::strerror(errno)));
  std::string row;
  SpoolHeader h;
  while (std::fread(&h, sizeof h, 1, f) == 1) {
    row.resize(h.before + h.after);
    if (std::fread(row.data(), 1, row.size(), f) != row.size()) break;
    to.write(std::string_view(row).substr(0, h.before));
    to.write(std::to_string(grouper.rank_of(h.id)));
    to.write(std::string_view(row).substr(h.before));
  }
  const bool bad = std::ferror(f) != 0 || std::feof(f) == 0;
  file_.reset();
  if (bad) io::fail_line(fmt::format("cannot read back {}: {}", where_, std::strerror(errno)));
}

// ---- the candidates in the report ------------------------------------------

std::vector<std::string> variant_labels(const Context& c) {
  std::vector<std::string> labels;
  for (const Variant& v : c.variants) labels.push_back(v.label);
  return labels;
}

namespace {

// The local mean time of an instant (JD UT) on its date, "HH:MM".
std::string local_time(const Context& c, const sky::DateFit& d) {
  return local_hhmm(calendar::calendar_to_jd(d.year, d.month, d.day), c.lon_deg, d.jd_ut);
}

}  // namespace

std::string candidates_report(const Context& c, const std::vector<sky::Candidate>& ranked, int top) {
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
    const sky::Candidate& k = ranked[i];
    std::string line = fmt::format(
        "    {:>4}  {:<12} {:<12} {:<12} {:>15.6f} {:>5} {:>8} {:>6} {:>6} {:>5} {:>7}  {}", k.rank,
        date_text(k.first_year, k.first_month, k.first_day), date_text(k.last_year, k.last_month, k.last_day),
        date_text(k.best.year, k.best.month, k.best.day), k.best.jd_ut, c.sky ? local_time(c, k.best) : "",
        sky::decimal_text(k.best.needed_deg, 3), k.days, fixed(k.best.avg_distance, 2),
        k.sky ? std::to_string(k.sky_days) : "", k.classic ? std::to_string(k.classic_days) : "",
        c.variants[k.variant].label);
    line.erase(line.find_last_not_of(' ') + 1);
    t += line + "\n";
  }
  return t;
}

}  // namespace kavsky
