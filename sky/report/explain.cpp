#include "sky/report/explain.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky/report/chart.h"
#include "sky/report/fields.h"
#include "sky/report/header.h"
#include "sky/report/text.h"
#include "sky/run/dates.h"
#include "sky/run/prepare.h"
#include "sky/search/judge.h"
#include "sky/search/positions.h"
#include "zodiac/day_filter.h"

namespace sky {
namespace {

using Seven = std::array<double, kav::kBodies>;

// One theory's positions at one instant, degrees: in the zodiac's frame and
// on the ecliptic of J2000.
struct Positions {
  Seven frame_deg{}, j2000_deg{};
};

// What the explanation works on: the date (0h UT) and the run.
struct Explain {
  const Request& s;
  const Horoscope& h;
  const Context& c;
  double jd0;
};

// A value in the zodiac's units without trailing zeros ("270", "10.4567").
std::string short_units(double v) {
  std::string t = fmt::format("{:.4f}", v);
  t.erase(t.find_last_not_of('0') + 1);
  if (t.back() == '.') t.pop_back();
  return t;
}

// A position in the zodiac's units, with its sign (or constellation) and,
// in a zodiac of degrees, the degrees inside it: "289.175 (Capricorn 19.17)".
std::string position_text(const Zodiac& z, double frame_deg) {
  const double v = value_of_frame_deg(z, frame_deg);
  if (z.kind == ZodiacKind::Scale)
    return fmt::format("{:.4f} ({})", v, kSignName[std::min(11, static_cast<int>(v))]);
  const int k = std::min(11, static_cast<int>(v / 30.0));
  return fmt::format("{:.3f} ({} {:.2f})", v, kSignName[k], v - 30.0 * k);
}

// The local mean time of an instant (JD UT) on the date, "HH:MM".
std::string local_time(const Explain& e, double ut) { return local_hhmm(e.jd0, e.c.lon_deg, ut); }

// A body's stretch in variant v: as written, in the zodiac's units, and
// widened by the tolerance as the tests take it.
struct StretchText {
  std::string written, units, widened;
};

StretchText stretch_text(const Explain& e, int v, int b) {
  StretchText t;
  if (e.h.layout == Layout::Toml) {
    const ReadableHoroscope& r = e.h.readable;
    const Reading& reading = r.readings[b][r.variants[v].choice[b]];
    t.written = reading.text;
    t.units = reading.kind == StretchKind::NotGiven ? std::string("not given")
              : reading.kind == StretchKind::Point ? short_units(reading.lower)
                                                        : short_units(reading.lower) + "-" + short_units(reading.upper);
  } else {
    t.written = t.units = fmt::format("{:g}-{:g}", e.h.lower[b], e.h.upper[b]);
  }
  const zodiac::Prepared& p = e.c.variants[v].p;
  const int slot = kav::kSlotOfBody[b] - 1;
  const zodiac::Stretch w = zodiac::widened_stretch(p.lower_rad[slot], p.upper_rad[slot], e.c.tolerance_rad);
  auto units = [&](double rad) { return short_units(value_of_frame_deg(e.c.zodiac, rad * kav::kRadToDeg)); };
  t.widened = w.whole ? std::string("whole circle") : w.empty ? std::string("none (its ends meet)")
                                                              : units(w.lower) + "-" + units(w.upper);
  return t;
}

// Variant v's condition on body b; null when the body is not given.
const Condition* condition_of(const Context& c, int v, int b) {
  for (const auto& condition : c.variants[v].conditions)
    if (condition->body() == b) return condition.get();
  return nullptr;
}

// A body's margin and its own needed tolerance (degrees; NaN when not given):
// how far the stretch must widen for it, as the needed tolerance of the date
// takes it.
double body_margin(const Context& c, int v, int b, double frame_deg) {
  const Condition* k = condition_of(c, v, b);
  return k ? k->margin_deg(frame_deg, c.tolerance_rad) : std::nan("");
}
double body_needed(const Context& c, int v, int b, double frame_deg) {
  const Condition* k = condition_of(c, v, b);
  return k ? k->needed_deg(frame_deg) : std::nan("");
}

// The needed tolerance of variant v at positions (degrees, the zodiac's frame).
double variant_needed(const Context& c, int v, const Seven& frame_deg) {
  return needed_deg(c.variants[v].conditions, instant_of_deg(frame_deg));
}

// The table of variant v against one theory's positions, then the date's
// needed tolerance; its numbers into `out`.
std::string body_table(const Explain& e, int v, const Positions& p, ExplainedTable& out) {
  std::string t = fmt::format("    {:<8} {:<27} {:>9}  {:<19} {:<15} {:<17} {:>8} {:<7} {:>8}\n", "body", "position",
                              "J2000 deg", "stretch as written", "stretch", "widened", "margin", "", "needed");
  int decides = -1;
  double worst = 0;
  for (int b = 0; b < kav::kBodies; ++b) {
    const StretchText s = stretch_text(e, v, b);
    const double margin = body_margin(e.c, v, b, p.frame_deg[b]);
    const double need = body_needed(e.c, v, b, p.frame_deg[b]);
    out.bodies[b] = {value_of_frame_deg(e.c.zodiac, p.frame_deg[b]), p.j2000_deg[b], margin, need};
    if (!std::isnan(need) && (decides < 0 || need > worst)) {
      decides = b;
      worst = need;
    }
    std::string line = fmt::format("    {:<8} {:<27} {:>9.3f}  {:<19} {:<15} {:<17} {:>8} {:<7} {:>8}",
                                   kav::kBodyName[b], position_text(e.c.zodiac, p.frame_deg[b]), p.j2000_deg[b],
                                   s.written, s.units, s.widened, fixed(margin, 3),
                                   std::isnan(margin) ? "" : margin >= 0 ? "inside" : "outside",
                                   decimal_text(need, 3));
    line.erase(line.find_last_not_of(' ') + 1);
    t += line + "\n";
  }
  const double needed = variant_needed(e.c, v, p.frame_deg);
  out.variant = v;
  out.needed_deg = needed;
  out.decided_by = std::isnan(needed) ? -1 : decides;
  if (std::isnan(needed)) return t + "    needed tolerance: none (no body is given)\n";
  return t + fmt::format("    needed tolerance: {} ({}), against the tolerance {:g}\n", decimal_text(needed, 3),
                         kav::kBodyName[decides], e.s.tolerance_deg);
}

// The sky's positions at an instant (JD UT), as the search takes them.
Positions sky_at(const Context& c, double ut) {
  const double tt = tt_of_ut(c.delta_t, ut);
  SkyPositions pos;
  Positions p;
  sky_positions(c.request, tt, pos);
  p.j2000_deg = pos.lon_deg;
  sky_frame_positions(c, tt, pos);
  p.frame_deg = pos.lon_deg;
  return p;
}

// --any-time on a day that no minute of fits: the positions of every minute
// of the local day, computed at the first need, and each variant's minute of
// least needed tolerance among them.
class DayMinutes {
 public:
  double best_ut(const Explain& e, int v) {
    if (frame_.empty()) {
      start_ = ut_of_local_time(e.jd0, 0, 0, e.c.lon_deg);
      const long n = std::lround((ut_of_local_time(e.jd0, 24, 0, e.c.lon_deg) - start_) * 1440.0) + 1;
      frame_.resize(static_cast<std::size_t>(n));
      SkyPositions pos;
      for (long k = 0; k < n; ++k) {
        sky_frame_positions(e.c, tt_of_ut(e.c.delta_t, start_ + k / 1440.0), pos);
        frame_[k] = pos.lon_deg;
      }
    }
    long best = 0;
    double least = variant_needed(e.c, v, frame_[0]);
    for (long k = 1; k < static_cast<long>(frame_.size()); ++k) {
      const double need = variant_needed(e.c, v, frame_[k]);
      if (need < least) {
        least = need;
        best = k;
      }
    }
    return start_ + best / 1440.0;
  }

