// kavex: dates a horoscope. Reads the stretches of the zodiac in which seven
// bodies stood (input.txt, or at the keyboard) and reports every day of the
// search span on which all of them fit.
#include "dialogue/series.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "io/units.h"
#include "search/horoscope.h"
#include "search/search.h"
#include "search/span.h"

namespace {

search::Horoscope horoscope;  // all fields 0.0 at start

constexpr char kUsage[] =
    "usage: kavex [--help | --version]\n"
    "  Dates a horoscope. Run without arguments in a folder that holds the lunar\n"
    "  series file SERIES85. The horoscope is read from input.txt in that folder\n"
    "  or, without it, asked at the keyboard; every day that fits is written to\n"
    "  otvet.txt there (an older otvet.txt is replaced) and in part to the\n"
    "  console. See README.md for the rest.\n";

void kavex() {
  io::open(3, "otvet.txt", io::OpenMode::Replace);
  dialogue::load_lunar_series(3);
  search::obtain_horoscope(horoscope);
  search::run_search(horoscope, search::kSearchSpan);
}

}  // namespace

int main(int argc, char** argv) { return io::run_program(argc, argv, "kavex", kUsage, kavex); }
