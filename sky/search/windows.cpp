#include "sky/any_time.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "sky/sky_motion.h"
#include "zodiac/check.h"
#include "zodiac/day_filter.h"

namespace sky {
namespace {

// Room left for rounding when a span is decided whole (radians): the
// stretch's limits are normalised with the single-precision turn, 1.7e-7
// above the double one.
constexpr double kSlack = 1e-6;
// Splits where the motion taken as uniform crosses a limit; after this many
// on one path, in the middle (a bound on the work whatever the motion).
constexpr int kGuessedSplits = 8;

struct Sample {
  int minute = 0;
  double lon[kav::kBodies]{};  // radians, [0, 2 pi)
  bool inside[kav::kBodies]{};
  bool all = false;
};

enum class Span { Inside, Outside, Open };

struct Scan {
  Scan(const zodiac::Prepared& p, double tolerance, const Zodiac& zodiac, const PositionRequest& request,
       const DeltaT& delta_t, double day_start, bool first_only)
      : p(&p), tolerance(tolerance), zodiac(&zodiac), request(&request), delta_t(&delta_t),
        day_start(day_start), first_only(first_only) {}
  const zodiac::Prepared* p;
  double tolerance;
  const Zodiac* zodiac;
  const PositionRequest* request;
  const DeltaT* delta_t;
  double day_start;
  bool first_only;  // stop at the end of the first window
  zodiac::Stretch stretch[kav::kBodies];
  bool tested[kav::kBodies] = {};  // whole-circle stretches always hold
  double forward[kav::kBodies] = {}, backward[kav::kBodies] = {};  // radians a minute
  long evaluations = 0;
  static constexpr int kKept = 64;  // the positions kept for the windows' best minutes
  int samples = 0;
  Sample sample[kKept];
  bool open = false, done = false;  // a window is open; nothing more is wanted
  int count = 0;                    // windows seen
  int first[Windows::kMax] = {}, last[Windows::kMax] = {};

  // The positions at a minute of the bodies still tested; the others (whole
  // circles, and bodies settled inside for the day) hold.
  void evaluate(int minute, Sample& s) {
    const double tt = tt_of_ut(*delta_t, day_start + minute / 1440.0);
    const double offset = frame_offset_deg(*zodiac, tt);
    ++evaluations;
    s.minute = minute;
    s.all = true;
    for (int b = 0; b < kav::kBodies; ++b) {
      s.inside[b] = true;
      if (!tested[b]) continue;
      const int slot = kav::kSlotOfBody[b] - 1;
      double a = zodiac_longitude(*request, tt, b, offset) * kav::kDegToRad;
      double lower = p->lower_rad[slot], upper = p->upper_rad[slot];
      s.lon[b] = a;
      s.inside[b] = zodiac::arc_contains(a, lower, upper, tolerance) != 0;
      s.all = s.all && s.inside[b];
    }
    if (samples < kKept) sample[samples++] = s;
  }

