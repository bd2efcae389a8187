#include "io/units.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "io/stop.h"
#include "io/unit_internal.h"

namespace io {
namespace {

constexpr std::size_t kFileBuffer = 1 << 18;    // records of a file unit
constexpr std::size_t kConsoleBuffer = 1 << 16;  // console output when not a terminal
constexpr std::size_t kReadChunk = 1 << 16;
static_assert(kReadChunk <= max_record, "a record inside one read buffer is never too long");

struct Unit {
  bool open = false;
  std::string name;
  int fd = -1;
  bool console = false;
  // Output side: complete records only, up to `len`; the signal handlers read it.
  char* out = nullptr;
  std::size_t cap = 0;
  volatile std::size_t len = 0;
  int out_fd = -1;
  bool tty = false;
  long last_flush_ms = 0;
  // Input side. A file unit marks the line feeds of each buffer filled, one
  // bit per character, so that finding a record's end costs a few
  // instructions, not a search.
  char* in = nullptr;
  std::uint64_t* line_feeds = nullptr;  // file units: kReadChunk / 64 words
  std::size_t in_pos = 0, in_end = 0;
  bool in_eof = false;
  std::string line;
  long recno = 0;
};

Unit units[max_unit + 1];

long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void init_console() {
  Unit& c = units[console];
  if (c.open) return;
  c.open = true;
  c.console = true;
  c.name = "console";
  c.fd = 0;
  c.out_fd = 1;
  c.tty = isatty(1) == 1;
  c.cap = kConsoleBuffer;
  c.out = new char[c.cap];
  c.in = new char[kReadChunk];
  c.last_flush_ms = now_ms();
}

Unit& unit_for(int u, Statement st) {
  if (u < 0 || u > max_unit) fail(Fault::UnitNotOpen, st, "unit " + std::to_string(u));
  if (u == console) init_console();
  Unit& x = units[u];
  if (!x.open) fail(Fault::UnitNotOpen, st, "unit " + std::to_string(u));
  return x;
}

// Writes everything buffered; returns 0 or an errno value.
int write_out(Unit& x) {
  std::size_t done = 0;
  const std::size_t n = x.len;
  while (done < n) {
    const ssize_t w = ::write(x.out_fd, x.out + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(w);
  }
  x.len = 0;
  return 0;
}

// Flush with the termination signals held off, so that their handler never
// writes the same records a second time.
int flush_unit(Unit& x) {
  if (x.len == 0) return 0;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  const int err = write_out(x);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (x.console) x.last_flush_ms = now_ms();
  return err;
}

void flush_or_fail(Unit& x) {
  if (const int err = flush_unit(x)) {
    x.len = 0;
    fail(Fault::WriteFailed, Statement::Write, x.name, std::strerror(err));
  }
}

void append(Unit& x, const char* p, std::size_t n) {
  if (x.len + n > x.cap) flush_or_fail(x);
  if (n > x.cap) {  // a huge record: straight through
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w = ::write(x.out_fd, p + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        fail(Fault::WriteFailed, Statement::Write, x.name, std::strerror(errno));
      }
      done += static_cast<std::size_t>(w);
    }
    return;
  }
  std::memcpy(x.out + x.len, p, n);
  std::atomic_signal_fence(std::memory_order_release);
  x.len = x.len + n;
}

void release(Unit& x) {
  delete[] x.out;
  delete[] x.in;
  delete[] x.line_feeds;
  x = Unit{};
}

// A numbered unit on an open descriptor.
void bind(Unit& x, int fd, std::string_view name) {
  x.open = true;
  x.name = name;
  x.fd = fd;
  x.out_fd = fd;
  x.cap = kFileBuffer;
  x.out = new char[x.cap];
  x.in = new char[kReadChunk];
  x.line_feeds = new std::uint64_t[kReadChunk / 64];
}

// Replace writes the file the name leads to in place, emptied first: a
// symbolic link stays a link and its target gets the records, every hard link
// sees them, the file keeps its mode, owner and group; a device, a named pipe
// or a socket is written straight through, never truncated or replaced; a
// file that may not be written is refused, not replaced. In place rather than under a temporary name renamed at the end: the
// programs write their reports as they go, and everything written before any
// way out (a stop, a trap, a signal, a crash) must be in the file, which a
// rename would have to follow on every one of those ways.
int open_replacing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return internal::open_through(path.c_str(), st.st_mode);
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

bool try_open(int u, std::string_view name, OpenMode mode) {
  if (u < 1 || u > max_unit) return false;
  close(u);
  const std::string path(name);
  int fd = -1;
  switch (mode) {
    case OpenMode::Replace:
      fd = open_replacing(path);
      break;
    case OpenMode::Old:
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case OpenMode::Unspecified:
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      break;
  }
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  bind(units[u], fd, path);
  return true;
}

void open_descriptor(int u, int fd, std::string_view name) {
  if (u < 1 || u > max_unit) fail(Fault::UnitNotOpen, Statement::Open, "unit " + std::to_string(u));
  close(u);
  bind(units[u], fd, name);
}

void open(int u, std::string_view name, OpenMode mode) {
  if (try_open(u, name, mode)) return;
  const int err = errno;
  if (mode == OpenMode::Old && err == ENOENT) fail(Fault::FileNotFound, Statement::Open, name);
  fail(Fault::CannotOpen, Statement::Open, name, std::strerror(err));
}

void close(int u) {
  if (u < 1 || u > max_unit || !units[u].open) return;
  Unit& x = units[u];
  const int err = flush_unit(x);
  const std::string name = x.name;
  const int cerr = ::close(x.fd) == 0 ? 0 : errno;
  release(x);
  if (err) fail(Fault::WriteFailed, Statement::Write, name, std::strerror(err));
  if (cerr) fail(Fault::CloseFailed, Statement::Close, name, std::strerror(cerr));
}

bool is_open(int u) {
  if (u == console) return true;
  return u >= 1 && u <= max_unit && units[u].open;
}

std::string_view unit_name(int u) {
  if (u == console) return "console";
  if (u < 1 || u > max_unit || !units[u].open) return "";
  return units[u].name;
}

void write_record(int u, std::string_view rec) {
  Unit& x = unit_for(u, Statement::Write);
  if (x.console) {
    // The first character is carriage control: not shown.
    if (!rec.empty()) rec.remove_prefix(1);
    if (x.len + rec.size() + 1 > x.cap) flush_or_fail(x);
    if (rec.size() + 1 > x.cap) {
      append(x, rec.data(), rec.size());
      append(x, "\n", 1);
    } else {
      std::memcpy(x.out + x.len, rec.data(), rec.size());
      x.out[x.len + rec.size()] = '\n';
      std::atomic_signal_fence(std::memory_order_release);
      x.len = x.len + rec.size() + 1;
    }
    // A person watching a terminal sees every record at once. Into a file or
    // a pipe, records go in blocks (a search can write millions of them),
    // flushed before every console read, at least 0.2 s after the last
    // block when records keep coming, and at every way out.
    if (x.tty || now_ms() - x.last_flush_ms >= 200) flush_or_fail(x);
    return;
  }
  if (x.len + rec.size() + 2 <= x.cap) {
    std::memcpy(x.out + x.len, rec.data(), rec.size());
    x.out[x.len + rec.size()] = '\r';
    x.out[x.len + rec.size() + 1] = '\n';
    std::atomic_signal_fence(std::memory_order_release);
    x.len = x.len + rec.size() + 2;
    return;
  }
  flush_or_fail(x);
  append(x, rec.data(), rec.size());
  append(x, "\r\n", 2);
}

namespace {

// The line feeds of the buffer just filled, as bits; none past in_end.
void mark_line_feeds(Unit& x) {
  if (!x.line_feeds) return;
  const std::size_t words = (x.in_end + 63) / 64;
#if defined(__SSE2__)
  // 64 characters a word (the buffer is a whole number of words long).
  const __m128i lf = _mm_set1_epi8('\n');
  for (std::size_t w = 0; w < words; ++w) {
    const __m128i* p = reinterpret_cast<const __m128i*>(x.in + 64 * w);
    auto bits = [&](int k) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + k), lf))));
    };
    x.line_feeds[w] = bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
  }
  if (const std::size_t rest = x.in_end % 64) x.line_feeds[words - 1] &= (std::uint64_t{1} << rest) - 1;
