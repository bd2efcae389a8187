#include "sky/search/windows.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "io/stop.h"
#include "sky/ephemeris/angles.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace sky {
namespace {

// Room left for rounding when a span is decided whole (radians): the
// arcs' limits are normalised with the single-precision turn, 1.7e-7
// above the double one.
constexpr double kSlack = 1e-6;
// Splits where the motion taken as uniform crosses a limit; after this many
// on one path, in the middle (a bound on the work whatever the motion).
constexpr int kGuessedSplits = 8;

// The conditions' angles at one minute (radians, [0, 2 pi)).
struct Sample {
  int minute = 0;
  double angle[kMaxConditions]{};
  bool inside[kMaxConditions]{};
  bool all = false;
};

enum class Span { Inside, Outside, Open };

struct Scan {
  Scan(const Conditions& conditions, double tolerance, const Zodiac& zodiac, const PositionRequest& request,
       const DeltaT& delta_t, double day_start, bool first_only)
      : conditions(conditions), n(static_cast<int>(conditions.size())), tolerance(tolerance), zodiac(&zodiac),
        request(&request), delta_t(&delta_t), day_start(day_start), first_only(first_only) {
    if (n > kMaxConditions) io::fail_line("windows of a day: more conditions than the scan holds (a program fault)");
  }
  const Conditions& conditions;
  int n;
  double tolerance;
  const Zodiac* zodiac;
  const PositionRequest* request;
  const DeltaT* delta_t;
  double day_start;
  bool first_only;  // stop at the end of the first window
  zodiac::Stretch arc[kMaxConditions];
  bool tested[kMaxConditions] = {};  // arcs widened to the whole circle always hold
  double forward[kMaxConditions] = {}, backward[kMaxConditions] = {};  // radians a minute
  long evaluations = 0;
  static constexpr int kKept = 64;  // the positions kept for the windows' best minutes
  int samples = 0;
  Sample sample[kKept];
  bool open = false, done = false;  // a window is open; nothing more is wanted
  int count = 0;                    // windows seen
  int first[Windows::kMax] = {}, last[Windows::kMax] = {};

  // The angles at a minute of the conditions still tested; the others
  // (whole circles, and conditions settled inside for the day) hold. Only
  // the bodies they read are computed.
  void evaluate(int minute, Sample& s) {
    const double tt = tt_of_ut(*delta_t, day_start + minute / 1440.0);
    const double offset = frame_offset_deg(*zodiac, tt);
    ++evaluations;
    Needs needs = 0;
    for (int k = 0; k < n; ++k)
      if (tested[k]) needs |= conditions[k]->needs();
    Instant at;
    for (int b = 0; b < kav::kBodies; ++b)
      if (needs & body_need(b)) at.rad[b] = zodiac_longitude(*request, tt, b, offset) * kav::kDegToRad;
    s.minute = minute;
    s.all = true;
    for (int k = 0; k < n; ++k) {
      s.inside[k] = true;
      if (!tested[k]) continue;
      const double a = conditions[k]->angle_rad(at);
      s.angle[k] = a;
      s.inside[k] = conditions[k]->holds_at(a, tolerance);
      s.all = s.all && s.inside[k];
    }
    if (samples < kKept) sample[samples++] = s;
  }

  // After the first minute's angles: one inside its arc further from both
  // ends than it can move in the day stays inside all day, and needs no more
  // positions.
  void settle(const Sample& s, int minutes) {
    for (int k = 0; k < n; ++k) {
      if (!tested[k] || !s.inside[k]) continue;
      const double behind = forward_arc(arc[k].lower, s.angle[k], kav::kTwoPi);
      const double ahead = forward_arc(s.angle[k], arc[k].upper, kav::kTwoPi);
      if (ahead > forward[k] * minutes + kSlack && behind > backward[k] * minutes + kSlack) tested[k] = false;
    }
  }

  // Minutes lo .. hi all fit or all do not; they come in order.
  void record(int lo, int hi, bool fits) {
    if (lo > hi || done) return;
    if (fits) {
      if (!open) {
        if (count < Windows::kMax) first[count] = lo;
        ++count;
        open = true;
      }
      if (count <= Windows::kMax) last[count - 1] = hi;
    } else if (open) {
      open = false;
      done = first_only;
    }
  }

  // Can condition k, between samples a and c, hold all along, fail all
  // along, or either?
  Span span(int k, const Sample& a, const Sample& c) const {
    const double h = c.minute - a.minute;
    const double d = signed_arc(a.angle[k], c.angle[k], kav::kTwoPi);
    // Where the angle may be, from a.angle: no further than its rates allow
    // from either end.
    const double lo = std::max(-backward[k] * h, d - forward[k] * h);
    const double hi = std::min(forward[k] * h, d + backward[k] * h);
    if (lo > hi) return Span::Open;  // faster than the bounds: decide minute by minute
    const zodiac::Stretch& st = arc[k];
    double width = st.upper - st.lower;
    if (width < 0) width += kav::kTwoPi;
    const double start = forward_arc(st.lower, a.angle[k] + lo, kav::kTwoPi);
    if (start + (hi - lo) <= width - kSlack) return Span::Inside;
    if (start > width + kSlack && start + (hi - lo) < kav::kTwoPi - kSlack) return Span::Outside;
    return Span::Open;
  }

  // Where condition k's angle, moving uniformly from a to c, first crosses
  // a limit of its arc (minutes), or -1.
  double crossing(int k, const Sample& a, const Sample& c) const {
    const double d = signed_arc(a.angle[k], c.angle[k], kav::kTwoPi);
    if (d == 0) return -1;
    double best = -1;
    for (const double limit : {arc[k].lower, arc[k].upper}) {
      const double s = signed_arc(a.angle[k], limit, kav::kTwoPi);
      if (s / d < 0 || s / d > 1) continue;
      const double x = a.minute + s / d * (c.minute - a.minute);
      if (best < 0 || x < best) best = x;
    }
    return best;
  }

