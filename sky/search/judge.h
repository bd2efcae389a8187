// The judgement of one date of a search: every theory computed, for each
// variant asked, with the positions of the date computed once and the
// variant's conditions tested against them.
#pragma once

#include "sky/ephemeris/frame_shift.h"
#include "sky/search/condition.h"
#include "sky/search/model.h"

namespace sky {

class DateJudge {
 public:
  explicit DateJudge(const Context& c) : c_(c), shift_(c.zodiac) {}

  // Starts the civil date whose 0h UT is jd0: nothing is computed yet.
  void begin(double jd0);

  // Judges variant v on the date: true, with r filled, when some theory
  // computed fits.
  bool judge(int v, DateRecord& r);

 private:
  // One theory's seven longitudes in the zodiac's frame: in degrees, and
  // in radians as the arcs are tested (the classic theory's own radians in
  // the J2000 frame, else the degrees turned).
  struct Seven {
    bool known = false;
    Instant at;
  };
  const Seven& sky_at_instant();  // at the local time of the date (not any time)
  const Seven& classic_seven();   // at the date's day number
  bool fits(int v, const Instant& at) const;
  void sky_any_time(int v, DateRecord& r, Seven& s);
  void fill(int v, const Instant& shown, const Instant* other, DateRecord& r);

  const Context& c_;
  FrameShift shift_;
  double jd0_ = 0;
  Seven sky_, classic_;
};

}  // namespace sky
