// The text of a readable horoscope checked before toml++ reads it.
//
// toml++ 3.3 (Debian's) reaches an unreachable point, undefined behaviour,
// when it asks whether a character is blank space and the character lies in
// U+00A1..U+0499 or U+2C8E..U+3087 (Latin-1 letters, Greek, Cyrillic, CJK
// punctuation): it asks that of any character outside a string or a comment,
// and inside a multi-line basic string ("""...""") after a line-ending
// backslash. TOML allows characters beyond ASCII only in strings and
// comments, so such a text is refused here first: the parser then sees them
// only where it does not ask.
#pragma once

#include <string_view>

namespace sky {

// Stops (io::fail_line) with "NAME: line L, column C: TOML syntax error: ..."
// on the first character beyond ASCII outside a string or a comment, or
// inside a multi-line basic string; columns count characters, as toml++'s do.
void require_toml_ascii(std::string_view text, std::string_view name);

}  // namespace sky
