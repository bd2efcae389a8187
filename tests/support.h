// What the tests share: temporary folders, whole-file reads and writes, record
// splitting and joining, a console bound to files, the one way a built program
// is run as a process (on pipes or on a pseudo-terminal), the real SERIES85
// placed in a folder, a receiver of what a named pipe or a socket is sent,
// and a tolerance comparison that names routine, case, wanted and got.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <source_location>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dialogue/series.h"
#include "ephemeris/Lune.h"
#include "io/stop.h"
#include "io/units.h"

namespace testsupport {

// ---- files ----------------------------------------------------------------------

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The pieces of `text` between the `end` strings that close them; a last
// piece without its end is kept too (a file cut short).
inline std::vector<std::string> pieces(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = text.find(end, pos);
    if (at == std::string::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, at - pos));
    pos = at + end.size();
  }
  return out;
}

// Records of a file written with CR LF endings, without the endings.
inline std::vector<std::string> file_records(const std::string& text) { return pieces(text, "\r\n"); }

// Lines of console text (LF endings), without the endings.
inline std::vector<std::string> console_lines(const std::string& text) { return pieces(text, "\n"); }

// The records of a file written by the text layer, where every record must end
// with CR LF and no other LF may appear: each breach is a test failure.
inline std::vector<std::string> crlf_records(const std::string& bytes) {
  std::vector<std::string> recs;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) {
      ADD_FAILURE() << "last record has no line feed: '" << bytes.substr(at) << "'";
      recs.push_back(bytes.substr(at));
      break;
    }
    if (lf == at || bytes[lf - 1] != '\r') {
      ADD_FAILURE() << "record without CR before LF at byte " << lf;
      recs.push_back(bytes.substr(at, lf - at));
    } else {
      recs.push_back(bytes.substr(at, lf - 1 - at));
    }
    at = lf + 1;
  }
  return recs;
}

// n blanks.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The bytes of a file whose records are `records`, each ended with CR LF.
inline std::string crlf(const std::vector<std::string>& records) {
  std::string s;
  for (const std::string& r : records) s += r + "\r\n";
  return s;
}

// ---- folders --------------------------------------------------------------------

// A fresh folder under the system's temporary directory, removed with all it
// holds at the end (write permission given back first, so that a test that
// made it read-only still leaves nothing behind).
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kavtest-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + tmpl);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Puts the real lunar series file (the one the build makes) into `dir` as
// SERIES85; false when it is not available.
inline bool place_real_series(const std::string& dir) {
  if (!std::filesystem::exists(KAV_SERIES85)) return false;
  std::filesystem::copy_file(KAV_SERIES85, dir + "/SERIES85",
                             std::filesystem::copy_options::overwrite_existing);
  return true;
}

// A TempDir made the working directory for the test's life; the console reads
// `console_input` and writes to a file read back by console().
class Sandbox {
 public:
  explicit Sandbox(const std::string& console_input = "") {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    write_file("console.in", console_input);
    in_fd_ = ::open("console.in", O_RDONLY);
    out_fd_ = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    io::reset_units();
    io::bind_console(in_fd_, out_fd_);
  }
  ~Sandbox() {
    io::reset_units();
    ::close(in_fd_);
    ::close(out_fd_);
    std::filesystem::current_path(old_);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Everything written to the console so far.
  std::string console() {
    io::flush_all();
    return read_file(dir_.file("console.out"));
  }
  std::string file(const std::string& name) {
    io::flush_all();
    return read_file(dir_.file(name));
  }
  const std::string& dir() const { return dir_.path(); }
  // Closes the units left open (by a stop, say); the console stays on the files.
  void reset_units() {
    io::reset_units();
    io::bind_console(in_fd_, out_fd_);
  }

 private:
  TempDir dir_;  // made before, removed after the working directory is left
  std::filesystem::path old_;
  int in_fd_ = -1, out_fd_ = -1;
};

// Loads the real lunar series at level 3 (copied into the current folder);
// false when the file is not available.
inline bool load_real_series() {
  if (!place_real_series(".")) return false;
  dialogue::load_lunar_series(3);
  io::close(4);
  return true;
}

// The console reads `text` through the file `path` while this lives; then all
// units are closed and the console is back on the process's own descriptors.
class ConsoleReads {
 public:
  ConsoleReads(const std::string& path, const std::string& text) {
    write_file(path, text);
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    io::bind_console(fd_, -1);
  }
  ~ConsoleReads() {
    io::reset_units();
    ::close(fd_);
  }
  ConsoleReads(const ConsoleReads&) = delete;
  ConsoleReads& operator=(const ConsoleReads&) = delete;