#else
  std::memset(x.line_feeds, 0, words * sizeof(std::uint64_t));
  for (const char* p = x.in; (p = static_cast<const char*>(std::memchr(p, '\n', x.in + x.in_end - p)));) {
    const std::size_t at = static_cast<std::size_t>(p - x.in);
    x.line_feeds[at / 64] |= std::uint64_t{1} << (at % 64);
    ++p;
  }
#endif
}

[[noreturn]] void too_long(Unit& x) {
  x.line.clear();
  x.line.shrink_to_fit();
  fail(Fault::RecordTooLong, Statement::Read, x.name,
       "record " + std::to_string(x.recno + 1) + " has more than " + std::to_string(max_record) +
           " characters");
}

// A record that runs across a refill of the read buffer, or the end of the
// file: put together in `line`. Records wholly inside one buffer are shorter
// than max_record (the buffer is no longer than that), so the limit is
// checked here only.
[[gnu::noinline]] bool read_record_across(Unit& x, std::string_view& rec) {
  x.line.clear();
  bool got_any = false;
  for (;;) {
    if (x.in_pos == x.in_end) {
      if (x.in_eof) break;
      ssize_t n;
      do {
        n = ::read(x.fd, x.in, kReadChunk);
      } while (n < 0 && errno == EINTR);
      if (n < 0) fail(Fault::EndOfFile, Statement::Read, x.name, std::strerror(errno));
      if (n == 0) {
        x.in_eof = true;
        break;
      }
      x.in_pos = 0;
      x.in_end = static_cast<std::size_t>(n);
      mark_line_feeds(x);
    }
    got_any = true;
    const char* start = x.in + x.in_pos;
    const void* nl = std::memchr(start, '\n', x.in_end - x.in_pos);
    if (nl) {
      const std::size_t k = static_cast<const char*>(nl) - start;
      x.line.append(start, k);
      x.in_pos += k + 1;
      if (!x.line.empty() && x.line.back() == '\r') x.line.pop_back();
      if (x.line.size() > max_record) too_long(x);
      ++x.recno;
      rec = x.line;
      return true;
    }
    x.line.append(start, x.in_end - x.in_pos);
    x.in_pos = x.in_end;
    // One character more than the limit may be the CR of a CR LF.
    if (x.line.size() > max_record + 1) too_long(x);
  }
  if (!got_any) return false;
  // A last record without a line feed.
  if (!x.line.empty() && x.line.back() == '\r') x.line.pop_back();
  if (x.line.size() > max_record) too_long(x);
  ++x.recno;
  rec = x.line;
  return true;
}

}  // namespace

