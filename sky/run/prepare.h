// What every mode of kav_sky opens before it works: the horoscope read and
// its variants prepared, the lunar series of the classic theory, the
// ephemeris, the observer; shared by the search, --positions and --explain.
#pragma once

#include "sky/kav_sky_header.h"
#include "sky/kav_sky_horoscope.h"
#include "sky/kav_sky_options.h"
#include "sky/kav_sky_search.h"

namespace kavsky {

struct Prepared {
  Context c;
  Opened opened;
  Header header;
};

// Reads the horoscope of s (its layout by --format or by its content),
// shows its warnings on standard error, sets the zodiac's default tolerance
// when --tolerance is not given, and prepares its variants into c (and the
// zodiac). Stops like read_horoscope.
void read_variants(Settings& s, Horoscope& h, Context& c);
// Its first half: the horoscope of s read, its warnings shown.
void read_horoscope_of(const Settings& s, Horoscope& h);
// The same for a horoscope already read (its warnings are the caller's).
void use_variants(Settings& s, const Horoscope& h, Context& c);

// Everything a search needs before its first date, for the horoscope h
// already read: its variants (use_variants), prepare(), the years of s, the
// ephemeris's coverage checked for them, the sky filter's estimates, the
// header (its JSON form when json_header). Stops like those.
void start_search(Settings& s, const Horoscope& h, Prepared& run, bool json_header);

// Opens what the run needs (series, ephemeris) and fills run.c from s;
// the lunar series is read once per process, and a later run that names
// another file stops (one table serves every run and thread);
// c.zodiac is to be set before (the frame of the positions depends on it).
// classic_day_ok: false when the classic theory is to be left out (a date
// outside its years).
void prepare(const Settings& s, Prepared& run, bool classic_day_ok = true);

// prepare() for the civil dates from first_jd0 to last_jd0 (0h UT; one date:
// the same twice) of --positions and --explain: the classic theory is left
// out, with a note in the header, when no date of them is in its years (an
// error with --theory classic when one is not); the header made (h: the
// horoscope, or null); the ephemeris's coverage checked.
void prepare_dates(const Settings& s, Prepared& run, double first_jd0, double last_jd0, const Horoscope* h);

// The classic theory dates and computes the days of -4700 to 2199 only (its
// calendar's years); outside them its planetary theory drifts (the Sun 7 deg
// off at 16000). day_number: the JD of a date's noon.
bool classic_serves(double day_number);

}  // namespace kavsky
