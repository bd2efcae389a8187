#include "sky/horoscope/horoscope.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "io/stop.h"
#include "sky/horoscope/reading.h"
#include "sky/horoscope/words.h"

namespace sky {
namespace {

constexpr const char* kBlockName[3] = {"lower limits", "upper limits", "best points"};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The file's bytes, at most kMaxHoroscopeBytes: the read stops as soon as the
// file passes the limit.
std::string read_bounded(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) io::fail_line(fmt::format("cannot read the horoscope {}: {}", path, std::strerror(errno)));
  std::string text;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      io::fail_line(fmt::format("cannot read the horoscope {}: {}", path, std::strerror(e)));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxHoroscopeBytes) {
      ::close(fd);
      io::fail_line(fmt::format("{}: larger than {} bytes (1 MiB); a horoscope is a few lines: is it "
                                "the right file?", path, kMaxHoroscopeBytes));
    }
  }
  ::close(fd);
  return text;
}

// Stops on the first byte of a line that is no text: a control character
// (tab aside), DEL, or a byte-order mark (which belongs at the file's start
// only). Bytes from 0x80 on are otherwise taken as text of some encoding.
void require_text(std::string_view name, int line_no, std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (line.substr(i, 3) == kByteOrderMark)
      io::fail_line(fmt::format("{}: line {}: a byte-order mark (EF BB BF) at column {}: it belongs at the "
                                "start of a file only; remove it", name, line_no, i + 1));
    if ((c < 0x20 && c != '\t') || c == 0x7f)
      io::fail_line(fmt::format("{}: line {}: byte 0x{:02X} at column {} is no text: is it a horoscope "
                                "file, saved as plain text (UTF-8 or ASCII)?", name, line_no, c, i + 1));
  }
}

// The next value of a line at or after i (blanks, tabs and commas separate
// values); i is left on its first character. Empty at the line's end.
std::string_view next_token(std::string_view line, std::size_t& i) {
  while (i < line.size() && is_separator(line[i])) ++i;
  std::size_t end = i;
  while (end < line.size() && !is_separator(line[end])) ++end;
  return line.substr(i, end - i);
}

// A number: an optional '+', then a decimal number and nothing after it.
bool read_number(std::string_view token, double& v) {
  const char* from = token.data() + (token[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(from, token.data() + token.size(), v);
  return r.ec == std::errc() && r.ptr == token.data() + token.size();
}

// True when the line holds exactly seven numbers and nothing else.
bool seven_numbers(std::string_view line) {
  int count = 0;
  double v;
  std::size_t i = 0;
  for (std::string_view t; !(t = next_token(line, i)).empty(); i += t.size()) {
    if (!read_number(t, v)) return false;
    ++count;
  }
  return count == 7;
}

// The input.txt layout, read strictly (see parse_horoscope).
class InputTxtReader {
 public:
  InputTxtReader(std::string_view name, Horoscope& h) : name_(name), h_(h) {}

  void line(std::string_view line) {
    ++line_no_;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '#') {
      close_block(line_no_);
      if (++block_ == 3)
        io::fail_line(fmt::format("{}: line {}: a fourth block; the file holds three (lower limits, "
                                  "upper limits, best points)", name_, line_no_));
      count_ = 0;
      marker_line_ = line_no_;
      return;
    }
    if (block_ < 0) {  // comments before the first block
      if (seven_numbers(line))
        h_.warnings.push_back(fmt::format("{}: line {} holds seven numbers before the first '#' line and is "
                                          "read as a comment: is the '#' line of a block missing?",
                                          name_, line_no_));
      return;
    }
    values(line);
  }

  void end() {
    close_block(line_no_);
    if (block_ < 1)
      io::fail_line(fmt::format("{}: no {} block (a line starting with '#' and seven values)", name_,
                                kBlockName[block_ + 1]));
    if (block_ == 1) h_.best.fill(100.0);
  }

 private:
  void close_block(int at_line) const {
    if (block_ >= 0 && count_ < 7)
      io::fail_line(fmt::format("{}: line {}: the {} block (from line {}) has {}: {} missing", name_, at_line,
                                kBlockName[block_], marker_line_, counted(count_, "value"),
                                kav::kBodyName[count_]));
  }

  void values(std::string_view line) {
    std::array<double, 7>* blocks[3] = {&h_.lower, &h_.upper, &h_.best};
    std::size_t i = 0;
    for (std::string_view token; !(token = next_token(line, i)).empty(); i += token.size()) {
      const std::size_t end = i + token.size();
      const char* body = count_ < 7 ? kav::kBodyName[count_] : "none";
      // "11,57": a comma between digits is a decimal comma, not a separator.
      if (end < line.size() && line[end] == ',' && end + 1 < line.size() && is_digit(line[end + 1]) &&
          is_digit(line[end - 1]))
        io::fail_line(fmt::format("{}: line {}: decimal comma in '{}' ({} {}): write a decimal point "
                                  "and separate values by blanks",
                                  name_, line_no_, line.substr(i, line.find_first_of(" \t", end + 1) - i),
                                  kBlockName[block_], body));
      if (count_ == 7)
        io::fail_line(fmt::format("{}: line {}: extra value '{}' in the {} block (seven values: sun "
                                  "moon saturn jupiter mars venus mercury)",
                                  name_, line_no_, token, kBlockName[block_]));
      double v = 0;
      if (!read_number(token, v))
        io::fail_line(fmt::format("{}: line {}: '{}' is not a number ({} {})", name_, line_no_, token,
                                  kBlockName[block_], body));
      const bool best_none = block_ == 2 && v >= 100.0;
      if (!best_none && !(v >= 0.0 && v <= 24.0))
        io::fail_line(fmt::format("{}: line {}: {} outside the scale 0 to 24 ({} {})", name_, line_no_, token,
                                  kBlockName[block_], body));
      (*blocks[block_])[count_++] = v;
    }
  }

  std::string_view name_;
  Horoscope& h_;
  int block_ = -1, count_ = 0, marker_line_ = 0, line_no_ = 0;
};

}  // namespace