namespace {

// Everything but a record wholly inside a file unit's read buffer: the
// console (flushed first), a unit not open, a record across a refill.
[[gnu::noinline]] bool read_record_slow(int u, std::string_view& rec) {
  Unit& x = unit_for(u, Statement::Read);
  if (x.console) flush_or_fail(x);
  return read_record_across(x, rec);
}

}  // namespace

bool read_record(int u, std::string_view& rec) {
  // A record wholly inside the read buffer of a file unit is handed out where
  // it lies. (A unit not open has an empty buffer.)
  if (u < 1 || u > max_unit) [[unlikely]]
    return read_record_slow(u, rec);
  Unit& x = units[u];
  const std::size_t pos = x.in_pos, end = x.in_end;
  if (pos >= end) [[unlikely]]
    return read_record_slow(u, rec);
  const std::uint64_t* const line_feeds = x.line_feeds;
  std::size_t w = pos / 64;
  std::uint64_t bits = line_feeds[w] >> (pos % 64);
  std::size_t lf = pos;
  if (bits == 0) {  // the next line feed is in a later word, or after the buffer
    const std::size_t words = (end + 63) / 64;
    do
      if (++w == words) return read_record_across(x, rec);
    while ((bits = line_feeds[w]) == 0);
    lf = 64 * w;
  }
  lf += static_cast<std::size_t>(std::countr_zero(bits));
  const char* const start = x.in + pos;
  std::size_t k = lf - pos;
  x.in_pos = lf + 1;
  ++x.recno;
  if (k > 0 && start[k - 1] == '\r') --k;
  rec = std::string_view(start, k);
  return true;
}