 private:
  double start_ = 0;
  std::vector<Seven> frame_;
};

// What one variant's explanation leaves for the chart: the positions shown
// (the sky's when computed), when, and their needed tolerance.
struct Shown {
  Positions p;
  std::string when;
  double needed = 0;
};

const char* fit_word(int verdict) { return verdict == 1 ? "fits" : "does not fit"; }

// The sky's part for variant v: at the local time, or with --any-time at the
// day's best instant, with the windows.
std::string sky_part(const Explain& e, int v, const DateRecord& r, bool listed, const DatePositions& dp,
                     DayMinutes& minutes, Shown& shown, ExplainedTable& out) {
  const int verdict = listed ? r.sky : 0;
  std::string t;
  double ut = dp.jd_ut;
  if (!e.c.any_time) {
    shown.p.frame_deg = dp.sky_frame_deg;
    shown.p.j2000_deg = dp.sky_deg;
    shown.when = fmt::format("{} local mean time, JD {:.6f} (UT)", local_time(e, ut), ut);
    t = fmt::format("  sky at {}, delta T {:.1f} s: {}\n", shown.when, dp.delta_t_s, fit_word(verdict));
  } else {
    const bool windows = verdict == 1;
    ut = windows ? r.best_jd_ut : minutes.best_ut(e, v);
    shown.p = sky_at(e.c, ut);
    shown.when = fmt::format("{} local mean time, JD {:.6f} (UT)", local_time(e, ut), ut);
    t = windows ? fmt::format("  sky, any minute of the local day: fits; windows {}\n", windows_text(r))
                : "  sky, any minute of the local day: does not fit (no minute of the day)\n";
    t += fmt::format("  at the day's instant of least needed tolerance{}, {}, delta T {:.1f} s:\n",
                     windows ? "" : " (every minute examined)", shown.when,
                     delta_t_seconds(e.c.delta_t, ut));
  }
  shown.needed = variant_needed(e.c, v, shown.p.frame_deg);
  out.fits = verdict == 1;
  out.when = ut;
  return t + body_table(e, v, shown.p, out);
}

std::string classic_part(const Explain& e, int v, int verdict, const DatePositions& dp, Shown& shown,
                         ExplainedTable& out) {
  shown.p.frame_deg = dp.classic_frame_deg;
  shown.p.j2000_deg = dp.classic_deg;
  shown.when = fmt::format("the classic theory at the day number {:.1f}", dp.classic_day);
  shown.needed = variant_needed(e.c, v, shown.p.frame_deg);
  out.classic = true;
  out.fits = verdict == 1;
  out.when = dp.classic_day;
  return fmt::format("  classic theory at the day number {:.1f} (the JD of the date's noon taken as the time, no "
                     "delta T): {}\n", dp.classic_day, fit_word(verdict)) +
         body_table(e, v, shown.p, out);
}

// The chart of variant v against the positions shown.
std::string chart_of(const Explain& e, int v, const Shown& shown) {
  ChartInput in;
  in.zodiac = e.c.zodiac;
  const bool titled = e.h.layout == Layout::Toml && !e.h.readable.title.empty();
  in.title = titled ? e.h.readable.title : e.s.horoscope;
  const std::string& label = e.c.variants[v].label;
  in.subtitle = fmt::format("{} {}; east longitude {:g}{}", date_text(e.s.pos_year, e.s.pos_month, e.s.pos_day),
                            shown.when, e.s.lon_deg, e.s.lat_deg ? fmt::format(", latitude {:g}", *e.s.lat_deg) : "");
  if (!label.empty()) in.note = "variant: " + label;
  const zodiac::Prepared& p = e.c.variants[v].p;
  for (int b = 0; b < kav::kBodies; ++b) {
    const int slot = kav::kSlotOfBody[b] - 1;
    ChartBody& k = in.bodies[b];
    const double lower = p.lower_rad[slot], upper = p.upper_rad[slot];
    k.given = lower != upper;
    k.lower = lower * kav::kRadToDeg;
    // A point's upper limit is the next double above its lower one.
    k.upper = upper == std::nextafter(lower, 10.0) ? k.lower : upper * kav::kRadToDeg;
    const zodiac::Stretch w = zodiac::widened_stretch(lower, upper, e.c.tolerance_rad);
    k.widened_lower = w.whole ? 0 : w.empty ? k.lower : w.lower * kav::kRadToDeg;
    k.widened_upper = w.whole ? 0 : w.empty ? k.upper : w.upper * kav::kRadToDeg;
    k.position = shown.p.frame_deg[b];
    const double margin = body_margin(e.c, v, b, k.position);
    k.inside = std::isnan(margin) || margin >= 0;
  }
  return chart_svg(in);
}

}  // namespace

Explanation explain_date(const Request& given, const Horoscope& h, const std::function<void()>& before_variant) {
  Request s = given;
  s.from_year = s.to_year = s.pos_year;  // the header restates the stretches in the date's year
  Run run;
  use_variants(s, h, run.c);
  const double jd0 = calendar::calendar_to_jd(s.pos_year, s.pos_month, s.pos_day);
  prepare_dates(s, run, jd0, jd0);
  Header header;
  make_header(s, run, &h, header, false);
  const Context& c = run.c;
  const Explain e{s, h, c, jd0};
  Explanation out;
  out.labels = variant_labels(c);
  out.tolerance_deg = s.tolerance_deg;
  std::string& t = out.text;
  t = fmt::format("kav_sky {}: why {} fits the horoscope or misses it\n", io::version(),
                  date_text(s.pos_year, s.pos_month, s.pos_day));
  for (const HeaderItem& item : header.lines)
    if (item.key != "years") t += fmt::format("  {:<12} {}\n", item.label + ":", item.value);
  DatePositions dp;
  date_positions(c, jd0, dp);
  DateJudge judge(c);
  judge.begin(jd0);
  DayMinutes minutes;
  const int n = static_cast<int>(c.variants.size());
  int best = -1;
  Shown best_shown;
  for (int v = 0; v < n; ++v) {
    if (before_variant) before_variant();
    t += n > 1 ? fmt::format("\nvariant {} of {}: {}\n", v + 1, n, c.variants[v].label) : std::string("\n");
    DateRecord r;
    const bool listed = judge.judge(v, r);
    Shown shown, classic_shown;
    if (c.sky) t += sky_part(e, v, r, listed, dp, minutes, shown, out.tables.emplace_back());
    if (c.classic)
      t += classic_part(e, v, listed ? r.classic : 0, dp, c.sky ? classic_shown : shown, out.tables.emplace_back());
    if (best < 0 || shown.needed < best_shown.needed) {
      best = v;
      best_shown = shown;
    }
  }
  if (!s.chart_file.empty()) {
    out.chart = chart_of(e, best, best_shown);
    t += fmt::format("\nchart: {}{}\n", s.chart_file,
                     n > 1 ? fmt::format(" (variant {}, the least needed tolerance)", best + 1) : "");
  }
  return out;
}

}  // namespace sky
