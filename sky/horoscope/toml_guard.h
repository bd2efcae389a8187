// A guard before the TOML reader: the characters outside ASCII that the
// reader may meet only inside a string or a comment. Debian's toml++ 3.3
// classifies some of them wrongly where it looks for blanks (it reaches a
// point marked unreachable, which is undefined behaviour: e.g. a Greek or
// accented letter outside quotes); TOML itself allows them nowhere else.
#pragma once

#include <string_view>

namespace sky {

// Stops (io::fail_line) with "NAME: line L, column C: TOML syntax error: ..."
// at the first byte outside ASCII that stands outside a one-line string
// ("..." or '...') and outside a comment (#... to the line's end), a
// multi-line string included. Columns count bytes from 1.
void require_ascii_outside_strings(std::string_view text, std::string_view name);

}  // namespace sky
