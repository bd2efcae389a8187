// The lunar series as both classic programs load it at start.
#pragma once

#include <cstdint>

namespace dialogue {

// Opens SERIES85 of the working folder, shows "    READING THE SERIES" and
// "    WAIT A MOMENT, PLEASE....." on the console, and reads the series at
// the precision level (ephemeris::open_lunar_series, read_lunar_series: the
// same failures).
void load_lunar_series(const std::int32_t& level);

}  // namespace dialogue
