// Stops and run-time error reports: the one way the programs end.
//
// Library code never exits. It raises an io::Stop (a C++ exception); the
// program's entry point, io::run_program(), shows it, makes sure every record
// written so far is in its file, and returns the exit status. Tests call the
// routines in-process and catch the Stop.
#pragma once

#include <string>
#include <string_view>

namespace io {

struct Stop {
  enum class Kind {
    Message,  // stop with a message: the text on standard output
    Plain,    // plain stop: "Stop - Program terminated."
    Error,    // run-time or floating-point error report on standard error, status 1
    Failure   // one line on standard error naming what failed and where, status 1
  };
  Kind kind;
  std::string text;  // Message: the message; Error: the report lines; Failure: the line
                     // without its line break; Plain: empty
  // A Message or Plain stop that reports a failure (a value out of range, an
  // inconsistent state): shown the same way, but status 1, so that a script
  // can tell a failed run from a search that found nothing.
  bool failure = false;
  int exit_status() const {
    return kind == Kind::Error || kind == Kind::Failure || failure ? 1 : 0;
  }
};

// Stop with a message, shown character for character (leading blanks too);
// status 0 (the end the user chose, or a normal end).
[[noreturn]] void stop(std::string_view message);
// The plain stop, status 0.
[[noreturn]] void stop();
// A failure of the newer programs: the one line (no line break in it) goes to
// standard error as it stands, with no blank line before it; status 1.
[[noreturn]] void fail_line(std::string_view line);

// The same two stops for a failure: shown alike, status 1.
[[noreturn]] void failure_stop(std::string_view message);
[[noreturn]] void failure_stop();

// Run-time error numbers: the four digits after "F" in a report. The
// description printed after "- " is the fixed text of the number, then, when a
// detail is given, ": " and the detail (line numbers, the offending field).
//
//   F1001 OPEN   file not found                 (opening in old mode)
//   F1002 OPEN   cannot open or create the file (system reason as detail)
//   F1003 any    unit is not open
//   F2001 READ   end of file
//   F2002 READ   not a number
//   F2003 READ   number out of range
//   F2004 READ   bad text value
//   F2005 READ   more records than the program has room for
//   F2006 READ   record too long                (longer than io::max_record)
//   F3001 WRITE  write failed                   (system reason as detail)
//   F4001 CLOSE  close failed
//   F5001 WRITE  more values than the format has descriptors (program fault)
//
// Floating-point traps report "M" numbers with ": MATH":
//   M6001 divide by zero, M6002 invalid, M6003 overflow, M6004 integer divide
//   by zero, M6005 other arithmetic fault.
// By the statement they come from, as listed above.
enum class Fault : int {
  FileNotFound = 1001, CannotOpen, UnitNotOpen,
  EndOfFile = 2001, BadNumber, NumberRange, BadText, Capacity, RecordTooLong,
  WriteFailed = 3001,
  CloseFailed = 4001,
  FormatMismatch = 5001,
};

enum class Statement { Open, Read, Write, Close };

// Raise the run-time error report for a failed statement on the named file.
[[noreturn]] void fail(Fault fault, Statement statement, std::string_view file_name,
                       std::string_view detail = {});

// The report text of fail(), without the leading line break (for tests).
std::string fault_report(Fault fault, Statement statement, std::string_view file_name,
                         std::string_view detail = {});

// Program entry: enables the floating-point traps (divide by zero, invalid,
// overflow), routes SIGINT/SIGTERM/SIGHUP so that written records survive,
// runs body, shows how it ended and returns the exit status for main().
// A body that returns normally counts as a plain stop.
int run_program(void (*body)());

// Program entry with the command line, for programs that take no arguments
// but answer --help and --version. argv[0] is the program's path; name is
// the program's own name for the version line. With no argument: exactly
// run_program(body). "--help": usage on standard output, status 0.
// "--version": "<name> <version>" on standard output, status 0. Any other
// argument, or more than one: usage on standard error, status 2. Only the
// run with no argument creates, opens or replaces any file.
int run_program(int argc, const char* const* argv, std::string_view name, std::string_view usage,
                void (*body)());

// A stop as one line of text, for the programs that report an ending in one
// line (kav_sky, the makers of tables): the line breaks of its text become
// blanks and blanks at both ends are dropped; a plain stop gives
// "Stop - Program terminated.".
std::string one_line(const Stop& s);

// The version of the programs, as set in the build (e.g. "1.0.0").
std::string_view version();

}  // namespace io
