// The readable horoscope (sky/horoscope/readable.h): every value form with its
// stretch, every bad input with its one line (file, line, key, what), the
// variants of alternative readings, the layout detection, and the stretches
// the search gets (against the input.txt layout for the scale, against the
// library's precession for a zodiac of date).
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "calendar/date.h"
#include "common/constants.h"
#include "io/stop.h"
#include "sky/horoscope/horoscope.h"
#include "sky/horoscope/readable.h"
#include "sky_support.h"
#include "support.h"
#include "zodiac/check.h"

namespace {
namespace test_readable_horoscope {

using sky::ReadableHoroscope;
using sky::StretchKind;
using testsupport::expect_near;

// The message of the stop that reading `text` raises ("" when it reads).
std::string failure(const std::string& text) {
  ReadableHoroscope h;
  try {
    sky::parse_readable_horoscope(text, "h.toml", h);
  } catch (const io::Stop& s) {
    EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
    EXPECT_EQ(s.text.find('\n'), std::string::npos) << s.text;
    return s.text;
  }
  return "";
}

ReadableHoroscope parse(const std::string& text) {
  ReadableHoroscope h;
  sky::parse_readable_horoscope(text, "h.toml", h);
  return h;
}

// A horoscope in `zodiac` whose seven bodies are "?" but for the lines given
// (each "body = value" in [stretch]); `tail` follows.
std::string horoscope(const std::string& zodiac, const std::vector<std::string>& lines,
                      const std::string& tail = "") {
  std::string t = "zodiac = \"" + zodiac + "\"\n[stretch]\n";
  for (const char* body : kav::kBodyName) {
    std::string line = std::string(body) + " = \"?\"";
    for (const std::string& l : lines)
      if (l.rfind(std::string(body) + " ", 0) == 0) line = l;
    t += line + "\n";
  }
  return t + tail;
}

// A tropical horoscope of "?" bodies with one [[either]] table of these
// bodies and readings (TOML list items).
std::string either(const std::string& bodies, const std::string& readings) {
  return horoscope("tropical", {}, "[[either]]\nbodies = [" + bodies + "]\nreadings = [" + readings + "]\n");
}

TEST(ReadableHoroscope, ValueForms) {
  struct Case {
    const char* zodiac;
    const char* value;  // as written after "moon = "
    StretchKind kind;
    double lower, upper;
  };
  const Case cases[] = {
      {"tropical", "\"Capricorn\"", StretchKind::Arc, 270, 300},
      {"tropical", "\"cap\"", StretchKind::Arc, 270, 300},
      {"tropical", "\"Aquarius 10-20\"", StretchKind::Arc, 310, 320},
      {"tropical", "\"Aquarius 15\"", StretchKind::Point, 315, 315},
      {"tropical", "\"  aqr 10.5 - 20 \"", StretchKind::Arc, 310.5, 320},
      {"tropical", "\"Pisces 20-30\"", StretchKind::Arc, 350, 0},
      {"tropical", "\"Aries 0-30\"", StretchKind::Arc, 0, 30},
      {"tropical", "\"300-330\"", StretchKind::Arc, 300, 330},
      {"tropical", "\"350-10\"", StretchKind::Arc, 350, 10},
      {"tropical", "\"350 \u2013 10\"", StretchKind::Arc, 350, 10},
      {"tropical", "\"360\"", StretchKind::Point, 0, 0},
      {"tropical", "315.5", StretchKind::Point, 315.5, 315.5},
      {"tropical", "12", StretchKind::Point, 12, 12},
      {"tropical", "\"?\"", StretchKind::NotGiven, 0, 0},
      {"babylonian-huber", "\"Leo 29\"", StretchKind::Point, 149, 149},
      {"scale", "\"Aquarius\"", StretchKind::Arc, 10, 11},
      {"scale", "\"Psc\"", StretchKind::Arc, 11, 0},
      {"scale", "\"11-0\"", StretchKind::Arc, 11, 0},
      {"scale", "\"10.4-12\"", StretchKind::Arc, 10.4, 0},
      {"scale", "10.5", StretchKind::Point, 10.5, 10.5},
  };
  for (const Case& c : cases) {
    const ReadableHoroscope h = parse(horoscope(c.zodiac, {std::string("moon = ") + c.value}));
    ASSERT_EQ(h.readings[kav::Moon].size(), 1u) << c.value;
    const sky::Reading& r = h.readings[kav::Moon][0];
    EXPECT_EQ(r.kind, c.kind) << c.value;
    expect_near(r.lower, c.lower, 1e-12, "parse_readable_horoscope", std::string(c.zodiac) + " " + c.value + ": lower");
    expect_near(r.upper, c.upper, 1e-12, "parse_readable_horoscope", std::string(c.zodiac) + " " + c.value + ": upper");
    EXPECT_EQ(sky::zodiac_name(h.zodiac), c.zodiac);
  }
  // The text as written, without the blanks at its ends.
  EXPECT_EQ(parse(horoscope("tropical", {"moon = \"  aqr 10.5 - 20 \""})).readings[kav::Moon][0].text,
            "aqr 10.5 - 20");
}

TEST(ReadableHoroscope, TitleZodiacAndBestPoints) {
  const ReadableHoroscope h = parse(
      "title = \"A birth record, lines 3-9\"\n" +
      horoscope("lahiri", {"sun = \"Capricorn\""}, "[best]\nsun = \"Capricorn 20\"\nmoon = 100.25\nmars = \"?\"\n"));
  EXPECT_EQ(h.title, "A birth record, lines 3-9");
  EXPECT_EQ(sky::zodiac_name(h.zodiac), "lahiri");
  EXPECT_TRUE(h.best[kav::Sun].given);
  EXPECT_EQ(h.best[kav::Sun].value, 290.0);
  EXPECT_EQ(h.best[kav::Sun].text, "Capricorn 20");
  EXPECT_TRUE(h.best[kav::Moon].given);
  EXPECT_EQ(h.best[kav::Moon].value, 100.25);
  EXPECT_FALSE(h.best[kav::Mars].given);
  EXPECT_FALSE(h.best[kav::Venus].given);
  ASSERT_EQ(h.variants.size(), 1u);
  EXPECT_EQ(h.variants[0].label, "");
  // Letters outside ASCII in strings and comments are text as any other.
  const ReadableHoroscope greek =
      parse("title = 'Ptol\xC3\xA9m\xC3\xA9" "e, \xCF\x81'  # \xC3\xA9\n" + horoscope("lahiri", {}));
  EXPECT_EQ(greek.title, "Ptol\xC3\xA9m\xC3\xA9" "e, \xCF\x81");

  // The default zodiac is the scale; a user's zodiac takes its parameters.
  EXPECT_EQ(sky::zodiac_name(parse(horoscope("scale", {}).substr(17)).zodiac), "scale");
  const ReadableHoroscope u = parse(horoscope("user", {}, "[zodiac_user]\noffset_deg = -6.55\nat_year = -250\n"
                                                          "rate_deg_per_year = 0.013825\n"));
  EXPECT_EQ(u.zodiac.kind, sky::ZodiacKind::User);
  EXPECT_EQ(u.zodiac.user_offset_deg, -6.55);
  EXPECT_EQ(u.zodiac.user_at_year, -250.0);
  EXPECT_EQ(u.zodiac.user_rate_deg_per_year, 0.013825);
}

// Every bad input: its line begins "h.toml: line L: KEY: " and what follows
// begins with the words given.
TEST(ReadableHoroscope, BadInputIsOneLine) {
  struct Case {
    std::string text;
    std::string start;  // the message's first words, file and line included
  };
  const std::string user_tail = "[zodiac_user]\noffset_deg = -6.55\nat_year = -250\nrate_deg_per_year = 0.01\n";
  const std::string three = "[\"Leo\", \"Virgo\", \"Libra\"]";
  const Case cases[] = {
      {horoscope("tropical", {"moon = \"Aquarus 10-20\""}), "h.toml: line 4: stretch.moon: unknown sign 'Aquarus'"},
      {horoscope("babylonian", {}), "h.toml: line 1: zodiac: unknown zodiac 'babylonian': expected one of scale"},
      {horoscope("tropical", {}) + "[best]\nsunn = \"Leo 3\"\n", "h.toml: line 11: best.sunn: unknown body"},
      {"[stretch]\nSun = \"Leo\"\n", "h.toml: line 2: stretch.Sun: unknown body"},
      {horoscope("tropical", {"moon = \"Aquarius 10-35\""}), "h.toml: line 4: stretch.moon: 35 is outside 0-30"},
      {horoscope("tropical", {"venus = \"300-370\""}), "h.toml: line 8: stretch.venus: 370 is outside 0-360"},
      {horoscope("tropical", {"venus = 400"}), "h.toml: line 8: stretch.venus: 400 is outside 0-360"},
      {horoscope("scale", {"venus = \"10-13\""}), "h.toml: line 8: stretch.venus: 13 is outside 0-12"},
      {horoscope("tropical", {"venus = nan"}), "h.toml: line 8: stretch.venus: nan is outside 0-360"},
      {"zodiac = \"tropical\"\n[stretch]\nsun = \"?\"\nmoon = \"?\"\n",
       "h.toml: line 2: stretch: saturn is missing: every body must be given"},
      {"title = \"x\"\n", "h.toml: line 1: stretch: no [stretch] table"},
      {horoscope("tropical", {}) + "sun = \"Leo\"\n", "h.toml: line 10: sun: 'sun' is given twice"},
      {horoscope("tropical", {}) + "[stretch]\n", "h.toml: line 10: [stretch]: 'stretch' is given twice"},
      {horoscope("tropical", {"moon = \"Aquarius 10,5-20\""}), "h.toml: line 4: stretch.moon: decimal comma"},
      {horoscope("tropical", {"venus = 300,5"}), "h.toml: line 8: venus: decimal comma in a number"},
      {horoscope("tropical", {"moon = \"Leo"}), "h.toml: line 4, column 12: TOML syntax error: "},
      {horoscope("tropical", {"moon = Leo"}), "h.toml: line 4, column 8: TOML syntax error: "},
      {"titel = \"x\"\n" + horoscope("tropical", {}), "h.toml: line 1: titel: unknown key: expected title"},
      {"title = 3\n" + horoscope("tropical", {}), "h.toml: line 1: title: an integer: expected a string"},
      {horoscope("tropical", {"moon = \"10-10\""}), "h.toml: line 4: stretch.moon: \"10-10\": the ends of a range"},
      {horoscope("tropical", {"moon = \"0-360\""}), "h.toml: line 4: stretch.moon: \"0-360\": the ends of a range"},
      {horoscope("tropical", {"moon = \"Leo 20-10\""}), "h.toml: line 4: stretch.moon: \"Leo 20-10\": degrees inside"},
      {horoscope("scale", {"moon = \"Leo 10-20\""}), "h.toml: line 4: stretch.moon: \"Leo 10-20\": the scale has no"},
      {horoscope("tropical", {"moon = \"Leo, Virgo\""}), "h.toml: line 4: stretch.moon: a comma in"},
      {horoscope("tropical", {"moon = \"Leo 1e5\""}), "h.toml: line 4: stretch.moon: '1e5' in \"Leo 1e5\" is not a"},
      {horoscope("tropical", {"moon = \"-10\""}), "h.toml: line 4: stretch.moon: \"-10\": nothing before the dash"},
      {horoscope("tropical", {"moon = \"Gemini -6\""}), "h.toml: line 4: stretch.moon: \"Gemini -6\": nothing before"},
      {horoscope("tropical", {"moon = \"Taurus 12-\""}), "h.toml: line 4: stretch.moon: \"Taurus 12-\": nothing after "
                                                         "the dash"},
      {horoscope("tropical", {"moon = \"300\u2013\""}), "h.toml: line 4: stretch.moon: \"300\u2013\": nothing after"},
      {horoscope("tropical", {"moon = \"\""}), "h.toml: line 4: stretch.moon: an empty value"},
      {horoscope("tropical", {"moon = true"}), "h.toml: line 4: stretch.moon: true or false where a reading"},
      {horoscope("tropical", {"moon = []"}), "h.toml: line 4: stretch.moon: an empty list"},
      {horoscope("tropical", {"moon = [\"Leo\", 5]", "mars = [\"Leo\", [1]]"}), "h.toml: line 7: stretch.mars: a list where"},
      {horoscope("tropical", {}, "[best]\nsun = \"Leo\"\n"), "h.toml: line 11: best.sun: \"Leo\" is a stretch"},
      {horoscope("tropical", {}, "[best]\nsun = \"310-320\"\n"), "h.toml: line 11: best.sun: \"310-320\" is a stretch"},
      {either(R"("mars", "saturn")", R"("Leo", "Virgo")"), "h.toml: line 11: either.bodies: mars is given twice: in stretch.mars (line 7)"},
      {either(R"("mars", "mars")", R"("Leo", "Virgo")"), "h.toml: line 11: either.bodies: mars is given twice"},
      {either(R"("pluto", "sun")", R"("Leo", "Virgo")"), "h.toml: line 11: either.bodies: unknown body"},
      {either(R"("mars")", R"("Leo")"), "h.toml: line 11: either.bodies: expected a list of two bodies or more"},
      {either(R"("mars", "sun")", R"("Leo")"), "h.toml: line 12: either.readings: expected a list of 2 readings"},
      {horoscope("tropical", {}, "[[either]]\nbody = [\"mars\", \"sun\"]\n"),
       "h.toml: line 11: either.body: unknown key: expected bodies and readings"},
      {horoscope("tropical", {}, "[either]\nbodies = [\"mars\", \"sun\"]\n"), "h.toml: line 10: either: expected [[either]]"},
      {horoscope("tropical", {"sun = " + three, "moon = " + three, "saturn = " + three, "jupiter = " + three,
                              "mars = " + three, "venus = " + three}),
       "h.toml: line 8: stretch.venus: the readings give 729 variants or more; at most 256"},
      {horoscope("tropical", {}, user_tail), "h.toml: line 10: zodiac_user: a [zodiac_user] table needs zodiac"},
      {horoscope("user", {}), "h.toml: line 1: zodiac: zodiac = \"user\" needs a [zodiac_user] table"},
      {horoscope("user", {}, "[zodiac_user]\noffset_deg = -6.55\nat_year = -250\n"),
       "h.toml: line 10: zodiac_user.rate_deg_per_year: missing"},
      {horoscope("user", {}, "[zodiac_user]\noffset_deg = \"-6.55\"\nat_year = -250\nrate_deg_per_year = 0.01\n"),
       "h.toml: line 11: zodiac_user.offset_deg: expected a number"},
      {horoscope("user", {}, user_tail + "year = 1\n"), "h.toml: line 14: zodiac_user.year: unknown key"},
      {horoscope("tropical", {}, "[best]\nsun = \"Leo 31\"\n"), "h.toml: line 11: best.sun: 31 is outside 0-30"},
      {"stretch = 3\n", "h.toml: line 1: stretch: expected a table [stretch]"},
      // Letters outside ASCII stand in strings and comments only (the TOML
      // reader of Debian met some of them with undefined behaviour).
      {"\xCF\x81" "fBr", "h.toml: line 1, column 1: TOML syntax error: a character outside ASCII"},
      {horoscope("tropical", {"moon = Lé"}), "h.toml: line 4, column 9: TOML syntax error: a character outside"},
      {"title = \"\"\"\n\xC3\xA9\"\"\"\n", "h.toml: line 2, column 1: TOML syntax error: a character outside"},
  };
  for (const Case& c : cases) {
    const std::string got = failure(c.text);
    EXPECT_EQ(got.substr(0, c.start.size()), c.start) << "input:\n" << c.text;
  }
}

// Reading under the programs' floating-point traps raises no signal (a nan
// or inf in the file is a fault of the input, reported as one).
TEST(ReadableHoroscope, ReadsUnderFloatingPointTraps) {
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  EXPECT_EQ(failure(horoscope("tropical", {"moon = \"Aquarius 10-20\"", "venus = 3.5e2"})), "");
  EXPECT_NE(failure(horoscope("tropical", {"venus = inf"})), "");
  EXPECT_NE(failure(horoscope("tropical", {"venus = -nan"})), "");
  EXPECT_NE(failure(horoscope("user", {}, "[zodiac_user]\noffset_deg = nan\nat_year = 0\nrate_deg_per_year = 0\n")), "");
  fedisableexcept(FE_ALL_EXCEPT);
}

TEST(ReadableHoroscope, AlternativeReadingsAreVariants) {
  const ReadableHoroscope h = parse(horoscope("tropical", {"jupiter = [\"Taurus\", \"Gemini\"]"}));
  ASSERT_EQ(h.variants.size(), 2u);
  EXPECT_EQ(h.variants[0].label, "jupiter=Taurus");
  EXPECT_EQ(h.variants[1].label, "jupiter=Gemini");
  EXPECT_EQ(h.variants[0].choice[kav::Jupiter], 0);
  EXPECT_EQ(h.variants[1].choice[kav::Jupiter], 1);

  // Two figures, one Mars and one Saturn: both assignments, with a reading
  // of Jupiter's beside them (the group of the earlier body varies slower).
  std::string text = "zodiac = \"tropical\"\n[stretch]\nsun = \"?\"\nmoon = \"?\"\njupiter = [\"Taurus\", \"Gemini\"]\n"
                     "venus = \"?\"\nmercury = \"?\"\n[[either]]\nbodies = [\"mars\", \"saturn\"]\n"
                     "readings = [\"Leo\", \"Virgo\"]\n";
  const ReadableHoroscope g = parse(text);
  std::vector<std::string> labels;
  for (const sky::Variant& v : g.variants) labels.push_back(v.label);
  const std::vector<std::string> want = {
      "saturn=Virgo;jupiter=Taurus;mars=Leo", "saturn=Virgo;jupiter=Gemini;mars=Leo",
      "saturn=Leo;jupiter=Taurus;mars=Virgo", "saturn=Leo;jupiter=Gemini;mars=Virgo"};
  EXPECT_EQ(labels, want);
  for (const sky::Variant& v : g.variants) {
    const sky::Reading& mars = g.readings[kav::Mars][v.choice[kav::Mars]];
    const sky::Reading& saturn = g.readings[kav::Saturn][v.choice[kav::Saturn]];
    EXPECT_NE(mars.text, saturn.text);
    EXPECT_EQ(mars.lower + saturn.lower, 120.0 + 150.0);
  }

  // Equal readings give each distinct assignment once.
  const ReadableHoroscope d = parse(
      "[stretch]\nsun = \"?\"\nmoon = \"?\"\njupiter = \"?\"\nvenus = \"?\"\n[[either]]\n"
      "bodies = [\"mars\", \"saturn\", \"mercury\"]\nreadings = [\"Leo\", \"leo\", \"Virgo\"]\n");
  EXPECT_EQ(d.variants.size(), 3u);

  // 256 variants are searched; every combination once.
  const std::string four = "[\"Aries\", \"Taurus\", \"Gemini\", \"Cancer\"]";
  const ReadableHoroscope m = parse(horoscope(
      "tropical", {"sun = " + four, "moon = " + four, "mars = " + four, "venus = " + four}));
  ASSERT_EQ(m.variants.size(), static_cast<std::size_t>(sky::kMaxVariants));
  std::vector<int> seen(256, 0);
  for (const sky::Variant& v : m.variants)
    ++seen[v.choice[kav::Sun] * 64 + v.choice[kav::Moon] * 16 + v.choice[kav::Mars] * 4 + v.choice[kav::Venus]];
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
  EXPECT_EQ(m.variants[0].label, "sun=Aries;moon=Aries;mars=Aries;venus=Aries");
}

TEST(ReadableHoroscope, LayoutDetection) {
  struct Case {
    const char* text;
    sky::Layout layout;
  };
  const Case cases[] = {
      {"comment\n# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n", sky::Layout::InputTxt},
      {"a = b is a comment here\r\n# lower\r\n  11, 4, 6, 7, 6, 10, 11\r\n", sky::Layout::InputTxt},
      {"# lower\n.5 4 6 7 6 10 11\n", sky::Layout::InputTxt},
      {"# lower\nten 4 6\n", sky::Layout::InputTxt},
      {"", sky::Layout::InputTxt},
      {"just words\n", sky::Layout::InputTxt},
      {"title = \"x\"\nzodiac = \"tropical\"\n[stretch]\nsun = \"Leo\"\n", sky::Layout::Toml},
      {"# a horoscope\n# from a tablet\n[stretch]\nsun = \"Leo\"\n", sky::Layout::Toml},
      {"# comment\nsun = 11\n", sky::Layout::Toml},
      {"[stretch] # the bodies\n", sky::Layout::Toml},
  };
  for (const Case& c : cases) EXPECT_EQ(sky::detect_layout(c.text), c.layout) << c.text;
  const std::string path = std::string(KAV_TEST_DATA) + "/../../examples/input.txt";
  EXPECT_EQ(sky::detect_layout(testsupport::read_file(path)), sky::Layout::InputTxt);
}

TEST(ReadableHoroscope, ReadsAFile) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("h.toml"), horoscope("tropical", {"sun = \"Leo\""}));
  ReadableHoroscope h;
  sky::read_readable_horoscope(dir.file("h.toml"), h);
  EXPECT_EQ(h.readings[kav::Sun][0].lower, 120.0);
  try {
    sky::read_readable_horoscope(dir.file("none.toml"), h);
    ADD_FAILURE() << "no stop";
  } catch (const io::Stop& s) {
    EXPECT_EQ(s.text.rfind("cannot read the horoscope " + dir.file("none.toml") + ": ", 0), 0u) << s.text;
  }
  // A fault names the file as given.
  testsupport::write_file(dir.file("bad.toml"), "zodiac = 1\n");
  try {
    sky::read_readable_horoscope(dir.file("bad.toml"), h);
    ADD_FAILURE() << "no stop";
  } catch (const io::Stop& s) {
    EXPECT_EQ(s.text.rfind(dir.file("bad.toml") + ": line 1: zodiac: an integer: expected a name", 0), 0u) << s.text;
  }
}

