// The zodiacs a horoscope can be written in, and their relation to the
// positions' own frame (the mean ecliptic and equinox of J2000).
//
//   scale      the classic programs' constellation scale (zodiac/csn.h):
//              twelve unequal constellations on the J2000 ecliptic, values
//              0 .. 12; fixed.
//   j2000      degrees on the mean ecliptic of J2000 from its mean equinox;
//              fixed.
//   tropical   twelve equal signs from the mean equinox of date (no
//              nutation); of date.
//   sidereal   twelve equal signs from a point fixed among the stars, by one
//              of the library's sidereal modes; of date.
//   user       a sidereal zodiac given by its offset from the tropical one at
//              a year and a rate per year (a linear rule); of date.
//
// A zodiac of date moves against the J2000 ecliptic as the years pass. Its
// longitudes and the J2000 ones differ by a shift taken from the library's
// precession (its mode SE_SIDM_J2000, without nutation):
//   lambda_J2000 = lambda_zodiac + shift(t),
//   shift(t) = offset(t) - offset_j2000(t),
// offset being tropical-of-date minus zodiac (the library's ayanamsa for a
// sidereal mode). For a point on the ecliptic of date this is exact to the
// tilt between the two ecliptics: within 0.004 deg over -3000 .. 2000 and
// 0.03 deg over the files' coverage (measured with the Sun). A body off the
// ecliptic is further off: see kFrameGapDeg.
//
// The library keeps its sidereal mode per thread, and the routines here that
// ask it for an offset set the mode they need: call zodiac_positions (which
// sets the zodiac's mode itself) rather than sky_positions for positions in
// a sidereal zodiac's frame. Times are TT (JD).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sky/ephemeris/ephemeris.h"