void skip_byte_order_mark(int u) {
  if (u < 1 || u > max_unit) return;
  Unit& x = unit_for(u, Statement::Read);
  if (x.recno != 0 || x.in_pos != 0) return;
  while (x.in_end < 3 && !x.in_eof) {
    ssize_t n;
    do {
      n = ::read(x.fd, x.in + x.in_end, kReadChunk - x.in_end);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(Fault::EndOfFile, Statement::Read, x.name, std::strerror(errno));
    if (n == 0) x.in_eof = true;
    x.in_end += static_cast<std::size_t>(n);
  }
  mark_line_feeds(x);
  if (x.in_end >= 3 && std::memcmp(x.in, "\xEF\xBB\xBF", 3) == 0) x.in_pos = 3;
}

long record_number(int u) {
  if (u == console) return units[console].recno;
  return (u >= 1 && u <= max_unit) ? units[u].recno : 0;
}

void flush_all() {
  if (units[console].open) flush_or_fail(units[console]);
  for (int u = 1; u <= max_unit; ++u)
    if (units[u].open) flush_or_fail(units[u]);
}

void bind_console(int in_fd, int out_fd) {
  init_console();
  Unit& c = units[console];
  flush_unit(c);
  if (in_fd >= 0) {
    c.fd = in_fd;
    c.in_pos = c.in_end = 0;
    c.in_eof = false;
    c.recno = 0;
  }
  if (out_fd >= 0) {
    c.out_fd = out_fd;
    c.tty = isatty(out_fd) == 1;
  }
}

void reset_units() {
  for (int u = 1; u <= max_unit; ++u) {
    if (!units[u].open) continue;
    flush_unit(units[u]);
    ::close(units[u].fd);
    release(units[u]);
  }
  if (units[console].open) {
    flush_unit(units[console]);
    release(units[console]);
  }
  init_console();
}

namespace internal {

void flush_all_signal_safe() {
  for (int u = 0; u <= max_unit; ++u) {
    Unit& x = units[u];
    if (!x.open || x.len == 0) continue;
    std::size_t done = 0;
    const std::size_t n = x.len;
    while (done < n) {
      const ssize_t w = ::write(x.out_fd, x.out + done, n - done);
      if (w <= 0) {
        if (w < 0 && errno == EINTR) continue;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    x.len = 0;
  }
}

std::string close_all_at_exit() {
  std::string report;
  if (units[console].open)
    if (const int err = flush_unit(units[console]); err && report.empty())
      report = fault_report(Fault::WriteFailed, Statement::Write, "console", std::strerror(err));
  for (int u = 1; u <= max_unit; ++u) {
    Unit& x = units[u];
    if (!x.open) continue;
    const int err = flush_unit(x);
    if (err && report.empty())
      report = fault_report(Fault::WriteFailed, Statement::Write, x.name, std::strerror(err));
    ::close(x.fd);
    release(x);
  }
  return report;
}

}  // namespace internal
}  // namespace io
