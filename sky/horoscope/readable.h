// The readable horoscope: signs and degrees in the zodiac it was written in,
// bodies not given, alternative readings. A TOML file (toml++):
//
//   title = "A birth record, lines 3-9"     # optional
//   zodiac = "babylonian-huber"             # optional, default "scale"
//   [stretch]                               # every body, "?" included
//   sun = "Capricorn"                       # a whole sign (constellation for the scale)
//   moon = "Aquarius 10-20"                 # degrees inside the sign, 0 to 30
//   mercury = "Cap 15"                      # a point inside the sign
//   venus = "300-330"                       # the zodiac's own units (scale: 0 to 12)
//   saturn = "350-10"                       # forward through 0
//   mars = "?"                              # not given: no condition
//   jupiter = ["Taurus", "Gemini"]          # alternative readings
//   [best]                                  # optional: best points
//   sun = "Capricorn 20"                    # or a number in the zodiac's units
//
// A point may also be a TOML number (venus = 315.5). Sign names are English
// in any case or three letters (sky::sign_of_name). Where the source leaves
// open which figure is which body, an [[either]] table gives a set of bodies
// and as many readings, taken in every order:
//
//   [[either]]
//   bodies = ["mars", "saturn"]
//   readings = ["Leo", "Virgo"]
//
// Each assignment is a variant (mars=Leo;saturn=Virgo and mars=Virgo;
// saturn=Leo; equal readings give one). A body named in an [[either]] table
// is not written in [stretch]. A user's sidereal zodiac:
//
//   zodiac = "user"
//   [zodiac_user]
//   offset_deg = -6.55           # tropical minus this zodiac's longitude at at_year
//   at_year = -250               # astronomical year (Julian years from J2000.0)
//   rate_deg_per_year = 0.013825 # change of offset_deg per year
//
// Every combination of alternatives is a variant; at most kMaxVariants.
// Bad input is one io::fail_line stop: "FILE: line L: KEY: what was wrong,
// what was expected" (a TOML syntax error: "FILE: line L, column C: ...").
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/bodies.h"
#include "sky/ephemeris/zodiacs.h"
#include "zodiac/verdict.h"

namespace sky {

// The most variants one run searches.
inline constexpr int kMaxVariants = 256;

enum class StretchKind { NotGiven, Arc, Point };

// One reading of a body's stretch, in the zodiac's units (degrees [0, 360),
// or scale values [0, 12)): the arc runs forward from lower to upper (upper
// below lower: through 0); a point has upper == lower. text: as written,
// without blanks at the ends ("Aquarius 10-20", "?", "315.5").
struct Reading {
  StretchKind kind = StretchKind::NotGiven;
  double lower = 0, upper = 0;
  std::string text;
};

// A best point, in the zodiac's units.
struct BestPoint {
  bool given = false;
  double value = 0;
  std::string text;
};

// One combination: reading choice[b] of body b (kav::Body order), and its
// label for the variant column, "jupiter=Taurus;mars=Leo" (the bodies with
// more than one reading, body order), empty when there is one variant.
struct Variant {
  std::array<int, kav::kBodies> choice{};
  std::string label;
};

struct ReadableHoroscope {
  std::string title;
  Zodiac zodiac;
  std::array<std::vector<Reading>, kav::kBodies> readings;  // at least one each
  std::array<BestPoint, kav::kBodies> best;
  std::vector<Variant> variants;  // 1 .. kMaxVariants, the first reading of each body first
  // Lines that read well but look wrong ("FILE: line L: KEY: ..."), for the caller to show.
  std::vector<std::string> warnings;
};

// Reads and checks a readable horoscope file. Raises (io::fail_line) on a
// file that cannot be read and on any fault of its content.
void read_readable_horoscope(const std::string& path, ReadableHoroscope& h);
// The same from text; `name` stands for the file in messages.
void parse_readable_horoscope(std::string_view text, std::string_view name, ReadableHoroscope& h);

// ---- into the search's terms (zodiac::Prepared, J2000 ecliptic) ----

// A reading as the day tests take a stretch: radians on the J2000 ecliptic,
// [0, 2 pi), as prepare_body would give them. Not given: lower == upper == 0
// (the whole circle, which arc_contains always accepts). A point: upper is
// the next double above lower, so that it is never taken for the whole
// circle and widens to lower - tolerance .. lower + tolerance. For the scale
// the limits come from zodiac::longitude_of_cs, as for input.txt; the scale
// and j2000 are fixed (jd_tt unused), a zodiac of date is taken at jd_tt
// (JD, TT).
struct J2000Stretch {
  StretchKind kind = StretchKind::NotGiven;
  double lower_rad = 0, upper_rad = 0;
};
J2000Stretch j2000_stretch(const Zodiac& z, const Reading& r, double jd_tt);

// A variant ready for the day tests at jd_tt: p's stretches and best points
// (prepare_body's conventions; best points in J2000 degrees), then
// prepare_order. For the scale, the same Prepared as the input.txt layout
// gives for the same values.
void prepare_variant(const ReadableHoroscope& h, const Variant& v, double jd_tt, zodiac::Prepared& p);

// The same in the frame of the horoscope's zodiac (the J2000 ecliptic for the
// scale and j2000, the ecliptic of date from the zodiac's origin for the
// others), where the stretches do not move.
void prepare_variant_in_frame(const ReadableHoroscope& h, const Variant& v, zodiac::Prepared& p);

}  // namespace sky
