// The judgement of one date of kav_sky's search: every theory computed, for
// each variant asked, with the positions of the date computed once.
#pragma once

#include "sky/kav_sky_frame.h"
#include "sky/kav_sky_search.h"

namespace kavsky {

class DateJudge {
 public:
  explicit DateJudge(const Context& c) : c_(c), shift_(c.zodiac) {}

  // Starts the civil date whose 0h UT is jd0: nothing is computed yet.
  void begin(double jd0);

  // Judges variant v on the date: true, with r filled, when some theory
  // computed fits.
  bool judge(int v, DateRecord& r);

 private:
  // One theory's seven longitudes in the zodiac's frame, body order: in
  // degrees, and in radians as the stretches are tested (the classic
  // theory's own radians in the J2000 frame, else the degrees turned).
  struct Seven {
    bool known = false;
    std::array<double, kav::kBodies> deg{}, rad{};
  };
  const Seven& sky_at_instant();  // at the local time of the date (not --any-time)
  const Seven& classic_seven();   // at the date's day number
  bool fits(int v, const Seven& s) const;
  void sky_any_time(int v, DateRecord& r, Seven& s);
  void fill(int v, const Seven& shown, const Seven* other, DateRecord& r);

  const Context& c_;
  FrameShift shift_;
  double jd0_ = 0;
  Seven sky_, classic_;
};

}  // namespace kavsky
