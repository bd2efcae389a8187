#include "sky/report/table.h"

#include <fmt/format.h>

#include <iterator>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/run/dates.h"
#include "zodiac/csn.h"

namespace sky {
namespace {

// One theory's longitudes: in the zodiac's units (when there is one) from
// the frame's degrees, then J2000 degrees; empty fields when not computed.
void longitudes(fmt::memory_buffer& b, bool computed, const Zodiac* z,
                const std::array<double, kav::kBodies>& frame_deg, const std::array<double, kav::kBodies>& j2000_deg) {
  if (z)
    for (double v : frame_deg)
      computed ? fmt::format_to(std::back_inserter(b), ",{:.4f}", value_of_frame_deg(*z, v))
               : fmt::format_to(std::back_inserter(b), ",");
  for (double v : j2000_deg)
    computed ? fmt::format_to(std::back_inserter(b), ",{:.4f}", v) : fmt::format_to(std::back_inserter(b), ",");
}

}  // namespace

std::vector<std::string> positions_columns(bool zodiac, const std::string& name) {
  std::vector<std::string> columns = {"date", "jd_ut", "delta_t_s"};
  for (const char* theory : {"", "classic_"}) {
    if (zodiac)
      for (const char* b : kav::kBodyName) columns.push_back(fmt::format("{}{}_{}", theory, b, name));
    for (const char* b : kav::kBodyName) columns.push_back(fmt::format("{}{}_j2000", theory, b));
  }
  return columns;
}

std::string positions_header(const PositionsRun& pr) {
  std::string row;
  for (const std::string& column : positions_columns(pr.zodiac, std::string(zodiac_name(pr.run.c.zodiac))))
    row += (row.empty() ? "" : ",") + column;
  return row + "\n";
}

std::string positions_row(const PositionsRun& pr, double jd0) {
  const Context& c = pr.run.c;
  DatePositions p;
  const bool classic = positions_of(pr, jd0, p);
  const Zodiac* z = pr.zodiac ? &c.zodiac : nullptr;
  fmt::memory_buffer b;
  fmt::format_to(std::back_inserter(b), "{},{:.6f},", date_text_of_jd0(jd0), c.sky ? p.jd_ut : p.classic_day);
  if (c.sky) fmt::format_to(std::back_inserter(b), "{:.1f}", p.delta_t_s);
  longitudes(b, c.sky, z, p.sky_frame_deg, p.sky_deg);
  longitudes(b, classic, z, p.classic_frame_deg, p.classic_deg);
  fmt::format_to(std::back_inserter(b), "\n");
  return fmt::to_string(b);
}

std::string positions_text(const Request& r, const Run& run, const Header& header, const DatePositions& p) {
  const Context& c = run.c;
  std::string t = fmt::format("kav_sky {}: positions on {}\n", io::version(), date_text(r.pos_year, r.pos_month, r.pos_day));
  for (const HeaderItem& h : header.lines)
    if (h.key != "tolerance" && h.key != "years") t += fmt::format("  {:<12} {}\n", h.label + ":", h.value);
  if (c.sky) t += fmt::format("  {:<12} JD {:.6f} (UT), delta T {:.1f} s, JD {:.6f} (TT)\n", "instant:", p.jd_ut, p.delta_t_s, p.jd_tt);
  // The day number (the JD of the date's noon) is the calendar's, whether or
  // not the classic theory computes.
  const double day = calendar::calendar_to_jd(r.pos_year, r.pos_month, r.pos_day) + 0.5;
  t += fmt::format("  {:<12} {:.1f}\n", "day number:", day);
  t += fmt::format("\n{:<8} {:>10} {:>9} {:>12} {:>9}\n", "body", "sky deg", "scale", "classic deg", "scale");
  auto scale = [](double deg) {
    double d = deg;
    return fmt::format("{:.4f}", zodiac::cs_of_longitude(d));
  };
  for (int b = 0; b < kav::kBodies; ++b)
    t += fmt::format("{:<8} {:>10} {:>9} {:>12} {:>9}\n", kav::kBodyName[b],
                     c.sky ? fmt::format("{:.4f}", p.sky_deg[b]) : "", c.sky ? scale(p.sky_deg[b]) : "",
                     c.classic ? fmt::format("{:.4f}", p.classic_deg[b]) : "", c.classic ? scale(p.classic_deg[b]) : "");
  return t;
}

}  // namespace sky
