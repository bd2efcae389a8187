#include "sky/cli/arguments.h"

#include <algorithm>
#include <cstdio>

namespace sky {
namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
}

// Edits from a to b: insertions, deletions, substitutions and swaps of
// neighbours (optimal string alignment).
std::size_t edits(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string shell_quoted(std::string_view arg) {
  if (!arg.empty() && std::all_of(arg.begin(), arg.end(), plain)) return std::string(arg);
  const bool control = std::any_of(arg.begin(), arg.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  std::string q;
  if (control) {
    q = "$'";
    for (const char c : arg) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7f || c == '\'' || c == '\\') {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", u);
        q += hex;
      } else {
        q += c;
      }
    }
    return q + "'";
  }
  q = "'";
  for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string shell_command(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line += ' ';
    line += shell_quoted(a);
  }
  return line;
}

std::string nearest_option(std::string_view name, const std::vector<std::string>& options) {
  if (name.empty()) return {};
  std::string prefixed;
  int begun = 0;
  for (const std::string& o : options)
    if (o.size() > name.size() && o.compare(0, name.size(), name) == 0) {
      prefixed = o;
      ++begun;
    }
  if (begun == 1) return prefixed;
  // Close: at most a third of the letters, and at least one, differ.
  std::string best;
  std::size_t best_edits = std::max<std::size_t>(1, name.size() / 3) + 1;
  for (const std::string& o : options) {
    const std::size_t e = edits(name, o);
    if (e < best_edits) {
      best = o;
      best_edits = e;
    }
  }
  return best;
}

}  // namespace sky
