// kav_sky: the dates on which a horoscope fits the real sky (Swiss Ephemeris,
// Delta T, the observer's place and hour), the classic theory beside it.
#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "io/stop.h"
#include "io/units.h"
#include "sky/kav_sky_explain.h"
#include "sky/kav_sky_header.h"
#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_output.h"
#include "sky/kav_sky_paths.h"
#include "sky/kav_sky_prepare.h"
#include "sky/kav_sky_search.h"
#include "sky/kav_sky_table.h"
#include "zodiac/csn.h"

namespace kavsky {
namespace {

void run_positions(const Settings& s) {
  const double jd0 = calendar::calendar_to_jd(s.pos_year, s.pos_month, s.pos_day);
  Prepared run;
  prepare_dates(s, run, jd0, jd0, nullptr);
  const Context& c = run.c;
  DatePositions p;
  date_positions(c, jd0, p);
  std::string t = fmt::format("kav_sky {}: positions on {}\n", io::version(), date_text(s.pos_year, s.pos_month, s.pos_day));
  for (const HeaderItem& h : run.header.lines)
    if (h.key != "tolerance" && h.key != "years") t += fmt::format("  {:<12} {}\n", h.label + ":", h.value);
  if (c.sky) t += fmt::format("  {:<12} JD {:.6f} (UT), delta T {:.1f} s, JD {:.6f} (TT)\n", "instant:", p.jd_ut, p.delta_t_s, p.jd_tt);
  if (c.classic) t += fmt::format("  {:<12} {:.1f}\n", "day number:", p.classic_day);
  t += fmt::format("\n{:<8} {:>10} {:>9} {:>12} {:>9}\n", "body", "sky deg", "scale", "classic deg", "scale");
  for (int b = 0; b < kav::kBodies; ++b) {
    auto scale = [](double deg) {
      double d = deg;
      return fmt::format("{:.4f}", zodiac::cs_of_longitude(d));
    };
    t += fmt::format("{:<8} {:>10} {:>9} {:>12} {:>9}\n", kav::kBodyName[b],
                     c.sky ? fmt::format("{:.4f}", p.sky_deg[b]) : "", c.sky ? scale(p.sky_deg[b]) : "",
                     c.classic ? fmt::format("{:.4f}", p.classic_deg[b]) : "", c.classic ? scale(p.classic_deg[b]) : "");
  }
  write_checked(stdout, t, "the positions to standard output");
  flush_checked(stdout, "the positions to standard output");
}

void run_search(const Settings& given) {
  Settings s = given;
  Horoscope hs;
  Prepared run;
  read_horoscope_of(s, hs);
  start_search(s, hs, run, !s.json_file.empty());
  const Context& c = run.c;
  AtomicFile csv, json, candidates;
  OutputFiles files;
  const struct {
    const std::string& name;
    AtomicFile& file;
    AtomicFile*& slot;
    const char* what;
  } wanted[] = {{s.csv_file, csv, files.csv, "CSV"},
                {s.json_file, json, files.json, "JSON"},
                {s.candidates_file, candidates, files.candidates, "candidates"}};
  for (const auto& w : wanted) {
    if (w.name.empty()) continue;
    w.file.open(w.name, w.what);
    w.slot = &w.file;
  }
  const ReportTo to = report_to(s);
  Outputs out(c, run.header, to == ReportTo::Stdout ? stdout : to == ReportTo::Stderr ? stderr : nullptr, files,
              s.top, !s.quiet && ::isatty(2));
  search(c, out, s.every_day);
  out.finish();
}

}  // namespace
}  // namespace kavsky

int main(int argc, char** argv) {
  kavsky::Settings s;
  int status = kavsky::parse_options(argc, argv, s);
  if (status < 0) status = kavsky::check_outputs(s);
  if (status >= 0) return status;
  for (const std::string& w : s.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  kavsky::remove_partial_files_on_signals();
  try {
    if (s.positions && s.span)
      kavsky::run_positions_table(s);
    else if (s.positions)
      kavsky::run_positions(s);
    else if (s.explain)
      kavsky::run_explain(s);
    else
      kavsky::run_search(s);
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