Layout detect_layout(std::string_view text) {
  bool after_marker = false, toml_line = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line = trim(line.substr(0, line.size() - 1));
    if (line.empty()) continue;
    if (line.front() == '#') {
      after_marker = true;
      continue;
    }
    const char c = line.front();
    if (after_marker && (is_digit(c) || c == '.' || c == '+' || c == '-') && line.find('=') == std::string_view::npos)
      return Layout::InputTxt;
    after_marker = false;
    const std::size_t eq = line.find('=');
    if (c == '[' || (eq != std::string_view::npos && eq > 0)) toml_line = true;
  }
  return toml_line ? Layout::Toml : Layout::InputTxt;
}

const char* layout_name(Layout layout) { return layout == Layout::Toml ? "toml" : "input.txt"; }

void read_horoscope(const std::string& path, Horoscope& h, const Layout* layout) {
  horoscope_of_text(path, read_bounded(path), h, layout);
}

void horoscope_of_text(std::string_view path, std::string text, Horoscope& h, const Layout* layout) {
  if (text.size() > kMaxHoroscopeBytes)
    io::fail_line(fmt::format("{}: larger than {} bytes (1 MiB); a horoscope is a few lines", path,
                              kMaxHoroscopeBytes));
  if (std::string_view(text).substr(0, 3) == kByteOrderMark) text.erase(0, 3);
  if (text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0))
    io::fail_line(fmt::format("{}: UTF-16 text (it starts with the byte-order mark {:02X} {:02X}): save it "
                              "as UTF-8 or plain ASCII", path, static_cast<unsigned char>(text[0]),
                              static_cast<unsigned char>(text[1])));
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    io::fail_line(fmt::format("{}: the file is empty{}: a horoscope gives the stretches of the seven bodies "
                              "(the readable layout, or kavex's input.txt; README.md shows both)",
                              path, text.empty() ? "" : " (blank lines only)"));
  const Layout chosen = layout != nullptr ? *layout : detect_layout(text);
  parse_horoscope(chosen, path, text, h);
}

void parse_horoscope(Layout layout, std::string_view name, std::string_view text, Horoscope& h) {
  h.layout = layout;
  h.warnings.clear();
  InputTxtReader reader(name, h);
  int line_no = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    require_text(name, ++line_no, line);
    if (layout == Layout::InputTxt) reader.line(line);
    at = end + 1;
  }
  if (layout == Layout::Toml) {
    parse_readable_horoscope(text, name, h.readable);
    h.warnings = h.readable.warnings;
    h.best_known = 0;
    for (const BestPoint& b : h.readable.best) h.best_known += b.given;
    return;
  }
  reader.end();
  h.best_known = 0;
  for (double b : h.best)
    if (b < 100.0) ++h.best_known;
}

void prepare_horoscope(Horoscope h, zodiac::Prepared& p) {
  for (int b = 0; b < kav::kBodies; ++b)
    zodiac::prepare_body(p, kav::kSlotOfBody[b], h.lower[b], h.upper[b], h.best[b]);
  zodiac::prepare_order(p);
}

double default_tolerance_deg(const Horoscope& h) {
  return h.layout == Layout::Toml && h.readable.zodiac.kind != ZodiacKind::Scale ? 3.0 : 5.0;
}

}  // namespace sky
