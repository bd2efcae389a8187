#include "sky/horoscope/toml_guard.h"

#include <fmt/core.h>

#include <string>

#include "io/stop.h"

namespace sky {

void require_ascii_outside_strings(std::string_view text, std::string_view name) {
  enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Code;
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool opens3 = text.compare(i, 3, std::string(3, c)) == 0;  // """ or '''
    if (c == '\n') {
      ++line;
      line_start = i + 1;
      if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Code;  // these end with their line
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80 && in != In::Comment && in != In::Basic && in != In::Literal)
      io::fail_line(fmt::format("{}: line {}, column {}: TOML syntax error: a character outside ASCII outside a "
                                "one-line string or a comment (write it inside quotes)",
                                name, line, i - line_start + 1));
    switch (in) {
      case In::Code:
        if (c == '#') in = In::Comment;
        else if ((c == '"' || c == '\'') && opens3) {
          in = c == '"' ? In::MultiBasic : In::MultiLiteral;
          i += 2;
        } else if (c == '"') in = In::Basic;
        else if (c == '\'') in = In::Literal;
        break;
      case In::Basic:
        if (c == '\\') ++i;  // the escaped character
        else if (c == '"') in = In::Code;
        break;
      case In::Literal:
        if (c == '\'') in = In::Code;
        break;
      case In::MultiBasic:
        if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
        else if (opens3 && c == '"') {
          in = In::Code;
          i += 2;
        }
        break;
      case In::MultiLiteral:
        if (opens3 && c == '\'') {
          in = In::Code;
          i += 2;
        }
        break;
      case In::Comment:
        break;
    }
  }
}

}  // namespace sky
