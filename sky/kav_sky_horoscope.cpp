#include "sky/kav_sky_horoscope.h"

#include <fmt/core.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "io/stop.h"
#include "sky/sky_ephemeris.h"
#include "sky/sky_motion.h"

namespace kavsky {
namespace {

constexpr const char* kBlockName[3] = {"lower limits", "upper limits", "best points"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void read_horoscope(const std::string& path, Horoscope& h) {
  std::ifstream in(path);
  if (!in)
    io::fail_line(fmt::format("cannot read the horoscope {}: {}", path, std::strerror(errno)));
  std::array<double, 7>* blocks[3] = {&h.lower, &h.upper, &h.best};
  int block = -1, count = 0, marker_line = 0, line_no = 0;
  auto close_block = [&](int at_line) {
    if (block >= 0 && count < 7)
      io::fail_line(fmt::format("{}: line {}: the {} block (from line {}) has {} values: {} missing",
                                path, at_line, kBlockName[block], marker_line, count,
                                kav::kBodyName[count]));
  };
  std::string line;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#') {
      close_block(line_no);
      if (++block == 3)
        io::fail_line(fmt::format("{}: line {}: a fourth block; the file holds three (lower limits, "
                                  "upper limits, best points)", path, line_no));
      count = 0;
      marker_line = line_no;
      continue;
    }
    if (block < 0) continue;  // comments before the first block
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == ',') {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
      const std::string token = line.substr(i, end - i);
      const char* body = count < 7 ? kav::kBodyName[count] : "none";
      // "11,57": a comma between digits is a decimal comma, not a separator.
      if (end < line.size() && line[end] == ',' && end + 1 < line.size() && is_digit(line[end + 1]) &&
          is_digit(line[end - 1]))
        io::fail_line(fmt::format("{}: line {}: decimal comma in '{}' ({} {}): write a decimal point "
                                  "and separate values by blanks",
                                  path, line_no, line.substr(i, line.find_first_of(" \t", end + 1) - i),
                                  kBlockName[block], body));
      if (count == 7)
        io::fail_line(fmt::format("{}: line {}: extra value '{}' in the {} block (seven values: sun "
                                  "moon saturn jupiter mars venus mercury)",
                                  path, line_no, token, kBlockName[block]));
      const char* from = token.data() + (token[0] == '+' ? 1 : 0);
      double v = 0;
      const auto r = std::from_chars(from, token.data() + token.size(), v);
      if (r.ec != std::errc() || r.ptr != token.data() + token.size())
        io::fail_line(fmt::format("{}: line {}: '{}' is not a number ({} {})", path, line_no, token,
                                  kBlockName[block], body));
      const bool best_none = block == 2 && v >= 100.0;
      if (!best_none && !(v >= 0.0 && v <= 24.0))
        io::fail_line(fmt::format("{}: line {}: {} outside the scale 0 to 24 ({} {})", path, line_no,
                                  token, kBlockName[block], body));
      (*blocks[block])[count++] = v;
      i = end;
    }
  }
  if (in.bad()) io::fail_line(fmt::format("cannot read the horoscope {}: read error", path));
  close_block(line_no);
  if (block < 1)
    io::fail_line(fmt::format("{}: no {} block (a line starting with '#' and seven values)", path,
                              kBlockName[block + 1]));
  if (block == 1) h.best.fill(100.0);
  h.best_known = 0;
  for (double b : h.best)
    if (b < 100.0) ++h.best_known;
}

void prepare_horoscope(Horoscope h, zodiac::Prepared& p) {
  for (int b = 0; b < kav::kBodies; ++b)
    zodiac::prepare_body(p, kav::kSlotOfBody[b], h.lower[b], h.upper[b], h.best[b]);
  zodiac::prepare_order(p);
}

}  // namespace kavsky
