// kav_sky: the dates on which a horoscope fits the real sky (Swiss Ephemeris,
// Delta T, the observer's place and hour), the classic theory beside it.
// The entry point: the command line made into a request, the run's modes,
// and every line the program shows on its own.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "io/atomic_file.h"
#include "io/stop.h"
#include "sky/cli/options.h"
#include "sky/cli/outputs_check.h"
#include "sky/report/explain.h"
#include "sky/report/header.h"
#include "sky/report/outputs.h"
#include "sky/report/table.h"
#include "sky/run/prepare.h"
#include "sky/search/search.h"

namespace sky {
namespace {

// The horoscope the request names, its warnings shown on standard error.
Horoscope horoscope_of(const Request& r) {
  Horoscope h;
  read_request_horoscope(r, h);
  for (const std::string& w : h.warnings) std::fprintf(stderr, "kav_sky: warning: %s\n", w.c_str());
  return h;
}

void print(const std::string& text, const char* what) {
  io::write_checked(stdout, text, what);
  io::flush_checked(stdout, what);
}

void run_positions(Request r) {
  const double jd0 = calendar::calendar_to_jd(r.pos_year, r.pos_month, r.pos_day);
  Run run;
  prepare_dates(r, run, jd0, jd0);
  Header header;
  make_header(r, run, nullptr, header, false);
  DatePositions p;
  date_positions(run.c, jd0, p);
  print(positions_text(r, run, header, p), "the positions to standard output");
}

void run_positions_table(Request r) {
  Horoscope h;
  if (r.horoscope_given) h = horoscope_of(r);
  const double first = calendar::calendar_to_jd(r.pos_year, r.pos_month, r.pos_day);
  const double last = calendar::calendar_to_jd(r.span_year, r.span_month, r.span_day);
  PositionsRun pr;
  start_positions(r, r.horoscope_given ? &h : nullptr, first, last, pr);
  io::AtomicFile out;
  out.open(r.csv_file.empty() ? "-" : r.csv_file, "CSV");
  out.write(positions_header(pr));
  for (double jd0 = first; jd0 <= last; jd0 += r.step_days) out.write(positions_row(pr, jd0));
  out.commit();
}

void run_explain(const Request& r) {
  const Explanation e = explain_date(r, horoscope_of(r));
  if (!r.chart_file.empty()) {
    io::AtomicFile chart;
    chart.open(r.chart_file, "chart");
    chart.write(e.chart);
    chart.commit();
  }
  print(e.text, "the explanation to standard output");
}

void run_search(const Settings& s) {
  Request r = s.request;
  const Horoscope h = horoscope_of(r);
  Run run;
  start_search(r, h, run);
  Header header;
  make_header(r, run, &h, header, !r.json_file.empty());
  io::AtomicFile csv, json, candidates;
  OutputFiles files;
  const struct {
    const std::string& name;
    io::AtomicFile& file;
    io::AtomicFile*& slot;
    const char* what;
  } wanted[] = {{r.csv_file, csv, files.csv, "CSV"},
                {r.json_file, json, files.json, "JSON"},
                {r.candidates_file, candidates, files.candidates, "candidates"}};
  for (const auto& w : wanted) {
    if (w.name.empty()) continue;
    w.file.open(w.name, w.what);
    w.slot = &w.file;
  }
  const ReportTo to = report_to(s);
  Outputs out(run.c, header, to == ReportTo::Stdout ? stdout : to == ReportTo::Stderr ? stderr : nullptr, files,
              r.top, !s.quiet && ::isatty(2) ? stderr : nullptr);
  search(run.c, out, r.every_day);
  out.finish();
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The lunar series installed with kav_sky: beside the program (the build
// puts a copy there), or in share/kav beside its bin folder (the install's
// place); "" when neither is there.
std::string installed_series() {
  namespace fs = std::filesystem;
  std::error_code e;
  const fs::path program = fs::read_symlink("/proc/self/exe", e);
  if (e) return {};
  for (const fs::path& p : {program.parent_path() / "SERIES85", program.parent_path() / ".." / "share" / "kav" / "SERIES85"})
    if (fs::is_regular_file(p, e)) return p.lexically_normal().string();
  return {};
}

}  // namespace
}  // namespace sky

int main(int argc, char** argv) {
  sky::Settings s;
  int status = sky::parse_options(argc, argv, s);
  s.request.installed_series = sky::installed_series();
  if (status < 0) status = sky::check_outputs(s.request);
  if (status >= 0) return status;
  for (const std::string& w : s.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  io::remove_partial_files_on_signals();
  const sky::Request& r = s.request;
  try {
    if (r.positions && r.span)
      sky::run_positions_table(r);
    else if (r.positions)
      sky::run_positions(r);
    else if (r.explain)
      sky::run_explain(r);
    else
      sky::run_search(s);
  } catch (const io::Stop& stop) {
    std::fflush(stdout);
    std::fprintf(stderr, "kav_sky: %s\n", io::one_line(stop).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "kav_sky: internal error: %s\n", e.what());
    return 1;
  }
  return 0;
}