 private:
  int fd_ = -1;
};

// Every test starts and ends with all numbered units closed and the console
// on the process's own descriptors, with a TempDir at hand.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { io::reset_units(); }
  void TearDown() override { io::reset_units(); }
  TempDir dir;
};

// Collects what arrives on a descriptor (a named pipe's reading end, or a
// listening socket whose first connection it takes) in a thread, until the
// writer closes. Open a pipe's end with O_NONBLOCK before the writer starts:
// the writer's open then goes through, and a writer that never comes makes
// a failure (nothing arrives for 30 s), not a hung test.
class Receiver {
 public:
  Receiver(int fd, bool listening) : thread_([this, fd, listening] { run(fd, listening); }) {}
  ~Receiver() {
    if (thread_.joinable()) thread_.join();
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  // Everything received, once the writer has closed.
  std::string take() {
    thread_.join();
    return got_;
  }

 private:
  static bool ready(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 30000) > 0;
  }
  void run(int fd, bool listening) {
    int from = fd;
    if (listening) {
      from = ready(fd) ? ::accept(fd, nullptr, nullptr) : -1;
      if (from < 0) return;
    }
    char buf[4096];
    while (ready(from)) {
      const ssize_t n = ::read(from, buf, sizeof buf);
      if (n > 0) got_.append(buf, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    if (from != fd) ::close(from);
  }
  std::string got_;
  std::thread thread_;
};

// ---- processes ------------------------------------------------------------------

// The built programs.
// A path inside the build folder. Appended rather than summed: GCC 12 warns
// falsely on the sum of a short build path and a literal.
inline std::string in_build(std::string_view relative) {
  std::string path(KAV_BIN_DIR);
  path.append(relative);
  return path;
}

inline const std::string kKavex = in_build("/search/kavex");
inline const std::string kScan = in_build("/scan/kav_scan");

struct ProcessResult {
  int status = -1;  // exit status, or 128 + signal, or -1 on time-out
  std::string out, err;
};

// How standard input reaches the program.
enum class Stdin {
  Pipe,      // a pipe: the input, then the end of input
  File,      // a regular file holding the input
  OpenPipe,  // a pipe that stays open, never written, until the program ends
};

// One run of a program: argv[0] is its path. `in_child`, when given, runs in
// the child just before the program starts (limits, signal dispositions,
// descriptors). When `signal` is set it is sent once standard output holds
// `signal_when_out_has`.
struct Command {
  std::vector<std::string> argv;
  std::string cwd = {};
  std::string input = {};
  Stdin stdin_kind = Stdin::Pipe;
  int timeout_ms = 120000;
  std::function<void()> in_child = {};
  int signal = 0;
  std::string signal_when_out_has = {};
};

inline long ms_since(const timespec& t0) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (t.tv_sec - t0.tv_sec) * 1000 + (t.tv_nsec - t0.tv_nsec) / 1000000;
}

inline int wait_status(pid_t pid, bool timed_out) {
  int st = 0;
  waitpid(pid, &st, 0);
  if (timed_out) return -1;
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return -2;
}

// Runs `c` with standard output and error captured; a run still going after
// the time limit is killed (status -1).
inline ProcessResult run(const Command& c) {
  std::vector<char*> args;
  for (const std::string& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  int in_file = -1;
  if (c.stdin_kind == Stdin::File) {
    FILE* f = std::tmpfile();  // unlinked at once: nothing is left behind
    if (!f) return {};
    in_file = ::dup(fileno(f));
    std::fclose(f);
    if (::write(in_file, c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size())) return {};
    ::lseek(in_file, 0, SEEK_SET);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_file >= 0 ? in_file : in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], in_file})
      if (fd >= 0) close(fd);
    if (chdir(c.cwd.c_str()) != 0) _exit(126);
    if (c.in_child) c.in_child();
    execv(args[0], args.data());
    _exit(127);
  }
  if (in_file >= 0) close(in_file);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  ProcessResult r;
  std::size_t written = 0;
  // An open pipe is held (and never written) until the program has ended.
  int held_in = -1;
  if (c.stdin_kind == Stdin::OpenPipe) {
    held_in = in[1];
    in[1] = -1;
  } else if (c.stdin_kind == Stdin::File || c.input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  bool timed_out = false, signalled = c.signal == 0;
  bool out_open = true, err_open = true;
  signal(SIGPIPE, SIG_IGN);
  while (out_open || err_open) {
    if (!signalled && r.out.find(c.signal_when_out_has) != std::string::npos) {
      kill(pid, c.signal);
      signalled = true;
    }
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    const long left = c.timeout_ms - ms_since(t0);
    if (left <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, n, static_cast<int>(left)) < 0) continue;
    for (int k = 0; k < n; ++k) {
      if (!fds[k].revents) continue;
      if (fds[k].fd == in[1]) {
        const ssize_t w = write(in[1], c.input.data() + written, c.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 || written == c.input.size()) {
          close(in[1]);
          in[1] = -1;
        }
        continue;
      }
      char buf[65536];
      const ssize_t got = read(fds[k].fd, buf, sizeof buf);
      if (got <= 0) {
        if (fds[k].fd == out[0]) out_open = false;
        if (fds[k].fd == err[0]) err_open = false;
        continue;
      }
      (fds[k].fd == out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  r.status = wait_status(pid, timed_out);
  if (held_in >= 0) close(held_in);
  return r;
}

// `program` without arguments in folder `cwd`, `input` on a pipe.
inline ProcessResult run_process(const std::string& program, const std::string& cwd,
                                 const std::string& input, int timeout_ms = 120000,
                                 const std::function<void()>& in_child = {}) {
  Command c;
  c.argv = {program};
  c.cwd = cwd;
  c.input = input;
  c.timeout_ms = timeout_ms;
  c.in_child = in_child;
  return run(c);
}

// A run on a pseudo-terminal (standard input, output and error all on it),
// answering prompts as a person would: for each (prompt, answer) pair it
// waits until the screen shows `prompt`, then types `answer` and Enter.
// argv[0] is the program's path; `columns` > 0 gives the terminal that many
// columns (24 rows). Returns everything the terminal showed (typed text
// echoed, line ends as CR LF) and the exit status; status -1 when a prompt
// never came.
inline ProcessResult run_on_terminal(const std::vector<std::string>& argv, const std::string& cwd,
                                     const std::vector<std::pair<std::string, std::string>>& dialogue,
                                     int timeout_ms = 60000, unsigned short columns = 0) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  const pid_t pid = forkpty(&master, nullptr, nullptr, columns > 0 ? &size : nullptr);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(args[0], args.data());
    _exit(127);
  }
  ProcessResult r;
  timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  std::size_t step = 0, seen_upto = 0;
  bool timed_out = false;
  for (;;) {
    if (step < dialogue.size()) {
      const std::size_t at = r.out.find(dialogue[step].first, seen_upto);
      if (at != std::string::npos) {
        seen_upto = at + dialogue[step].first.size();
        const std::string line = dialogue[step].second + "\r";
        if (write(master, line.data(), line.size()) < 0) break;
        ++step;
        continue;
      }
    }
    const long left = timeout_ms - ms_since(t0);
    if (left <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t got = read(master, buf, sizeof buf);
    if (got <= 0) break;  // the program ended (EIO on Linux)
    r.out.append(buf, static_cast<std::size_t>(got));
  }
  close(master);
  r.status = wait_status(pid, timed_out);
  return r;
}

// The same for a program run without arguments.
inline ProcessResult run_on_terminal(const std::string& program, const std::string& cwd,
                                     const std::vector<std::pair<std::string, std::string>>& dialogue,
                                     int timeout_ms = 60000) {
  return run_on_terminal(std::vector<std::string>{program}, cwd, dialogue, timeout_ms);
}

// SHA-256 of a file as lower-case hex, by the system's sha256sum run through
// run(); empty when it cannot be computed.
inline std::string sha256_of_file(const std::string& path) {
  Command c;
  c.argv = {"/usr/bin/sha256sum", path};
  c.cwd = ".";
  c.timeout_ms = 60000;
  const ProcessResult r = run(c);
  if (r.status != 0 || r.out.size() < 64) return "";
  return r.out.substr(0, 64);
}

// ---- stops ----------------------------------------------------------------------

// Runs f, which must stop, and returns the stop. When f returns instead, that
// is a failure at the caller's line and a Kind::Error stop with the text
// "<no stop>" comes back.
template <class F>
io::Stop stop_of(F&& f, const std::source_location& at = std::source_location::current()) {
  try {
    f();
  } catch (const io::Stop& s) {
    return s;
  }
  ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << "no stop";
  return {io::Stop::Kind::Error, "<no stop>"};
}

// ---- numbers --------------------------------------------------------------------

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A double with all its digits (%.17g): reads back as the same double.
inline std::string number_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// A value against an independent one within `tolerance`: a failure names the
// routine, the case, what was wanted and what came, with all their digits.
inline void expect_near(double got, double wanted, double tolerance, const std::string& routine,
                        const std::string& what,
                        const std::source_location& at = std::source_location::current()) {
  const double off = std::fabs(got - wanted);
  if (off <= tolerance) return;  // NaN fails
  std::ostringstream s;
  s << std::setprecision(17) << routine << " failed: " << what << ": wanted " << wanted << ", got " << got
    << " (off by " << std::setprecision(3) << off << ", tolerance " << tolerance << ")";
  ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << s.str();
}

}  // namespace testsupport
