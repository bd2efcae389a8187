// Ways out of a program, as whole processes: stops with and without a
// message, run-time error reports, floating-point traps, the end of console
// input, failed writes and termination signals. Each runs io_probe in a
// scratch directory and checks exit status, standard output, standard error
// and the records left in out.txt.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support.h"

#ifndef KAV_IO_PROBE
#error "KAV_IO_PROBE must name the io_probe program"
#endif

namespace {
namespace test_io_stops {

using testsupport::crlf_records;
using testsupport::read_file;
using testsupport::Stdin;

// Exit status, or the signal that ended the program (status 128 + signal).
bool exited(const testsupport::ProcessResult& r) { return r.status >= 0 && r.status < 128; }

class IoStops : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  // Runs io_probe with args in dir, standard input given `how`; standard
  // output goes to `stdout_path` when one is named (then r.out stays empty);
  // `signal_when` (when set) is sent once standard output holds `ready`. A
  // hang is a failure (status -1), not a stuck test.
  testsupport::ProcessResult run(const std::vector<std::string>& args, const std::string& input = "",
                                 Stdin how = Stdin::File, const char* stdout_path = nullptr,
                                 int signal_when = 0, const std::string& ready = "") {
    std::filesystem::remove(dir.file("out.txt"));  // each run's records are its own
    testsupport::Command c;
    c.argv = {KAV_IO_PROBE};
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.cwd = dir.path();
    c.input = input;
    c.stdin_kind = how;
    c.timeout_ms = 20000;
    c.signal = signal_when;
    c.signal_when_out_has = ready;
    if (stdout_path) {
      const std::string path = stdout_path;
      c.in_child = [path] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        ::dup2(fd, 1);
        ::close(fd);
      };
    }
    return testsupport::run(c);
  }

  // Runs io_probe as run() does; it must end by itself (not by a signal, not
  // killed at the time limit) with `status` and `out` on standard output.
  // Returns the run for the checks of the caller's own.
  testsupport::ProcessResult ends(const std::vector<std::string>& args, int status, const std::string& out,
                                  const std::string& input = "", Stdin how = Stdin::File) {
    const testsupport::ProcessResult r = run(args, input, how);
    EXPECT_NE(r.status, -1) << "no end within the time limit";
    EXPECT_TRUE(exited(r));
    EXPECT_EQ(r.status, status);
    EXPECT_EQ(r.out, out);
    return r;
  }

  std::vector<std::string> out_txt() { return crlf_records(read_file(dir.file("out.txt"))); }

  static std::vector<std::string> records(int n) {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) {
      std::string num = std::to_string(i);
      v.push_back(" record " + std::string(7 - num.size(), ' ') + num);
    }
    return v;
  }
};

// "\nrun-time error F1234: READ(name)\n- description\n"
std::regex io_report(const std::string& statement_and_unit) {
  return std::regex("\nrun-time error F[0-9]{4}: " + statement_and_unit + "\n- [^\n]+\n");
}
std::regex math_report(const std::string& kind) {
  return std::regex("\nrun-time error M[0-9]{4}: MATH\n- floating-point error: " + kind + "\n");
}

// Ends with status 0: the console as shown, nothing on standard error, and
// the records written before (none in message-blank, which writes none).
TEST_F(IoStops, NormalEnds) {
  struct Case {
    const char* mode;
    const char* out;
    int records;
  };
  const Case cases[] = {
      {"message", "shown\nTERMINATED BY USER\n", 3},
      {"message-blank", " Error in Kepler equation\n", 0},  // leading blanks kept
      {"plain", "shown\nStop - Program terminated.\n", 3},
      {"return", "Stop - Program terminated.\n", 3},
      {"underflow", "Stop - Program terminated.\n", 3},  // underflow and inexact pass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const testsupport::ProcessResult r = ends({c.mode}, 0, c.out);
    EXPECT_EQ(r.err, "");
    if (c.records > 0) {
      EXPECT_EQ(out_txt(), records(c.records));
    }
  }
}

TEST_F(IoStops, FailureLineIsOneLineOnStandardErrorWithStatus1) {
  const testsupport::ProcessResult r = ends({"failure-line"}, 1, "shown\n");
  EXPECT_EQ(r.err, "ephemeris: no files in /nowhere/\n");
  EXPECT_EQ(out_txt(), records(3));
}

