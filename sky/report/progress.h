// The search's progress bar: one line of a terminal, redrawn in place.
#pragma once

#include <string>

namespace sky {

// The columns of the terminal on descriptor fd; 80 when it does not say.
int terminal_columns(int fd);

// The progress line for a terminal of `columns` columns: at most columns - 1
// characters (a line as wide as the terminal would wrap on some), no line
// break. In full "[=======       ]  42%  12345 days/s  1:23 left"; on a
// narrower terminal the bar shrinks to 10 characters, then the speed goes,
// then the time left, then the bar: "42%" alone, or nothing when even that
// does not fit.
// share_done 0..1; seconds_left < 0: not known yet.
std::string progress_line(int columns, double share_done, double days_per_second, double seconds_left);

}  // namespace sky
