// Units: the console and numbered files, opened by name in the working
// directory, read and written record by record.
//
// Files: every record ends with CR LF. Records are buffered for speed and
// reach the file on close, on every stop, error report, floating-point trap
// and on SIGINT/SIGTERM/SIGHUP; nothing written before the program ends is
// lost. On reading, a record ends at LF and a CR before the LF is dropped.
//
// Console: a record is shown without its first character (the carriage
// control blank), followed by a line break. On a terminal every record is
// shown at once. Into a file or a pipe the records go in blocks: flushed
// before every read of the console, when 0.2 s have passed since the last
// block and another record is written, and at every way out.
#pragma once

#include <cstddef>
#include <string_view>

namespace io {

// Unit number of the console: reads take standard input, writes standard output.
inline constexpr int console = 0;
// Highest numbered unit (units 1 .. max_unit may be bound to files).
inline constexpr int max_unit = 9;
// Longest record read from any unit, console included: 64 KiB of characters
// before its line end. A longer one is refused (F2006) as soon as it passes
// the limit, so that an input without line ends (/dev/zero, a binary file)
// cannot fill the memory. The programs' records are at most a few hundred
// characters long.
inline constexpr std::size_t max_record = 65536;

enum class OpenMode {
  Replace,      // empty the file the name leads to (links followed), or create it;
                // a device, a named pipe or a socket is written straight through
  Old,          // the file must exist
  Unspecified   // open an existing file, or create an empty one
};

// Open without an error branch: a failure raises the run-time error report.
void open(int unit, std::string_view name, OpenMode mode);
// Open with an error branch: returns false on failure, nothing reported.
bool try_open(int unit, std::string_view name, OpenMode mode);
// Bind a numbered unit to a descriptor opened elsewhere (an unnamed scratch
// file, say), read and written as the descriptor allows; the unit owns it
// from then on and closes it. name: the file's name in reports.
void open_descriptor(int unit, int fd, std::string_view name);
// Close a numbered unit; the file stays. Closing a unit that is not open does nothing.
void close(int unit);
bool is_open(int unit);
// The file name of an open unit, "console" for unit 0.
std::string_view unit_name(int unit);

// Write one record (its first character is the carriage-control blank).
void write_record(int unit, std::string_view record);

// Read the next record of a unit into `record` (valid until the next read of
// that unit). Returns false at the end of the file. The console is flushed first.
// A record longer than max_record raises F2006 naming the unit's file and the
// record's number.
bool read_record(int unit, std::string_view& record);
// Passes over the UTF-8 byte-order mark (EF BB BF) that some editors write at
// the start of a text file, when the unit's file begins with one and nothing
// has been read from it yet; otherwise does nothing. The mark is no part of
// the first record. Numbered units only.
void skip_byte_order_mark(int unit);
// 1-based number of the record last read from the unit (0 before the first).
long record_number(int unit);

// Write out every buffered record of every unit (console included).
void flush_all();

// Bind the console to other descriptors (tests); -1 keeps the current one.
void bind_console(int in_fd, int out_fd);
// Close every numbered unit and restore the console to descriptors 0 and 1,
// dropping buffered console input (tests).
void reset_units();

}  // namespace io
