// What the real-sky benchmark programs share: a horoscope read and prepared
// as kav_sky does it, and the ephemeris opened as kav_sky opens it by default.
#pragma once

#include "sky/horoscope/horoscope.h"
#include "sky/ephemeris/ephemeris.h"
#include "zodiac/verdict.h"

namespace skybench {

// FILE in kavex's input.txt layout; stops as kav_sky's reader stops.
inline zodiac::Prepared prepared_horoscope(const char* file) {
  sky::Horoscope h;
  sky::read_horoscope(file, h);
  zodiac::Prepared p;
  sky::prepare_horoscope(h, p);
  return p;
}

// The Debian files (stops when they are missing).
inline sky::EphemerisInfo default_ephemeris() {
  sky::EphemerisInfo info;
  sky::open_ephemeris(sky::EphemerisChoice{}, info);
  return info;
}

}  // namespace skybench