  // After the first minute's positions: a body inside its stretch further
  // from both ends than it can move in the day stays inside all day, and
  // needs no more positions.
  void settle(const Sample& s, int minutes) {
    for (int b = 0; b < kav::kBodies; ++b) {
      if (!tested[b] || !s.inside[b]) continue;
      const zodiac::Stretch& st = stretch[b];
      double behind = std::fmod(s.lon[b] - st.lower, kav::kTwoPi), ahead = std::fmod(st.upper - s.lon[b], kav::kTwoPi);
      if (behind < 0) behind += kav::kTwoPi;
      if (ahead < 0) ahead += kav::kTwoPi;
      if (ahead > forward[b] * minutes + kSlack && behind > backward[b] * minutes + kSlack) tested[b] = false;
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

  // Can body b, between samples a and c, be inside all along, outside all
  // along, or either?
  Span span(int b, const Sample& a, const Sample& c) const {
    const double h = c.minute - a.minute;
    const double d = std::remainder(c.lon[b] - a.lon[b], kav::kTwoPi);
    // Where the body may be, from a.lon: no further than its rates allow from
    // either end.
    const double lo = std::max(-backward[b] * h, d - forward[b] * h);
    const double hi = std::min(forward[b] * h, d + backward[b] * h);
    if (lo > hi) return Span::Open;  // faster than the bounds: decide minute by minute
    const zodiac::Stretch& st = stretch[b];
    double width = st.upper - st.lower;
    if (width < 0) width += kav::kTwoPi;
    double start = std::fmod(a.lon[b] + lo - st.lower, kav::kTwoPi);
    if (start < 0) start += kav::kTwoPi;
    if (start + (hi - lo) <= width - kSlack) return Span::Inside;
    if (start > width + kSlack && start + (hi - lo) < kav::kTwoPi - kSlack) return Span::Outside;
    return Span::Open;
  }

  // Where body b, moving uniformly from a to c, first crosses a limit of its
  // stretch (minutes), or -1.
  double crossing(int b, const Sample& a, const Sample& c) const {
    const double d = std::remainder(c.lon[b] - a.lon[b], kav::kTwoPi);
    if (d == 0) return -1;
    double best = -1;
    for (const double limit : {stretch[b].lower, stretch[b].upper}) {
      const double s = std::remainder(limit - a.lon[b], kav::kTwoPi);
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
    for (int b = 0; b < kav::kBodies && !any_outside; ++b) {
      if (!tested[b]) continue;
      const Span s = span(b, a, c);
      any_outside = s == Span::Outside;
      if (s == Span::Open) {
        all_inside = false;
        const double x = crossing(b, a, c);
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

}  // namespace

namespace {

// The scan of a day from its two ends (see fitting_window).
void scan_day(Scan& scan, double day_end_ut) {
  const zodiac::Prepared& p = *scan.p;
  for (int b = 0; b < kav::kBodies; ++b) {
    const int slot = kav::kSlotOfBody[b] - 1;
    scan.stretch[b] = zodiac::widened_stretch(p.lower_rad[slot], p.upper_rad[slot], scan.tolerance);
    if (scan.stretch[b].empty) return;
    scan.tested[b] = !scan.stretch[b].whole;
    scan.forward[b] = max_rate_deg_per_minute(b, true) * kav::kDegToRad;
    scan.backward[b] = max_rate_deg_per_minute(b, false) * kav::kDegToRad;
  }
  const int minutes = static_cast<int>(std::lround((day_end_ut - scan.day_start) * 1440.0));
  if (std::none_of(scan.tested, scan.tested + kav::kBodies, [](bool t) { return t; })) {
    scan.record(0, minutes, true);  // every stretch the whole circle: all day, no position needed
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

// The least widening (radians) that lets a body at `lon` into the stretch
// lower .. upper (forward from lower): how far outside, or minus how far
// inside from the nearer end.
double body_need(double lower, double upper, double lon) {
  auto forward = [](double from, double to) {
    double d = std::fmod(to - from, kav::kTwoPi);
    return d < 0 ? d + kav::kTwoPi : d;
  };
  const double len = forward(lower, upper), d = forward(lower, lon);
  return d <= len ? -std::min(d, len - d) : std::min(d - len, kav::kTwoPi - d);
}

// The minute of least needed tolerance in the window first .. last (minutes),
// the bodies moving uniformly between the samples nearest its ends.
int best_minute(const Scan& scan, int first, int last) {
  const Sample* a = nullptr;
  const Sample* c = nullptr;
  for (int i = 0; i < scan.samples; ++i) {
    const Sample& s = scan.sample[i];
    if (s.minute <= first && (a == nullptr || s.minute > a->minute)) a = &s;
    if (s.minute >= last && (c == nullptr || s.minute < c->minute)) c = &s;
  }
  if (a == nullptr || c == nullptr || a->minute == c->minute) return first;
  const zodiac::Prepared& p = *scan.p;
  auto need = [&](int m) {
    double worst = -HUGE_VAL;
    for (int b = 0; b < kav::kBodies; ++b) {
      if (!scan.tested[b]) continue;
      const int slot = kav::kSlotOfBody[b] - 1;
      const double d = std::remainder(c->lon[b] - a->lon[b], kav::kTwoPi);
      const double lon = a->lon[b] + d * (m - a->minute) / (c->minute - a->minute);
      worst = std::max(worst, body_need(p.lower_rad[slot], p.upper_rad[slot], lon));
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

Window fitting_window(const zodiac::Prepared& p, double tolerance_rad, const PositionRequest& request,
                      const DeltaT& delta_t, double day_start_ut, double day_end_ut, long* evaluations) {
  const Zodiac j2000{ZodiacKind::J2000};
  Scan scan(p, tolerance_rad, j2000, request, delta_t, day_start_ut, true);
  scan_day(scan, day_end_ut);
  if (evaluations != nullptr) *evaluations += scan.evaluations;
  Window w;
  if (scan.count == 0) return w;
  w.found = true;
  w.first_ut = day_start_ut + scan.first[0] / 1440.0;
  w.last_ut = day_start_ut + scan.last[0] / 1440.0;
  return w;
}

Windows fitting_windows(const zodiac::Prepared& p, double tolerance_rad, const Zodiac& zodiac,
                        const PositionRequest& request, const DeltaT& delta_t, double day_start_ut,
                        double day_end_ut, long* evaluations) {
  Scan scan(p, tolerance_rad, zodiac, request, delta_t, day_start_ut, false);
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
