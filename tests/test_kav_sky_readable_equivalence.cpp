// kav_sky's filtered search against examining every date (--every-day) for
// readable horoscopes with variants in zodiacs of date: the report, the CSV,
// the JSON and the candidates byte for byte, the command aside.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "kav_sky_readable_support.h"

namespace {
namespace test_kav_sky_readable_equivalence {

using readabletest::quoted;
using testsupport::TempDir;
namespace rt = readabletest;

// A random horoscope about the sky of a random date of the span: each body
// not given (2 in 7), a whole sign (2 in 7), degrees inside its sign (2 in
// 7) or a range of the zodiac (1 in 7), some degrees off its place;
// the Moon read two ways (its sign or the next), and the two bodies after the
// Moon in either order when it finds two of them given. sparse: the bodies
// after the Moon given one time in three only (the horoscope fits more
// dates).
std::string random_horoscope(std::mt19937& rng, const char* zodiac, int from, int to, bool sparse) {
  std::uniform_int_distribution<int> year(from, to), month(1, 12), day(1, 28), hour(0, 23), form(0, 6);
  std::uniform_real_distribution<double> half(2.0, 20.0), shift(-3.0, 3.0);
  sky::Zodiac z;
  EXPECT_TRUE(sky::find_zodiac(zodiac, z));
  const std::array<double, 7> v = rt::zodiac_at(z, year(rng), month(rng), day(rng), hour(rng), 0, 0.0);
  std::array<std::string, 7> values;
  std::uniform_int_distribution<int> third(0, 2);
  for (int b = 0; b < 7; ++b) {
    const int f = sparse && b > 1 && third(rng) ? 0 : form(rng);
    values[b] = quoted(f < 2   ? "?"
                       : f < 4 ? rt::sign_of(z, v[b])
                               : rt::reading_around(z, std::fmod(v[b] + shift(rng) + 360.0, 360.0), half(rng), f < 6));
  }
  const int next = (static_cast<int>(v[1] / 30.0) + 1) % 12;
  values[1] = "[" + quoted(rt::sign_of(z, v[1])) + ", " + quoted(std::string(sky::kSignName[next])) + "]";
  std::string tail;
  if (values[2] != quoted("?") && values[3] != quoted("?")) {
    tail = "[[either]]\nbodies = [\"saturn\", \"jupiter\"]\nreadings = [" + values[2] + ", " + values[3] + "]\n";
    values[2] = values[3] = "";
  }
  return rt::toml(std::string("zodiac = \"") + zodiac + "\"\n", values, tail);
}

// Text without the line that begins with `start`.
std::string without_line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(text.find('\n', at + 1));
}

// Some spans cross the joins of the ephemeris's files (every 600 years:
// -600, 0, 600, 1200...), where the library, left to itself, gives Jupiter
// and Saturn 1e-7 degrees apart with the dates computed before: enough to
// turn a fourth decimal.
TEST(KavSkyReadableEquivalence, FilteredSearchIsEveryDate) {
  const struct {
    const char* zodiac;
    int from, to;
    bool any_time, topocentric;
  } spans[] = {
      {"tropical", 1230, 1245, false, false},       {"tropical", -1500, -1497, true, true},
      {"babylonian-huber", -560, -545, false, true}, {"babylonian-huber", 1230, 1232, true, false},
      {"tropical", -1500, -1490, false, true},       {"babylonian-huber", -570, -568, true, true},
      {"babylonian-huber", 1199, 1202, true, false}, {"tropical", -603, -597, false, true},
  };
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-60, 60);
  long listed = 0;
  for (const auto& s : spans) {
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << s.zodiac << " " << s.from << ".." << s.to << (s.any_time ? " any time" : "")
                                      << (s.topocentric ? " topocentric" : "") << " case " << k);
      const std::string h = random_horoscope(rng, s.zodiac, s.from, s.to, k == 1);
      std::vector<std::string> args = {"h.toml", "--from", std::to_string(s.from), "--to", std::to_string(s.to),
                                       "--lon", std::to_string(lon(rng)), "--tolerance", k ? "2" : "4", "--csv",
                                       "o.csv", "--json", "o.json", "--candidates", "c.csv", "--quiet"};
      if (s.any_time) args.push_back("--any-time");
      if (s.topocentric) args.insert(args.end(), {"--lat", std::to_string(lat(rng))});
      TempDir dirs[2];
      std::string out[2];
      for (int every = 0; every < 2; ++every) {
        testsupport::write_file(dirs[every].file("h.toml"), h);
        ASSERT_TRUE(testsupport::place_real_series(dirs[every].path()));
        if (every) args.push_back("--every-day");
        const auto r = kavskytest::kav_sky(args, dirs[every].path());
        ASSERT_EQ(r.status, 0) << r.err;
        out[every] = without_line(r.out, "  command:");
      }
      EXPECT_EQ(out[0], out[1]) << h;
      for (const char* file : {"o.csv", "c.csv"})
        EXPECT_EQ(testsupport::read_file(dirs[0].file(file)), testsupport::read_file(dirs[1].file(file))) << file;
      nlohmann::json j[2];
      for (int every = 0; every < 2; ++every) {
        j[every] = nlohmann::json::parse(testsupport::read_file(dirs[every].file("o.json")));
        j[every]["header"].erase("command");
      }
      EXPECT_EQ(j[0], j[1]);
      listed += static_cast<long>(j[0]["dates"].size());
    }
  }
  // The cases must list dates.
  EXPECT_GT(listed, 50);
  std::printf("dates listed: %ld\n", listed);
}

}  // namespace test_kav_sky_readable_equivalence
}  // namespace
