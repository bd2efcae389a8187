// kav_sky's command line: the words typed made into a request, and where
// the report goes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sky/run/request.h"

namespace sky {

// What the command line asks for: the request, and what only the program
// itself does with it.
struct Settings {
  Request request;
  bool quiet = false;                  // no progress bar; with an output on standard output, no report
  std::vector<std::string> warnings;   // options that have no effect, one line each
};

// Where the report goes: standard output, or standard error when the CSV,
// the JSON or the candidates take standard output ("-"), where --quiet
// leaves it out.
enum class ReportTo { Stdout, Stderr, Nowhere };
ReportTo report_to(const Settings& s);

// Parses argv into s. Returns -1 when the program is to run (s.warnings then
// holds a line for every option given that has no effect in the mode chosen);
// otherwise the exit status after --help or --version (0, text on standard
// output) or a usage error (2, one line on `messages`: an unknown option
// with the nearest valid one, a value that does not read, options that
// exclude each other).
int parse_options(int argc, char** argv, Settings& s, std::FILE* messages = stderr);

}  // namespace sky
