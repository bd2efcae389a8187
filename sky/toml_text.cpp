#include "sky/toml_text.h"

#include <fmt/core.h>

#include "io/stop.h"

namespace sky {

void require_toml_ascii(std::string_view text, std::string_view name) {
  enum class In { Bare, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Bare;
  long line = 1, column = 0;
  bool escaped = false;  // the character after a backslash in a basic string
  std::size_t skip = 0;  // the rest of a """ or ''' already taken
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) ++column;  // a character's first byte
    if (c == '\n') {
      ++line;
      column = 0;
      escaped = false;
      if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Bare;  // unclosed: toml++ says so
      continue;
    }
    if (c >= 0x80 && (in == In::Bare || in == In::MultiBasic))
      io::fail_line(fmt::format("{}: line {}, column {}: TOML syntax error: a character beyond ASCII {}", name, line,
                                column,
                                in == In::Bare ? "outside a string (TOML allows them in strings and comments only)"
                                               : "in a multi-line string (\"\"\"): write it in a one-line string"));
    if (skip > 0) {
      --skip;
      continue;
    }
    const std::string_view three = text.substr(i, 3);
    if (escaped) {
      escaped = false;
    } else if (in == In::Bare) {
      if (three == "\"\"\"" || three == "'''") skip = 2;
      in = c == '#' ? In::Comment : three == "\"\"\"" ? In::MultiBasic : three == "'''" ? In::MultiLiteral
           : c == '"' ? In::Basic : c == '\'' ? In::Literal : In::Bare;
    } else if ((in == In::Basic || in == In::MultiBasic) && c == '\\') {
      escaped = true;
    } else if ((in == In::Basic && c == '"') || (in == In::Literal && c == '\'')) {
      in = In::Bare;
    } else if ((in == In::MultiBasic && three == "\"\"\"") || (in == In::MultiLiteral && three == "'''")) {
      in = In::Bare;
      skip = 2;
    }
  }
}

}  // namespace sky
