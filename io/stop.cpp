/*
 * Turns every way a program can end into a thrown Stop, and at the entry point turns that Stop
 * into output and an exit status. run_program installs the signal handlers and floating-point
 * traps, runs the body, catches a Stop or any std::exception, and hands it to finish. finish first
 * closes every unit, so a write error found while closing can replace a normal ending. The signal
 * handlers flush records through the signal-safe path and end the process themselves, never
 * returning to the body. fault_report builds the "F" report text that fail throws.
 */
#include "io/stop.h"

#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "io/unit_internal.h"
#include "io/units.h"

namespace io {

void stop(std::string_view message) { throw Stop{Stop::Kind::Message, std::string(message)}; }

void stop() { throw Stop{Stop::Kind::Plain, {}}; }

// The third field sets failure, so exit_status gives 1 while the message shows exactly as with
// stop.
void failure_stop(std::string_view message) {
  throw Stop{Stop::Kind::Message, std::string(message), true};
}

void failure_stop() { throw Stop{Stop::Kind::Plain, {}, true}; }

// The text is kept without its line break; finish adds it after writing the line to standard
// error.
void fail_line(std::string_view line) { throw Stop{Stop::Kind::Failure, std::string(line)}; }

namespace {

const char* statement_name(Statement s) {
  switch (s) {
    case Statement::Open: return "OPEN";
    case Statement::Read: return "READ";
    case Statement::Write: return "WRITE";
    case Statement::Close: return "CLOSE";
  }
  return "?";
}

const char* fault_text(Fault f) {
  switch (f) {
    case Fault::FileNotFound: return "file not found";
    case Fault::CannotOpen: return "cannot open or create the file";
    case Fault::UnitNotOpen: return "unit is not open";
    case Fault::EndOfFile: return "end of file";
    case Fault::BadNumber: return "not a number";
    case Fault::NumberRange: return "number out of range";
    case Fault::BadText: return "bad text value";
    case Fault::Capacity: return "more records than the program has room for";
    case Fault::RecordTooLong: return "record too long";
    case Fault::WriteFailed: return "write failed";
    case Fault::CloseFailed: return "close failed";
    case Fault::FormatMismatch: return "more values than the format has descriptors";
  }
  return "input/output error";
}

// False when the descriptor refused the bytes (closed, full).
bool write_all(int fd, const char* p, std::size_t n) {
  // write may take fewer bytes than asked, so the loop resumes from where it stopped; a zero or
  // negative return, an interrupted call included, ends with false.
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

void write_str(int fd, const char* s) { write_all(fd, s, std::strlen(s)); }

// Floating-point trap: every record out, the "M" report, status 1.
void on_fpe(int, siginfo_t* info, void*) {
  // Records go out first because _exit below skips destructors and stdio flushing.
  internal::flush_all_signal_safe();
  const char* report = "\nrun-time error M6005: MATH\n- floating-point error: arithmetic fault\n";
  // Only these si_code values pick a specific report; any other code keeps the M6005 text.
  switch (info->si_code) {
    case FPE_FLTDIV:
      report = "\nrun-time error M6001: MATH\n- floating-point error: divide by zero\n";
      break;
    case FPE_FLTINV:
      report = "\nrun-time error M6002: MATH\n- floating-point error: invalid\n";
      break;
    case FPE_FLTOVF:
      report = "\nrun-time error M6003: MATH\n- floating-point error: overflow\n";
      break;
    case FPE_INTDIV:
      report = "\nrun-time error M6004: MATH\n- floating-point error: integer divide by zero\n";
      break;
    default:
      break;
  }
  write_str(2, report);
  _exit(1);
}

// Interrupted from outside, or crashed: keep what was written, then end as
// the signal says.
void on_terminate(int sig) {
  internal::flush_all_signal_safe();
  // Restoring the default action and raising again ends the process by the same signal, so its
  // parent sees the real cause rather than an exit status.
  signal(sig, SIG_DFL);
  raise(sig);
}

// An action that blocks no further signals, with the given flags; the caller
// sets the handler.
struct sigaction action_with(int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  return sa;
}

void install_handlers() {
  // SA_SIGINFO is what makes on_fpe receive the siginfo_t whose si_code selects the report.
  struct sigaction sa = action_with(SA_SIGINFO);
  sa.sa_sigaction = on_fpe;
  sigaction(SIGFPE, &sa, nullptr);
  // Interrupted from outside, or a crash: the records written so far are kept.
  struct sigaction st = action_with(SA_RESETHAND);
  st.sa_handler = on_terminate;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGABRT, SIGILL}) sigaction(sig, &st, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, reported
  signal(SIGXFSZ, SIG_IGN);  // so is a file-size limit (EFBIG), not a silent kill
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
}

// Show how the program ended; returns the exit status.
int finish(const Stop& s) {
  // Traps go off before the closing and writing below, so that work cannot raise SIGFPE during the
  // ending.
  fedisableexcept(FE_ALL_EXCEPT);
  const std::string write_error = internal::close_all_at_exit();
  // A close-time write error overrides a Message or Plain ending with status 1; an Error or
  // Failure keeps its own report, and the close error is not shown.
  if (!write_error.empty() && s.kind != Stop::Kind::Error && s.kind != Stop::Kind::Failure) {
    write_str(2, "\n");
    write_all(2, write_error.data(), write_error.size());
    return 1;
  }
  switch (s.kind) {
    case Stop::Kind::Message:
      write_all(1, s.text.data(), s.text.size());
      write_str(1, "\n");
      return s.exit_status();
    case Stop::Kind::Plain:
      write_str(1, "Stop - Program terminated.\n");
      return s.exit_status();
    case Stop::Kind::Error:
      write_str(2, "\n");
      write_all(2, s.text.data(), s.text.size());
      return 1;
    case Stop::Kind::Failure:
      write_all(2, s.text.data(), s.text.size());
      write_str(2, "\n");
      return 1;
  }
  return 1;
}

}  // namespace

std::string one_line(const Stop& s) {
  // Example: a Message stop with text "\n  Done \n" becomes "   Done  " after the replacement,
  // then "Done" after trimming.
  std::string line = s.kind == Stop::Kind::Plain ? std::string("Stop - Program terminated.") : s.text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  const std::size_t first = line.find_first_not_of(' ');
  // An empty or all-blank text gives an empty line.
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

namespace {

// The detail may quote what was read: a byte outside printable ASCII shows
// as \xHH and a long detail is cut after kMaxDetail characters, so that a
// line of binary data or of a megabyte still gives a short, plain report.
void append_detail(std::string& r, std::string_view detail) {
  constexpr std::size_t kMaxDetail = 160;
  std::size_t shown = 0;
  for (const char ch : detail) {
    // Each escape counts as 4 toward the limit, so the cut is checked per source byte: 159
    // printable bytes and one control byte reach 163, and any further byte brings "...".
    if (shown >= kMaxDetail) {
      r += "...";
      return;
    }
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7f) {
      r += ch;
      ++shown;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      r += "\\x";
      r += kHex[c >> 4];
      r += kHex[c & 15];
      shown += 4;
    }
  }
}

}  // namespace

std::string fault_report(Fault fault, Statement statement, std::string_view file_name,
                         std::string_view detail) {
  char num[8];
  // The enum value is the report number, e.g. Fault::BadNumber (2002) gives "run-time error F2002:
  // READ(name)" followed by "- not a number".
  std::snprintf(num, sizeof num, "%04d", static_cast<int>(fault));
  std::string r = "run-time error F";
  r += num;
  r += ": ";
  r += statement_name(statement);
  r += '(';
  r += file_name;
  r += ")\n- ";
  r += fault_text(fault);
  if (!detail.empty()) {
    r += ": ";
    append_detail(r, detail);
  }
  r += '\n';
  return r;
}

void fail(Fault fault, Statement statement, std::string_view file_name, std::string_view detail) {
  // An Error stop; finish writes a line break before this report on standard error.
  throw Stop{Stop::Kind::Error, fault_report(fault, statement, file_name, detail)};
}

int run_program(void (*body)()) {
  install_handlers();
  try {
    body();
  } catch (const Stop& s) {
    return finish(s);
  } catch (const std::exception& e) {
    // Any other standard exception still ends through finish, as an F9999 report carrying its
    // what() text.
    return finish(Stop{Stop::Kind::Error, std::string("run-time error F9999: internal\n- ") +
                                               e.what() + "\n"});
  }
  // A body that returns normally ends exactly as a plain stop.
  return finish(Stop{Stop::Kind::Plain, {}});
}

#ifndef KAV_VERSION
#error "KAV_VERSION is set by the build (the project version)"
#endif

std::string_view version() { return KAV_VERSION; }

int run_program(int argc, const char* const* argv, std::string_view name, std::string_view usage,
                void (*body)()) {
  if (argc <= 1) return run_program(body);
  const std::string_view arg = argv[1];
  // A failed write of the usage turns status 0 into 1.
  if (argc == 2 && arg == "--help") return write_all(1, usage.data(), usage.size()) ? 0 : 1;
  if (argc == 2 && arg == "--version") {
    std::string line(name);
    line += ' ';
    line += version();
    line += '\n';
    return write_all(1, line.data(), line.size()) ? 0 : 1;
  }
  // Any other argument list never runs the body: usage goes to standard error with status 2.
  write_all(2, usage.data(), usage.size());
  return 2;
}

}  // namespace io