TEST_F(IoStops, FailedOpenWithoutBranchIsARunTimeError) {
  const testsupport::ProcessResult r = ends({"open-old"}, 1, "");
  EXPECT_TRUE(std::regex_match(r.err, io_report("OPEN\\(missing\\.txt\\)"))) << r.err;
  EXPECT_EQ(out_txt(), records(3));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.txt")));
}

TEST_F(IoStops, ConsoleReads) {
  struct Case {
    const char* mode;
    const char* input;
    Stdin how;
    int status;
    std::string out;  // the console after the prompt
  };
  const Case cases[] = {
      {"read-list", "2.5\n", Stdin::File, 0, "got       2.500000000000000\nStop - Program terminated.\n"},
      {"read-list", "\n\n  7 junk\n", Stdin::File, 0,
       "got       7.000000000000000\nStop - Program terminated.\n"},
      {"read-list", "1e-310\n", Stdin::File, 0,  // underflow to a subnormal passes
       "got  9.999999999999969E-311\nStop - Program terminated.\n"},
      // End of console input, and input errors: the report, status 1, no hang.
      {"read-list", "", Stdin::File, 1, ""},
      {"read-list", "\n   \n", Stdin::File, 1, ""},
      {"read-list", "", Stdin::Pipe, 1, ""},
      {"read-list", "abc\n", Stdin::File, 1, ""},
      {"read-list", "1.8e308\n", Stdin::File, 1, ""},  // an input error, not a math fault
      {"read-a", "\n", Stdin::File, 0, "answer  \nStop - Program terminated.\n"},
      {"read-a", "12\n", Stdin::File, 0, "answer 1\nStop - Program terminated.\n"},
      {"read-a", "", Stdin::File, 1, ""},
      {"read-a", "", Stdin::Pipe, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " with input '" + c.input + "'");
    const std::string prompt = std::string(c.mode) == "read-list"
                                   ? "Enter step in days\n"
                                   : " PLEASE, TYPE THE SELECTION NUMBER AND <ENTER>\n";
    const testsupport::ProcessResult r = ends({c.mode}, c.status, prompt + c.out, c.input, c.how);
    if (c.status == 0)
      EXPECT_EQ(r.err, "");
    else
      EXPECT_TRUE(std::regex_match(r.err, io_report("READ\\(console\\)"))) << r.err;
  }
}

TEST_F(IoStops, FloatingPointFaultsEndTheProgramKeepingEveryRecord) {
  struct Case {
    const char* mode;
    const char* kind;
  };
  for (const Case& c : {Case{"divide", "divide by zero"}, Case{"invalid", "invalid"},
                        Case{"overflow", "overflow"}}) {
    SCOPED_TRACE(c.mode);
    // More records than any buffer holds, and a few.
    for (int n : {5, 120000}) {
      const testsupport::ProcessResult r = ends({c.mode, std::to_string(n)}, 1, "shown\n");
      EXPECT_TRUE(std::regex_match(r.err, math_report(c.kind))) << r.err;
      EXPECT_EQ(out_txt(), records(n));
    }
  }
}

TEST_F(IoStops, FailedWritesAreReportedNotHidden) {
  {
    const testsupport::ProcessResult r = run({"full"});
    ASSERT_NE(r.status, -1) << "no end within the time limit";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WRITE(/dev/full)"), std::string::npos) << r.err;
  }
  {
    const testsupport::ProcessResult r = run({"plain"}, "", Stdin::File, "/dev/full");
    ASSERT_NE(r.status, -1) << "no end within the time limit";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WRITE(console)"), std::string::npos) << r.err;
    EXPECT_EQ(out_txt(), records(3));
  }
}

TEST_F(IoStops, TerminationSignalKeepsTheRecords) {
  const testsupport::ProcessResult r = run({"wait", "50000"}, "", Stdin::OpenPipe, nullptr, SIGTERM, "ready\n");
  ASSERT_NE(r.status, -1) << "no end within the time limit";
  EXPECT_FALSE(exited(r));
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(out_txt(), records(50000));
}

}  // namespace test_io_stops
}  // namespace
