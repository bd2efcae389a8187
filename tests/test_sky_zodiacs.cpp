// The zodiacs of a horoscope (sky/ephemeris/zodiacs.h): names, the library's
// sidereal offsets (asked of the library here, mode by mode), Huber's
// published relation, the conversion to the J2000 ecliptic against the
// library's own positions in both frames, and the bounds for a day filter.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <random>
#include <string>

#include "calendar/date.h"
#include "common/constants.h"
#include "sky/ephemeris/zodiacs.h"
#include "sky_support.h"
#include "support.h"

namespace {
namespace test_sky_zodiacs {

using sky::Zodiac;
using sky::ZodiacKind;

using SkyZodiacs = testsupport::SkyFilesTest;
using testsupport::expect_near;
using testsupport::half_turn;

// Noon TT of 1 January of a year (Julian calendar).
double new_year(int year) { return calendar::calendar_to_jd(year, 1, 1) + 0.5; }

Zodiac named(const char* name) {
  Zodiac z;
  EXPECT_TRUE(sky::find_zodiac(name, z)) << name;
  return z;
}

// The library's mean offset (ayanamsa) of a mode.
double library_offset(int mode, double tt) {
  swe_set_sid_mode(mode, 0, 0);
  double aya = 0;
  char serr[AS_MAXCH];
  EXPECT_GE(swe_get_ayanamsa_ex(tt, SEFLG_SWIEPH | SEFLG_NONUT, &aya, serr), 0) << serr;
  return aya;
}

// The library's longitude of a body with the given frame flags.
double library_lon(double tt, int body, std::int32_t frame) {
  double xx[6];
  char serr[AS_MAXCH];
  EXPECT_GE(swe_calc(tt, body, SEFLG_SWIEPH | frame, xx, serr), 0) << serr;
  return xx[0];
}

// Every sidereal zodiac named, with the library's mode it must be.
struct NamedMode {
  const char* name;
  int mode;
};
constexpr NamedMode kSiderealModes[] = {
    {"babylonian-huber", SE_SIDM_BABYL_HUBER},     {"babylonian-britton", SE_SIDM_BABYL_BRITTON},
    {"babylonian-kugler1", SE_SIDM_BABYL_KUGLER1}, {"babylonian-kugler2", SE_SIDM_BABYL_KUGLER2},
    {"babylonian-kugler3", SE_SIDM_BABYL_KUGLER3}, {"babylonian-eta-piscium", SE_SIDM_BABYL_ETPSC},
    {"babylonian-aldebaran", SE_SIDM_ALDEBARAN_15TAU}, {"lahiri", SE_SIDM_LAHIRI},
    {"fagan-bradley", SE_SIDM_FAGAN_BRADLEY},
};

const char* const kOfDate[] = {"tropical", "babylonian-huber", "babylonian-britton", "babylonian-kugler1",
                               "babylonian-kugler2", "babylonian-kugler3", "babylonian-eta-piscium",
                               "babylonian-aldebaran", "lahiri", "fagan-bradley"};

Zodiac user_zodiac() {
  Zodiac z;
  z.kind = ZodiacKind::User;
  z.user_offset_deg = -6.55;
  z.user_at_year = -250;
  z.user_rate_deg_per_year = 0.013825;
  return z;
}

TEST(Zodiacs, NamesKindsAndUnits) {
  for (const sky::ZodiacInfo& info : sky::named_zodiacs()) {
    Zodiac z;
    ASSERT_TRUE(sky::find_zodiac(info.name, z)) << info.name;
    EXPECT_EQ(sky::zodiac_name(z), info.name);
  }
  Zodiac z;
  EXPECT_FALSE(sky::find_zodiac("babylonian", z));
  EXPECT_FALSE(sky::find_zodiac("Tropical", z));  // names are exact, lower case
  EXPECT_FALSE(sky::of_date(named("scale")));
  EXPECT_FALSE(sky::of_date(named("j2000")));
  EXPECT_TRUE(sky::of_date(named("tropical")));
  EXPECT_TRUE(sky::of_date(named("lahiri")));
  EXPECT_TRUE(sky::of_date(named("user")));
  EXPECT_EQ(sky::units_per_turn(named("scale")), 12.0);
  EXPECT_EQ(sky::units_per_turn(named("babylonian-huber")), 360.0);
  EXPECT_NE(sky::zodiac_names_text().find("babylonian-eta-piscium"), std::string::npos);
}

TEST(Zodiacs, SignNames) {
  struct Case {
    const char* name;
    int sign;
  };
  const Case cases[] = {
      {"Aries", 0},     {"ARIES", 0},       {"ari", 0},      {"Taurus", 1},      {"Gem", 2},
      {"cancer", 3},    {"Can", 3},         {"Cnc", 3},      {"Leo", 4},         {"virgo", 5},
      {"Lib", 6},       {"Scorpio", 7},     {"Scorpius", 7}, {"Sco", 7},         {"Sagittarius", 8},
      {"Sag", 8},       {"Sgr", 8},         {"Capricorn", 9}, {"capricornus", 9}, {"Cap", 9},
      {"Aquarius", 10}, {"Aqu", 10},        {"Aqr", 10},     {"Pisces", 11},     {"Pis", 11},
      {"Psc", 11},      {"", -1},           {"Ar", -1},      {"Aquarus", -1},    {"Capr", -1},
      {"Leo ", -1},     {"Ophiuchus", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(sky::sign_of_name(c.name), c.sign) << "'" << c.name << "'";

  double lo, hi;
  sky::sign_range(named("tropical"), 10, lo, hi);
  EXPECT_EQ(lo, 300.0);
  EXPECT_EQ(hi, 330.0);
  sky::sign_range(named("scale"), 11, lo, hi);
  EXPECT_EQ(lo, 11.0);
  EXPECT_EQ(hi, 12.0);
}

// Each named sidereal zodiac's offset is the library's mean ayanamsa of its
// mode; the tropical's is 0, the J2000 frame's the library's J2000 mode's.
TEST_F(SkyZodiacs, OffsetsAreTheLibrarys) {
  for (int year : {-3000, -500, 0, 1000, 1999}) {
    const double tt = new_year(year);
    for (const NamedMode& m : kSiderealModes) {
      expect_near(sky::zodiac_offset_deg(named(m.name), tt), half_turn(library_offset(m.mode, tt)), 1e-9,
                  "zodiac_offset_deg", std::string(m.name) + " " + std::to_string(year));
    }
    EXPECT_EQ(sky::zodiac_offset_deg(named("tropical"), tt), 0.0);
    const double j2000 = half_turn(library_offset(SE_SIDM_J2000, tt));
    expect_near(sky::zodiac_offset_deg(named("j2000"), tt), j2000, 1e-9, "zodiac_offset_deg",
                "j2000 " + std::to_string(year));
    expect_near(sky::zodiac_offset_deg(named("scale"), tt), j2000, 1e-9, "zodiac_offset_deg",
                "scale " + std::to_string(year));
  }
}

// Huber (1958): Babylonian longitude = tropical + 3.08 + 0.013825 x years BC,
// for the era of the texts (years BC = 1 - astronomical year).
TEST_F(SkyZodiacs, HuberAgreesWithHisRelation) {
  const Zodiac z = named("babylonian-huber");
  for (int year = -600; year <= -100; year += 50) {
    const double published = -(3.08 + 0.013825 * (1 - year));  // tropical minus Babylonian
    expect_near(sky::zodiac_offset_deg(z, new_year(year)), published, 0.01, "zodiac_offset_deg",
                "babylonian-huber " + std::to_string(year));
  }
}

TEST_F(SkyZodiacs, UserZodiacIsLinear) {
  const Zodiac z = user_zodiac();
  // Year -250.0 is 2250 Julian years before J2000.0.
  const double at = kav::kJ2000 - 2250 * 365.25;
  expect_near(sky::zodiac_offset_deg(z, at), -6.55, 1e-9, "zodiac_offset_deg", "user zodiac in -250");
  expect_near(sky::zodiac_offset_deg(z, at + 100 * 365.25), -6.55 + 1.3825, 1e-9, "zodiac_offset_deg",
              "user zodiac in -150");
  // The shift to J2000 is the offset less the precession since J2000.
  const double tt = new_year(-1000);
  expect_near(sky::shift_to_j2000_deg(z, tt),
              half_turn(sky::zodiac_offset_deg(z, tt) - library_offset(SE_SIDM_J2000, tt)), 1e-9,
              "shift_to_j2000_deg", "user zodiac in -1000");
}

TEST_F(SkyZodiacs, ConversionsRoundTrip) {
  std::vector<Zodiac> zodiacs;
  for (const sky::ZodiacInfo& info : sky::named_zodiacs()) zodiacs.push_back(named(std::string(info.name).c_str()));
  zodiacs.push_back(user_zodiac());
  for (const Zodiac& z : zodiacs) {
    for (int year : {-3000, -250, 1999}) {
      const double tt = new_year(year);
      for (double deg : {0.0, 0.25, 123.4, 359.75}) {
        const double j = sky::to_j2000_deg(z, deg, tt);
        EXPECT_GE(j, 0.0);
        EXPECT_LT(j, 360.0);
        EXPECT_NEAR(half_turn(sky::from_j2000_deg(z, j, tt) - deg), 0.0, 1e-9)
            << sky::zodiac_name(z) << " " << year << " " << deg;
      }
    }
  }
  // The scale: values to J2000 degrees by the boundaries and back.
  const Zodiac scale = named("scale");
  for (double v : {0.0, 3.5, 10.25, 11.9}) {
    const double deg = sky::frame_deg_of_value(scale, v);
    EXPECT_NEAR(sky::value_of_frame_deg(scale, deg), v, 1e-6) << v;
  }
  expect_near(sky::frame_deg_of_value(scale, 3.5), (117.0 + 136.0) / 2 + 1.5555556, 1e-5, "frame_deg_of_value",
              "scale 3.5: the middle of CANCER");
  EXPECT_EQ(sky::frame_deg_of_value(named("tropical"), 370.0), 10.0);
}

// The library's positions in the zodiac's frame, converted, are its J2000
// positions: the Sun (on the ecliptic) within the tilt of the two ecliptics,
// 0.005 deg over -3000 .. 2000 and 0.03 over the files; every body within
// kFrameGapDeg. The positions in a sidereal frame are the library's own.
TEST_F(SkyZodiacs, PositionsInTheZodiacsFrame) {
  sky::Observer o;
  const sky::PositionRequest j2000 = sky::position_request(info_, o);
  std::vector<Zodiac> zodiacs;
  for (const char* name : kOfDate) zodiacs.push_back(named(name));
  zodiacs.push_back(user_zodiac());
  std::mt19937 gen(20);
  std::uniform_real_distribution<double> era(new_year(-3000), new_year(1999));
  std::uniform_real_distribution<double> files(info_.first_tt, info_.last_tt);
  for (int i = 0; i < 120; ++i) {
    const bool near = i < 80;
    const double tt = near ? era(gen) : files(gen);
    sky::SkyPositions ref;
    sky::sky_positions(j2000, tt, ref);
    for (const Zodiac& z : zodiacs) {
      const sky::PositionRequest request = sky::zodiac_request(z, j2000);
      sky::SkyPositions own;
      sky::zodiac_positions(z, request, tt, own);
      for (int b = 0; b < kav::kBodies; ++b) {
        const double gap = std::fabs(half_turn(sky::to_j2000_deg(z, own.lon_deg[b], tt) - ref.lon_deg[b]));
        if (b == kav::Sun) {
          EXPECT_LT(gap, near ? 0.005 : 0.03) << sky::zodiac_name(z) << " JD " << tt;
        }
        EXPECT_LT(gap, sky::kFrameGapDeg[b]) << sky::zodiac_name(z) << " " << kav::kBodyName[b] << " JD " << tt;
      }
    }
    // The sidereal frame is the library's: its Sun with SEFLG_SIDEREAL.
    for (const NamedMode& m : kSiderealModes) {
      const Zodiac z = named(m.name);
      sky::SkyPositions own;
      sky::zodiac_positions(z, sky::zodiac_request(z, j2000), tt, own);
      swe_set_sid_mode(m.mode, 0, 0);
      const double lib = library_lon(tt, SE_SUN, SEFLG_NONUT | SEFLG_SIDEREAL);
      expect_near(half_turn(own.lon_deg[kav::Sun] - lib), 0.0, 1e-9, "zodiac_positions",
                  std::string(m.name) + ": the Sun less the library's, JD " + std::to_string(tt));
    }
    sky::SkyPositions trop;
    sky::zodiac_positions(named("tropical"), sky::zodiac_request(named("tropical"), j2000), tt, trop);
    expect_near(half_turn(trop.lon_deg[kav::Moon] - library_lon(tt, SE_MOON, SEFLG_NONUT)), 0.0, 1e-9,
                "zodiac_positions", "tropical: the Moon less the library's, JD " + std::to_string(tt));
  }
}

// The fixed frames keep the J2000 positions as they are.
TEST_F(SkyZodiacs, FixedFramesKeepJ2000) {
  sky::Observer o;
  const sky::PositionRequest j2000 = sky::position_request(info_, o);
  for (const char* name : {"scale", "j2000"}) {
    const Zodiac z = named(name);
    EXPECT_EQ(sky::zodiac_request(z, j2000).flags, j2000.flags);
    EXPECT_EQ(sky::shift_to_j2000_deg(z, new_year(-2000)), 0.0);
    EXPECT_EQ(sky::shift_rate_bound_deg_per_day(z, info_.first_tt, info_.last_tt), 0.0);
  }
}

// The bound on the shift's rate holds from day to day at random dates, and
// is of the size the precession gives the tropical zodiac (about 50" a year).
TEST_F(SkyZodiacs, ShiftRateBound) {
  std::vector<Zodiac> zodiacs;
  for (const char* name : kOfDate) zodiacs.push_back(named(name));
  zodiacs.push_back(user_zodiac());
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> files(info_.first_tt + 100, info_.last_tt - 100);
  for (const Zodiac& z : zodiacs) {
    const double bound = sky::shift_rate_bound_deg_per_day(z, info_.first_tt, info_.last_tt);
    for (int i = 0; i < 200; ++i) {
      const double tt = files(gen);
      const double moved = std::fabs(half_turn(sky::shift_to_j2000_deg(z, tt + 30) - sky::shift_to_j2000_deg(z, tt)));
      EXPECT_LE(moved, bound * 30) << sky::zodiac_name(z) << " JD " << tt;
    }
  }
  const double tropical = sky::shift_rate_bound_deg_per_day(named("tropical"), info_.first_tt, info_.last_tt);
  EXPECT_GT(tropical, 45.0 / 3600 / 365.25);
  EXPECT_LT(tropical, 56.0 / 3600 / 365.25);
  EXPECT_LT(sky::shift_rate_bound_deg_per_day(named("babylonian-huber"), info_.first_tt, info_.last_tt),
            1e-7);
}

}  // namespace test_sky_zodiacs
}  // namespace