// The scale horoscope of examples/input.txt written in TOML prepares as
// the input.txt layout does, to the bit.
TEST(ReadableHoroscope, ScalePreparesAsTheInputLayout) {
  const ReadableHoroscope h = parse(
      "[stretch]\nsun = \"Pisces\"\nmoon = \"4-5\"\nsaturn = \"Libra\"\njupiter = \"7-8\"\nmars = \"Lib\"\n"
      "venus = \"10-11\"\nmercury = \"11-0\"\n"
      "[best]\nsun = 11.1\nmoon = 4.1\nsaturn = 6.2\njupiter = 7.9\nmars = 6.4\nvenus = 10.6\nmercury = 11.5\n");
  zodiac::Prepared got;
  sky::prepare_variant(h, h.variants[0], 0.0, got);
  sky::Horoscope input;
  sky::read_horoscope(std::string(KAV_TEST_DATA) + "/../../examples/input.txt", input);
  zodiac::Prepared want;
  sky::prepare_horoscope(input, want);
  EXPECT_EQ(got.lower_rad, want.lower_rad);
  EXPECT_EQ(got.upper_rad, want.upper_rad);
  EXPECT_EQ(got.best_deg, want.best_deg);
  EXPECT_EQ(got.iund, want.iund);
  EXPECT_EQ(got.ipr, want.ipr);
  EXPECT_EQ(got.order_best, want.order_best);
  EXPECT_EQ(got.ird, want.ird);
}

