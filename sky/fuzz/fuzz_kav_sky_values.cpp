// kav_sky's option values and command lines: the input is a command line,
// its arguments separated by zero bytes.
//
// The whole input and each argument are read as a date, a year and a time:
// a date that reads is written in the outputs' one form, which reads back as
// the same date; a year and a time keep to their ranges. Then the arguments
// go through the option parser, which must end with a status (2 for a usage
// error, 0 for --help or --version) or settings that hold together.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sky/run/dates.h"
#include "sky/cli/options.h"

namespace {

void check_values(const std::string& text) {
  std::int32_t y, m, d;
  if (sky::parse_date(text, y, m, d)) {
    std::int32_t y2, m2, d2;
    fuzzsupport::check(sky::parse_date(sky::date_text(y, m, d), y2, m2, d2) && y2 == y && m2 == m && d2 == d,
                       "a date does not read back from the form written");
  }
  if (sky::parse_year(text, y))
    fuzzsupport::check(y >= -sky::kYearLimit && y <= sky::kYearLimit, "a year beyond the limit");
  int hour, minute;
  if (sky::parse_time(text, hour, minute))
    fuzzsupport::check(hour * 60 + minute <= 1440 && minute < 60, "a time beyond 24:00");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* null = std::fopen("/dev/null", "w");
  static std::ostringstream help;  // --help and --version write here
  std::cout.rdbuf(help.rdbuf());
  help.str("");
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_values(input);
  std::vector<std::string> args = {"kav_sky"};
  for (std::size_t at = 0; at <= input.size() && args.size() < 40;) {
    const std::size_t end = std::min(input.find('\0', at), input.size());
    args.push_back(input.substr(at, end - at));
    check_values(args.back());
    at = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  sky::Settings s;
  const int status = sky::parse_options(static_cast<int>(args.size()), argv.data(), s, null);
  fuzzsupport::check(status == -1 || status == 0 || status == 2, "an unknown status");
  if (status == -1) {
    const sky::Request& r = s.request;
    fuzzsupport::check(r.from_year <= r.to_year, "years in the wrong order");
    fuzzsupport::check(r.hour * 60 + r.minute <= 1440, "a time beyond 24:00");
    fuzzsupport::check(!(r.csv_file == "-" && r.json_file == "-") || r.positions, "both outputs on standard output");
    fuzzsupport::check(r.command.size() == args.size(), "the command is not the arguments");
  }
  return 0;
}
