// A request: what a run of the real-sky search is asked for (the horoscope,
// the years, the place and hour, the theories, the ephemeris, the outputs),
// as the command line and the Python module both build it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sky {

enum class Theory { Sky, Classic, Both };

// The ranges a request's values keep to (each face checks them with its own
// words before it builds a request).
inline constexpr double kLonLimitDeg = 180;       // east longitude -180 .. 180
inline constexpr double kLatLimitDeg = 90;        // latitude -90 .. 90
inline constexpr double kLowestHeightM = -1000;   // height above sea level, metres
inline constexpr double kHighestHeightM = 10000;
inline constexpr double kMaxToleranceDeg = 90;    // tolerance 0 .. 90
inline constexpr int kMaxStepDays = 1000000;      // the positions table's step, 1 ..
inline constexpr int kMaxTop = 1000000;           // the candidates a report lists, 0 ..

struct Request {
  std::string horoscope = "input.txt";    // the horoscope's file (or its name in messages)
  std::string format = "auto";            // the horoscope's layout: auto, input, toml
  int from_year = -3000, to_year = 1999;  // astronomical years, Julian calendar
  int hour = 12, minute = 0;              // local mean time (0:00 .. 24:00)
  double lon_deg = 0;                     // east longitude, -180 .. 180
  std::optional<double> lat_deg;          // set: topocentric
  double height_m = 0;
  std::optional<double> delta_t_s;        // set: fixed Delta T, seconds
  double tolerance_deg = 5;
  double tolerance_rad = 0;               // what the arc tests use (set_tolerance)
  bool tolerance_given = false;           // else the zodiac's default
  Theory theory = Theory::Both;
  bool theory_given = false;              // the theories named (the classic theory then needs its series)
  bool geometric = false, any_time = false, moshier = false;
  bool every_day = false;                 // the straightforward loop, no day filter
  std::string ephe_path, jpl_file, series_file;
  // The lunar series installed with the program that asks (beside kav_sky,
  // or in the Python package): the default after a SERIES85 beside the
  // horoscope. "" when there is none.
  std::string installed_series;
  bool series_beside_horoscope = true;  // a SERIES85 beside the horoscope comes first (kav_sky's habit)
  std::string csv_file, json_file;        // "-": standard output
  std::string candidates_file;            // the candidates as CSV ("-": standard output)
  int top = 10;                           // the candidates the report's summary lists
  bool positions = false;                 // the positions of a date instead of the search
  bool explain = false;                   // why a date fits or misses
  std::int32_t pos_year = 0, pos_month = 0, pos_day = 0;  // the date of the positions or the explanation
  bool span = false;                      // positions over the dates pos .. span: a table
  std::int32_t span_year = 0, span_month = 0, span_day = 0;
  int step_days = 1;                      // days between the table's dates
  std::string zodiac;                     // the table's zodiac ("": the horoscope's, if given)
  bool horoscope_given = false;           // a horoscope is named
  std::string chart_file;                 // the explanation's chart (SVG)
  std::vector<std::string> command;       // how the run was asked for, as words (the command line)
  std::string command_line;               // the same as one line, for the report
};

// What a request's values say together that no run can do; each face words
// it with its own names.
enum class RequestFault {
  None,
  YearsReversed,      // the first year after the last
  AnyTimeWithoutSky,  // any time of the day with the classic theory alone (it has no hours)
};
RequestFault request_fault(const Request& r);

// The tolerance of a run: deg, and in radians as the arc tests take it
// (5 degrees is the classic programs' own constant, to the bit).
void set_tolerance(Request& r, double deg);

}  // namespace sky