// A zodiac of date is taken at the instant: Aries 0 is where the library's
// precession puts the equinox of date on the J2000 ecliptic; a point widens
// to the tolerance on both sides; a body not given always fits.
TEST(ReadableHoroscope, StretchesOfDateAndPoints) {
  const ReadableHoroscope h = parse(horoscope("tropical", {"sun = \"Aries\"", "moon = \"Leo 10\"", "mars = \"?\""},
                                              "[best]\nsun = \"Aries 15\"\n"));
  testsupport::open_sky_files();  // the precession is the library's
  const double tt = calendar::calendar_to_jd(-500, 3, 1);
  swe_set_sid_mode(SE_SIDM_J2000, 0, 0);
  double precession = 0;
  char serr[AS_MAXCH];
  ASSERT_GE(swe_get_ayanamsa_ex(tt, SEFLG_SWIEPH | SEFLG_NONUT, &precession, serr), 0);
  const double aries = std::fmod(360.0 - precession, 360.0);  // J2000 longitude of the equinox of date
  EXPECT_GT(aries, 34.0);  // about 35 degrees after 2500 years
  EXPECT_LT(aries, 36.0);

  const sky::J2000Stretch sun = sky::j2000_stretch(h.zodiac, h.readings[kav::Sun][0], tt);
  expect_near(sun.lower_rad * kav::kRadToDeg, aries, 1e-9, "j2000_stretch", "Aries of date at -500: start");
  expect_near(sun.upper_rad * kav::kRadToDeg, aries + 30, 1e-9, "j2000_stretch", "Aries of date at -500: end");
  zodiac::Prepared p;
  sky::prepare_variant(h, h.variants[0], tt, p);
  expect_near(p.best_deg[kav::SUN - 1], aries + 15, 1e-9, "prepare_variant", "best point Aries 15 of date at -500");
  EXPECT_EQ(p.iund[kav::SUN - 1], 0);
  EXPECT_EQ(p.iund[kav::MOON - 1], 1);
  EXPECT_EQ(p.lower_rad[kav::SUN - 1], sun.lower_rad);

  const sky::J2000Stretch moon = sky::j2000_stretch(h.zodiac, h.readings[kav::Moon][0], tt);
  EXPECT_EQ(moon.kind, StretchKind::Point);
  EXPECT_GT(moon.upper_rad, moon.lower_rad);
  EXPECT_EQ(moon.upper_rad, std::nextafter(moon.lower_rad, 10.0));
  const double five = 5 * kav::kDegToRad;
  auto inside = [&](double offset_deg) {
    double angle = (aries + 130 + offset_deg) * kav::kDegToRad, lo = moon.lower_rad, hi = moon.upper_rad;
    return zodiac::arc_contains(angle, lo, hi, five);
  };
  EXPECT_EQ(inside(4.9), 1);
  EXPECT_EQ(inside(-4.9), 1);
  EXPECT_EQ(inside(5.1), 0);
  EXPECT_EQ(inside(-5.1), 0);
  const sky::J2000Stretch mars = sky::j2000_stretch(h.zodiac, h.readings[kav::Mars][0], tt);
  EXPECT_EQ(mars.kind, StretchKind::NotGiven);
  EXPECT_EQ(mars.lower_rad, mars.upper_rad);
}

}  // namespace test_readable_horoscope
}  // namespace
