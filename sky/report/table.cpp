#include "sky/kav_sky_table.h"

#include <fmt/format.h>

#include <iterator>
#include <string>

#include "calendar/date.h"
#include "io/stop.h"
#include "sky/kav_sky_output.h"
#include "sky/kav_sky_prepare.h"
#include "sky/zodiac_frames.h"

namespace kavsky {
namespace {

// The header row.
std::string header(bool zodiac, const std::string& name) {
  std::string row;
  for (const std::string& column : positions_columns(zodiac, name)) row += (row.empty() ? "" : ",") + column;
  return row + "\n";
}

// One theory's longitudes: in the zodiac's units (when there is one) from
// the frame's degrees, then J2000 degrees; empty fields when not computed.
void longitudes(fmt::memory_buffer& b, bool computed, const sky::Zodiac* z,
                const std::array<double, kav::kBodies>& frame_deg, const std::array<double, kav::kBodies>& j2000_deg) {
  if (z)
    for (double v : frame_deg)
      computed ? fmt::format_to(std::back_inserter(b), ",{:.4f}", sky::value_of_frame_deg(*z, v))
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

void start_positions(Settings& s, const Horoscope* h, double first_jd0, double last_jd0, PositionsRun& out) {
  Context& c = out.run.c;
  out.zodiac = h != nullptr || !s.zodiac.empty();
  if (h)
    use_variants(s, *h, c);
  else if (out.zodiac && !sky::find_zodiac(s.zodiac, c.zodiac))
    io::fail_line("unknown zodiac " + s.zodiac + "; the zodiacs: " + sky::zodiac_names_text());
  else if (!out.zodiac)
    c.zodiac = sky::Zodiac{sky::ZodiacKind::J2000};  // the frame of the positions: nothing to turn
  prepare_dates(s, out.run, first_jd0, last_jd0, h);
  out.no_classic = c;
  out.no_classic.classic = false;
}

bool positions_of(const PositionsRun& pr, double jd0, DatePositions& p) {
  const bool classic = pr.run.c.classic && classic_serves(jd0 + 0.5);
  date_positions(classic ? pr.run.c : pr.no_classic, jd0, p);
  return classic;
}

void run_positions_table(const Settings& given) {
  Settings s = given;
  Horoscope h;
  if (s.horoscope_given) read_horoscope_of(s, h);
  const double first = calendar::calendar_to_jd(s.pos_year, s.pos_month, s.pos_day);
  const double last = calendar::calendar_to_jd(s.span_year, s.span_month, s.span_day);
  PositionsRun pr;
  start_positions(s, s.horoscope_given ? &h : nullptr, first, last, pr);
  const Context& c = pr.run.c;
  AtomicFile out;
  out.open(s.csv_file.empty() ? "-" : s.csv_file, "CSV");
  out.write(header(pr.zodiac, std::string(sky::zodiac_name(c.zodiac))));
  const sky::Zodiac* z = pr.zodiac ? &c.zodiac : nullptr;
  fmt::memory_buffer b;
  DatePositions p;
  for (double jd0 = first; jd0 <= last; jd0 += s.step_days) {
    const bool classic = positions_of(pr, jd0, p);
    std::int32_t y, m, d;
    calendar::civil_date(jd0 + 0.5, y, m, d);
    b.clear();
    fmt::format_to(std::back_inserter(b), "{},{:.6f},", date_text(y, m, d), c.sky ? p.jd_ut : p.classic_day);
    if (c.sky) fmt::format_to(std::back_inserter(b), "{:.1f}", p.delta_t_s);
    longitudes(b, c.sky, z, p.sky_frame_deg, p.sky_deg);
    longitudes(b, classic, z, p.classic_frame_deg, p.classic_deg);
    fmt::format_to(std::back_inserter(b), "\n");
    out.write(std::string_view(b.data(), b.size()));
  }
  out.commit();
}

}  // namespace kavsky