  // The minutes after a up to c, in order; a is recorded already.
  void visit(const Sample& a, const Sample& c, int guessed) {
    if (done) return;
    bool all_inside = true, any_outside = false;
    double guess = -1;
    for (int k = 0; k < n && !any_outside; ++k) {
      if (!tested[k]) continue;
      const Span s = span(k, a, c);
      any_outside = s == Span::Outside;
      if (s == Span::Open) {
        all_inside = false;
        const double x = crossing(k, a, c);
        if (x >= 0 && (guess < 0 || x < guess)) guess = x;
      }
    }
    if (any_outside || all_inside || c.minute - a.minute == 1) {
      record(a.minute + 1, c.minute - 1, !any_outside);
      record(c.minute, c.minute, c.all);
      return;
    }
    int m = (a.minute + c.minute) / 2;
    if (guess >= 0 && guessed < kGuessedSplits) m = static_cast<int>(std::lround(guess));
    m = std::clamp(m, a.minute + 1, c.minute - 1);
    Sample mid;
    evaluate(m, mid);
    visit(a, mid, guessed + 1);
    visit(mid, c, guessed + 1);
  }
};

// The scan of a day from its two ends (see fitting_window).
void scan_day(Scan& scan, double day_end_ut) {
  for (int k = 0; k < scan.n; ++k) {
    const Condition& c = *scan.conditions[k];
    scan.arc[k] = zodiac::widened_stretch(c.lower_rad(), c.upper_rad(), scan.tolerance);
    if (scan.arc[k].empty) return;
    scan.tested[k] = !scan.arc[k].whole;
    scan.forward[k] = c.rate_rad_per_minute(true);
    scan.backward[k] = c.rate_rad_per_minute(false);
  }
  const int minutes = static_cast<int>(std::lround((day_end_ut - scan.day_start) * 1440.0));
  if (std::none_of(scan.tested, scan.tested + scan.n, [](bool t) { return t; })) {
    scan.record(0, minutes, true);  // every arc the whole circle: all day, no position needed
    return;
  }
  Sample start, end;
  scan.evaluate(0, start);
  scan.record(0, 0, start.all);
  scan.settle(start, minutes);
  if (minutes > 0) {
    scan.evaluate(minutes, end);
    scan.visit(start, end, 0);
  }
}

// The minute of least needed tolerance in the window first .. last (minutes),
// the angles moving uniformly between the samples nearest its ends.
int best_minute(const Scan& scan, int first, int last) {
  const Sample* a = nullptr;
  const Sample* c = nullptr;
  for (int i = 0; i < scan.samples; ++i) {
    const Sample& s = scan.sample[i];
    if (s.minute <= first && (a == nullptr || s.minute > a->minute)) a = &s;
    if (s.minute >= last && (c == nullptr || s.minute < c->minute)) c = &s;
  }
  if (a == nullptr || c == nullptr || a->minute == c->minute) return first;
  auto need = [&](int m) {
    double worst = -HUGE_VAL;
    for (int k = 0; k < scan.n; ++k) {
      if (!scan.tested[k]) continue;
      const Condition& cond = *scan.conditions[k];
      const double d = signed_arc(a->angle[k], c->angle[k], kav::kTwoPi);
      const double angle = a->angle[k] + d * (m - a->minute) / (c->minute - a->minute);
      worst = std::max(worst, needed_widening(cond.lower_rad(), cond.upper_rad(), angle, kav::kTwoPi));
    }
    return worst;
  };
  int lo = first, hi = last;
  while (hi - lo > 2) {
    const int m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (need(m1) <= need(m2))
      hi = m2;
    else
      lo = m1;
  }
  int best = lo;
  for (int m = lo + 1; m <= hi; ++m)
    if (need(m) < need(best)) best = m;
  return best;
}

}  // namespace

Window fitting_window(const Conditions& conditions, double tolerance_rad, const PositionRequest& request,
                      const DeltaT& delta_t, double day_start_ut, double day_end_ut, long* evaluations) {
  const Zodiac j2000{ZodiacKind::J2000};
  Scan scan(conditions, tolerance_rad, j2000, request, delta_t, day_start_ut, true);
  scan_day(scan, day_end_ut);
  if (evaluations != nullptr) *evaluations += scan.evaluations;
  Window w;
  if (scan.count == 0) return w;
  w.found = true;
  w.first_ut = day_start_ut + scan.first[0] / 1440.0;
  w.last_ut = day_start_ut + scan.last[0] / 1440.0;
  return w;
}

Windows fitting_windows(const Conditions& conditions, double tolerance_rad, const Zodiac& zodiac,
                        const PositionRequest& request, const DeltaT& delta_t, double day_start_ut,
                        double day_end_ut, long* evaluations) {
  Scan scan(conditions, tolerance_rad, zodiac, request, delta_t, day_start_ut, false);
  scan_day(scan, day_end_ut);
  if (evaluations != nullptr) *evaluations += scan.evaluations;
  Windows w;
  w.count = scan.count;
  for (int i = 0; i < std::min(scan.count, Windows::kMax); ++i) {
    w.first_ut[i] = day_start_ut + scan.first[i] / 1440.0;
    w.last_ut[i] = day_start_ut + scan.last[i] / 1440.0;
    w.best_ut[i] = day_start_ut + best_minute(scan, scan.first[i], scan.last[i]) / 1440.0;
  }
  return w;
}

}  // namespace sky
