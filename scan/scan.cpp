/*
 * Builds the kav_scan table: for each day from the first limit onward by the given step, it takes
 * the geocentric longitude of eight bodies, converts each to the constellation scale and writes a
 * block of rows. dialogue_and_table clears the degree values, shows the hints, repeats the three
 * prompts while the menu answers 2, then calls write_table. write_table writes the banner, the day
 * blocks and the closing lines to unit 3 and closes that unit. The two value arrays are file-level
 * state that each write_day call refills.
 */
#include "scan/scan.h"

#include <array>
#include <cstdint>
#include <string>

#include "calendar/date.h"
#include "common/bodies.h"
#include "dialogue/menu.h"
#include "ephemeris/geocentric.h"
#include "io/format.h"
#include "io/list.h"
#include "io/stop.h"
#include "io/units.h"
#include "zodiac/csn.h"

namespace scan {
namespace {

constexpr int kTable = 3;  // scan.txt

// Columns of a row: SUN, MOON, SATURN, JUPITER, MARS, VENUS, MERCURY, URAN.
constexpr int kColumns = 8;
// The bodies in the order they are computed, and the column each one fills.
constexpr std::int32_t kBodies[kColumns] = {kav::SUN,   kav::SATURN,  kav::JUPITER,       kav::MARS,
                                            kav::VENUS, kav::MERCURY, ephemeris::kUranus, kav::MOON};
// Maps computation order to print order: body k lands in column kBodyColumn[k]. So the Moon,
// computed last (k=7), fills column 1, and Saturn (k=1) fills column 2, which matches the header
// SUN MOON SATURN.
constexpr int kBodyColumn[kColumns] = {0, 2, 3, 4, 5, 6, 7, 1};

std::array<double, kColumns> degree_values{};  // cleared at start
std::array<double, kColumns> scale_values{};
char answer = '\0';

const std::string kHyphens(40, '-');
const io::Format kJdLine("(36X,' JD= ',F11.2)");
const io::Format kDegreeRow(
    "(X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1,10X,F5.1,X,'(deg)')");
const io::Format kScaleRow(
    "(X,F5.2,2X,F5.2,2X,F5.2,3X,F5.2,3X,F5.2,2X,F5.2,3X,F5.2,10X,F5.2,X,'(CS)')");

// Pads to exactly 44 characters with spaces, or cuts a longer text to 44, so every hint line has
// the width of the rules around it.
std::string pad44(const char* s) {
  std::string t(s);
  t.resize(44, ' ');
  return t;
}

void write_row(int unit, const io::Format& f, const std::array<double, kColumns>& v) {
  io::write_fmt(unit, f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void write_banner() {
  io::write_list(kTable, " ");
  io::write_list(kTable, "== CSN ON ECLIPTIC J2000 (modified 17.11.2007): ==");
  io::write_list(kTable, "  ");
  io::write_list(kTable, "<31deg> ARIES <56deg> TAURUS <92deg> GEMINI");
  io::write_list(kTable, "<118deg> CANCER <137deg> LEO <172deg> VIRGO");
  io::write_list(kTable, "<215deg> LIBRA <239deg> SCORPIO");
  io::write_list(kTable, "<266deg> SAGITTARIUS <296deg> CAPRICORN");
  io::write_list(kTable, "<326deg> AQUARIUS <349deg> PISCES");
  io::write_list(kTable, " ");
  io::write_list(kTable, " ");
  io::write_list(kTable, "=================  CS SCALE: ======================");
  io::write_list(kTable, "  ");
  io::write_list(kTable, "<0> ARIES <1> TAURUS <2> GEMINI <3>", " CANCER <4> LEO <5> VIRGO <6> LIBRA <7>");
  io::write_list(kTable, " ");
  io::write_list(kTable, "<7> SCORPIO <8> SAGITTARIUS <9> CAPRICORN <10>", " AQUARIUS <11> PISCES <12=0>");
  io::write_list(kTable, " ");
  io::write_list(kTable, "  ");
  io::write_list(kTable, "  ");
  io::write_list(kTable, "           RESULTS OF CALCULATIONS:");
}

// One row block for the current day.
void write_day(double day) {
  ephemeris::GeocentricDay g;
  ephemeris::begin_day(g, day);
  for (int k = 0; k < kColumns; ++k)
    degree_values[kBodyColumn[k]] = ephemeris::geocentric_longitude(g, kBodies[k]).deg;

  // The console gets the date, the column header, the degree row and the closing hyphens. The
  // opening hyphens, the JD line and the scale row go only to scan.txt.
  io::write_list(kTable, kHyphens);
  io::write_fmt(kTable, kJdLine, day);
  std::int32_t year, month, mday;
  calendar::jd_to_calendar(day, year, month, mday);
  for (int unit : {io::console, kTable})
    io::write_list(unit, "YEAR/MONTH/DAY= ", year, "/", month, "/", mday);
  for (int unit : {io::console, kTable})
    io::write_list(unit, "  SUN   MOON  SATURN  JUPITER  MARS  VENUS", "   MERCURY        URAN");
  // The scale conversion normalises the degree values themselves, and the
  // degree row shows them so (a value below the start of ARIES gains 360).
  for (int k = 0; k < kColumns; ++k) scale_values[k] = zodiac::cs_of_longitude(degree_values[k]);
  for (int unit : {io::console, kTable}) write_row(unit, kDegreeRow, degree_values);
  io::write_list(kTable, " ");
  write_row(kTable, kScaleRow, scale_values);
  for (int unit : {io::console, kTable}) io::write_list(unit, kHyphens);
}

}  // namespace

void write_hints() {
  io::write_list(io::console, std::string(43, '=') + " ");
  io::write_list(io::console, pad44("      ENTER THE FIRST AND LAST JULIAN DAY"));
  io::write_list(io::console, pad44("      FOR CALCULATIONS."));
  io::write_list(io::console, std::string(44, ' '));
  io::write_list(io::console, pad44("            Julian day   990 557 -> -2000"));
  io::write_list(io::console, pad44("            Julian day 1 355 807 -> -1000"));
  io::write_list(io::console, pad44("            Julian day 1 721 057 ->  0"));
  io::write_list(io::console, pad44("            Julian day 2 086 307 -> 1000"));
  io::write_list(io::console, pad44("            Julian day 2 451 557 -> 2000"));
  io::write_list(io::console, std::string(44, '='));
}

void ask_limits(Limits& limits) {
  io::write_list(io::console, std::string(8, ' '));
  io::write_list(io::console, "Enter first day (lower limit)");
  io::read_list_of(io::console, limits.first_day);
  io::write_list(io::console, "Enter last day (upper limit)");
  io::read_list_of(io::console, limits.last_day);
  io::write_list(io::console, "Enter step in days");
  io::read_list_of(io::console, limits.step);
}

int menu() { return dialogue::three_way_menu("        2: CHANGE LIMITS", answer); }

void write_table(const Limits& limits) {
  write_banner();
  // A step of 0 ends here with the floating-point report.
  const double quotient = (limits.last_day - limits.first_day) / limits.step;
  // The row count is formed in 32 bits, so a quotient that would not fit stops the run. For
  // example, first 0, last 3e9 and step 1 give 3e9 and fail.
  if (quotient >= 2147483647.0)
    io::failure_stop("TOO MANY ROWS: (LAST DAY - FIRST DAY) / STEP MUST BE BELOW 2147483647");
  // Far below zero there is no row either; the count is not formed then.
  const std::int64_t rows =
      quotient <= -2147483648.0 ? 0 : static_cast<std::int64_t>(static_cast<std::int32_t>(quotient)) + 1;
  // Starting one step early lets the loop add the step before each row, so the first row is
  // exactly first_day and each later day is the previous one plus step. First 2451545, last
  // 2451547 and step 0.5 give quotient 4 and five rows. First 10, last 0 and step -5 give quotient
  // 2 and the days 10, 5, 0.
  double day = limits.first_day - limits.step;
  for (std::int64_t k = 0; k < rows; ++k) {
    day = day + limits.step;
    write_day(day);
  }
  io::write_list(kTable, "  ");
  io::write_list(kTable, "           END OF CALCULATIONS.");
  // The table ends by closing unit 3, so nothing more is written to scan.txt after the closing
  // lines.
  io::close(kTable);
}

void dialogue_and_table() {
  // Only the degree array is cleared; write_day recomputes every scale value from it before each
  // use.
  degree_values.fill(0.0);
  write_hints();
  Limits limits;
  // Selection 2 asks all three limits again; the table then uses the last values typed.
  do {
    ask_limits(limits);
  } while (menu() == 2);
  write_table(limits);
}

}  // namespace scan
