// A request made into a run: the horoscope read and its variants prepared,
// the lunar series of the classic theory read, the ephemeris opened, the
// observer set; for the search, the positions of dates and the explanation
// of one.
#pragma once

#include <string>

#include "sky/ephemeris/ephemeris.h"
#include "sky/horoscope/horoscope.h"
#include "sky/run/request.h"
#include "sky/run/series.h"
#include "sky/search/model.h"
#include "sky/search/positions.h"

namespace sky {

// What a run opened: the ephemeris (when the sky is computed), the lunar
// series file of the classic theory ("" when none), and a note when the
// classic theory is left out on purpose.
struct Opened {
  EphemerisInfo ephemeris;
  std::string series;
  SeriesFrom series_from = SeriesFrom::None;  // where the series came from
  std::string classic_note;
};

struct Run {
  Context c;
  Opened opened;
};

// The horoscope the request names, read in its layout (the request's
// format, or told by its content); its warnings are in h.warnings, for the
// caller to show. Stops like read_horoscope.
void read_request_horoscope(const Request& r, Horoscope& h);

// The variants of the horoscope h into c (and the zodiac); the zodiac's
// default tolerance into r when it gives none.
void use_variants(Request& r, const Horoscope& h, Context& c);

// Everything a search needs before its first date, for the horoscope h
// already read: its variants (use_variants), prepare(), the years of r, the
// ephemeris's coverage checked for them, the sky filter's estimates. Stops
// like those.
void start_search(Request& r, const Horoscope& h, Run& run);

// Opens what the run needs (series, ephemeris) and fills run.c from r; the
// lunar series is read once per process, and a later run that names
// another file stops (one table serves every run and thread); c.zodiac is
// to be set before (the frame of the positions depends on it).
// classic_day_ok: false when the classic theory is to be left out (a date
// outside its years).
void prepare(const Request& r, Run& run, bool classic_day_ok = true);

// prepare() for the civil dates from first_jd0 to last_jd0 (0h UT; one date:
// the same twice) of the positions and the explanation: the classic theory
// is left out, with a note, when no date of them is in its years (an error
// when it is asked for alone and one is not); the ephemeris's coverage
// checked.
void prepare_dates(const Request& r, Run& run, double first_jd0, double last_jd0);

// The classic theory dates and computes the days of -4700 to 2199 only (its
// calendar's years); outside them its planetary theory drifts (the Sun 7 deg
// off at 16000). day_number: the JD of a date's noon.
bool classic_serves(double day_number);

// What the positions of a span need: the run prepared for the civil dates
// first_jd0 to last_jd0 (0h UT) in the zodiac of h (null: r.zodiac, or
// none), and the same context without the classic theory for the dates
// outside its years. Stops like prepare_dates, and on a zodiac not known.
struct PositionsRun {
  Run run;
  Context no_classic;
  bool zodiac = false;  // a zodiac is given: its columns are written
};
void start_positions(Request& r, const Horoscope* h, double first_jd0, double last_jd0, PositionsRun& out);
// The positions of the civil date of 0h UT jd0 (date_positions); returns
// whether the classic theory computed them.
bool positions_of(const PositionsRun& pr, double jd0, DatePositions& p);

}  // namespace sky
