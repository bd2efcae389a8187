// kav_scan: a table of positions (degrees and constellation scale) of the
// Sun, the Moon, Saturn, Jupiter, Mars, Venus, Mercury and Uranus for a span
// of Julian days, written to scan.txt.
#include "dialogue/series.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "io/units.h"
#include "scan/scan.h"

namespace {

constexpr char kUsage[] =
    "usage: kav_scan [--help | --version]\n"
    "  A table of the positions of the Sun, the Moon, Saturn, Jupiter, Mars,\n"
    "  Venus, Mercury and Uranus for a span of Julian days asked at the keyboard.\n"
    "  Run without arguments in a folder that holds the lunar series file\n"
    "  SERIES85; the table is written to scan.txt there (an older scan.txt is\n"
    "  replaced) and in part to the console. See README.md for the rest.\n";

void kav_scan() {
  io::open(3, "scan.txt", io::OpenMode::Replace);
  dialogue::load_lunar_series(3);
  scan::dialogue_and_table();
}

}  // namespace

int main(int argc, char** argv) { return io::run_program(argc, argv, "kav_scan", kUsage, kav_scan); }
