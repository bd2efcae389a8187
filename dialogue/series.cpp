/*
 * Opens the lunar series file, asks the user to wait, then reads the series at the given precision
 * level.
 */
#include "dialogue/series.h"

#include "ephemeris/Lune.h"
#include "io/list.h"
#include "io/units.h"

namespace dialogue {

void load_lunar_series(const std::int32_t& level) {
  ephemeris::open_lunar_series("SERIES85");
  io::write_list(io::console, "    READING THE SERIES");
  io::write_list(io::console, "    WAIT A MOMENT, PLEASE.....");
  ephemeris::read_lunar_series(level);
}

}  // namespace dialogue