namespace sky {

enum class ZodiacKind { Scale, J2000, Tropical, Sidereal, User };

// A zodiac. Scale, J2000, Tropical: nothing more. Sidereal: the library's
// mode. User: offset(t) = user_offset_deg + user_rate_deg_per_year x
// (year(t) - user_at_year), year(t) = 2000 + (t - J2000) / 365.25 (Julian
// years from J2000.0; TT).
struct Zodiac {
  ZodiacKind kind = ZodiacKind::Scale;
  int sid_mode = 0;
  double user_offset_deg = 0;  // tropical minus this zodiac at user_at_year, degrees
  double user_at_year = 0;
  double user_rate_deg_per_year = 0;
};

// The named zodiacs.
struct ZodiacInfo {
  std::string_view name;  // as a horoscope names it: "babylonian-huber"
  ZodiacKind kind;
  int sid_mode;           // Sidereal only, else -1
};
// Every name a horoscope may give, "user" last (its parameters come apart).
std::span<const ZodiacInfo> named_zodiacs();

// The zodiac of a name (exact, lower case); false when none has it.
bool find_zodiac(std::string_view name, Zodiac& z);
// The name of a zodiac ("user" for a user's zodiac).
std::string_view zodiac_name(const Zodiac& z);
// "babylonian-huber, ..." : every name, for messages.
std::string zodiac_names_text();

// Moves against the J2000 ecliptic (tropical, sidereal, user)?
bool of_date(const Zodiac& z);
// Units of a horoscope's values: 360 (degrees), or 12 for the scale.
double units_per_turn(const Zodiac& z);

// ---- signs ----

// English names of the twelve signs and constellations, Aries (0) .. Pisces (11).
extern const std::array<std::string_view, 12> kSignName;

// The sign or constellation of a name: English in any case ("Capricorn",
// "capricornus", "SCORPIO", "Scorpius"), or three letters ("Cap", "Sag",
// "Sgr", "Cnc"...). 0 .. 11; -1 when unknown.
int sign_of_name(std::string_view name);

// The whole sign (constellation for the scale) k, in the zodiac's units:
// [30 k, 30 k + 30) degrees, or [k, k + 1) scale values.
void sign_range(const Zodiac& z, int k, double& lower, double& upper);

// ---- offsets and conversions (jd_tt: JD, TT; degrees) ----

// Tropical-of-date minus zodiac at jd_tt, degrees, (-180, 180]: the
// library's ayanamsa without nutation for a sidereal mode, the linear rule
// for a user's zodiac, 0 for the tropical, and for j2000 and the scale the
// J2000 equinox's (the precession since J2000, negative before it).
double zodiac_offset_deg(const Zodiac& z, double jd_tt);

// shift(t) above: J2000 longitude minus zodiac longitude of a point on the
// ecliptic of date, degrees, (-180, 180]; 0 for j2000 and the scale.
double shift_to_j2000_deg(const Zodiac& z, double jd_tt);

// Degrees of the zodiac's frame to J2000 degrees and back, [0, 360). For the
// scale and j2000 the frame is the J2000 ecliptic (no change).
double to_j2000_deg(const Zodiac& z, double frame_deg, double jd_tt);
double from_j2000_deg(const Zodiac& z, double j2000_deg, double jd_tt);

// A value in the zodiac's units as degrees of its frame, [0, 360), and back.
// Scale: a scale value 0 .. 12 to J2000 degrees by the scale's boundaries
// (the classic programs' routine) and back; others: degrees, normalised.
double frame_deg_of_value(const Zodiac& z, double value);
double value_of_frame_deg(const Zodiac& z, double frame_deg);

// ---- positions in the zodiac's frame ----

// The request of `j2000` (position_request) turned to the zodiac's frame:
// for the zodiacs of date the mean equinox and ecliptic of date without
// nutation (the tropical frame, from which a sidereal or user zodiac's
// offset is then taken); the scale and j2000 keep the J2000 frame. Place,
// apparent or geometric and speeds as in `j2000`.
PositionRequest zodiac_request(const Zodiac& z, const PositionRequest& j2000);

// What to take from the positions of zodiac_request to have them in the
// zodiac's frame at jd_tt, degrees: the library's ayanamsa of the sidereal
// mode (as the library's own sidereal positions take it, without nutation:
// the same longitudes to 1e-13 degrees, for one ayanamsa an instant instead
// of one a body), the linear offset of a user's zodiac, else 0.
double frame_offset_deg(const Zodiac& z, double jd_tt);

// Longitudes (degrees of the zodiac's frame, [0, 360)) of the seven bodies
// at jd_tt, with a request from zodiac_request. Raises like sky_positions.
void zodiac_positions(const Zodiac& z, const PositionRequest& request, double jd_tt,
                      SkyPositions& out);
// The same for one body (kav::Body), with the offset of frame_offset_deg at
// jd_tt given: the value zodiac_positions gives it.
double zodiac_longitude(const PositionRequest& request, double jd_tt, int body, double offset_deg);

// ---- bounds for a day filter ----

// Largest |d shift / dt| over first_tt .. last_tt, degrees per day, with
// room: the library's offsets differenced every 100 years (the shift is
// smooth: its rate changes by under 1e-3 of itself within 100 years), plus 2 %
// and 1e-9 deg/day. 0 for the fixed zodiacs. About 4e-5 for the tropical,
// under 1e-8 for the library's sidereal modes.
double shift_rate_bound_deg_per_day(const Zodiac& z, double first_tt, double last_tt);

// How far a body's longitude in a zodiac of date plus the shift can be from
// its J2000 longitude, degrees, by body (kav::Body): the two ecliptics are
// tilted (about 0.65 deg at -3000, 2 deg at -13000), which moves a body off
// the ecliptic in longitude. Measured over the files' whole coverage (-12900
// .. 16700) with the library: every day for apparent geocentric positions
// and for the Moon seen from latitudes 60 N and 60 S, every 3.1 days for
// geometric ones; a fifth added. Over -3000 .. 2000 the gaps are a third of
// these. Not needed for the fixed zodiacs (their frame is the J2000 one).
extern const std::array<double, 7> kFrameGapDeg;

}  // namespace sky
