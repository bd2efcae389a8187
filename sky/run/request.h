// kav_sky's command line: the settings of a run and their parsing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kavsky {

enum class Theory { Sky, Classic, Both };

struct Settings {
  std::string horoscope = "input.txt";
  int from_year = -3000, to_year = 1999;  // astronomical years, Julian calendar
  int hour = 12, minute = 0;              // local mean time (0:00 .. 24:00)
  double lon_deg = 0;                     // east longitude, -180 .. 180
  std::optional<double> lat_deg;          // set: topocentric
  double height_m = 0;
  std::optional<double> delta_t_s;        // set: fixed Delta T, seconds
  double tolerance_deg = 5;
  double tolerance_rad = 0;               // what the stretch tests use
  bool tolerance_given = false;           // --tolerance on the command line (else the zodiac's default)
  std::string format = "auto";            // the horoscope's layout: auto, input, toml
  Theory theory = Theory::Both;
  bool theory_given = false;              // --theory on the command line
  bool geometric = false, any_time = false, moshier = false, quiet = false;
  bool every_day = false;                 // the straightforward loop, no day filter
  std::string ephe_path, jpl_file, series_file;
  std::string csv_file, json_file;        // "-": standard output
  std::string candidates_file;            // --candidates: the candidates as CSV ("-": standard output)
  int top = 10;                           // the candidates the report's summary lists
  bool positions = false;                 // --positions DATE instead of the search
  bool explain = false;                   // --explain DATE: why the date fits or misses
  std::int32_t pos_year = 0, pos_month = 0, pos_day = 0;  // the date of --positions or --explain
  bool span = false;                      // --positions FROM --to-date TO: a table of dates
  std::int32_t span_year = 0, span_month = 0, span_day = 0;  // TO
  int step_days = 1;                      // --step: days between the table's dates
  std::string zodiac;                     // --zodiac NAME: the table's zodiac ("": the horoscope's, if given)
  bool horoscope_given = false;           // the horoscope named on the command line
  std::string chart_file;                 // --chart FILE with --explain
  std::vector<std::string> command;       // the arguments as typed, argv[0] first
  std::string command_line;               // the same quoted for a shell, for the report
  std::vector<std::string> warnings;      // options that have no effect, one line each
};

// Where the report goes: standard output, or standard error when the CSV,
// the JSON or the candidates take standard output ("-"), where --quiet
// leaves it out.
enum class ReportTo { Stdout, Stderr, Nowhere };
ReportTo report_to(const Settings& s);

// Parses argv into s. Returns -1 when the program is to run (s.warnings then
// holds a line for every option given that has no effect in the mode chosen);
// otherwise the exit status after --help or --version (0, text on standard
// output) or a usage error (2, one line on standard error: an unknown option
// with the nearest valid one, a value that does not read, options that
// exclude each other). Usage errors go to `messages`.
int parse_options(int argc, char** argv, Settings& s, std::FILE* messages = stderr);

// The tolerance of a run: deg, and in radians as the stretch tests take it
// (5 degrees is the classic programs' own constant, to the bit).
void set_tolerance(Settings& s, double deg);

// "-0500-03-04" style: a sign for years before 0, four digits at least.
std::string date_text(std::int32_t year, std::int32_t month, std::int32_t day);

}  // namespace kavsky
