#include "io/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "io/stop.h"
#include "io/unit_internal.h"

namespace io {
namespace {

// ---- the temporary files, for the signal handler ------------------------------

// Names in fixed storage: the handler allocates nothing. A file opened when
// every slot is taken is still removed by a stop; only a signal would leave it.
constexpr int kTempSlots = 8;
char g_temp[kTempSlots][4096];
volatile sig_atomic_t g_temp_used[kTempSlots];
// Slots are claimed and given back by several threads (a library caller);
// the handler only reads them.
std::mutex g_slots_mutex;

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];  // what was in place before, in kSignals' order

extern "C" void remove_temps_and_end(int sig, siginfo_t* info, void* context) {
  for (int i = 0; i < kTempSlots; ++i)
    if (g_temp_used[i]) ::unlink(g_temp[i]);
  // The handler that was there before (io::run_program's writes out the
  // units); it may end the program itself.
  for (int k = 0; k < 3; ++k) {
    if (kSignals[k] != sig) continue;
    const struct sigaction& prev = g_previous[k];
    if (prev.sa_flags & SA_SIGINFO) {
      if (prev.sa_sigaction) prev.sa_sigaction(sig, info, context);
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      prev.sa_handler(sig);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered when this handler returns
}

// Whether the program asked for the handlers, and whether they are in place.
std::atomic<bool> g_handlers_wanted{false};
std::once_flag g_handlers_once;

void install_handlers() {
  if (!g_handlers_wanted) return;
  std::call_once(g_handlers_once, [] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = remove_temps_and_end;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
    for (int k = 0; k < 3; ++k) {
      ::sigaction(kSignals[k], nullptr, &g_previous[k]);
      const bool ignored = !(g_previous[k].sa_flags & SA_SIGINFO) && g_previous[k].sa_handler == SIG_IGN;
      if (!ignored) ::sigaction(kSignals[k], &sa, nullptr);  // nohup's SIGHUP stays ignored
    }
  });
}

// The process's umask, read once: reading it sets it, which another thread
// creating a file at that moment would feel.
mode_t process_umask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  return mask;
}

// The folder part of a path: "." when it has none, "/" for the root's files.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through the symbolic links its last part names (a relative
// link from the link's own folder) to a name that is no link; links among
// the folders on the way are the system's to follow. st: what that name is,
// when `exists`. Returns 0 or an errno value.
int follow_links(std::string& path, struct stat& st, bool& exists) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    if (hops == 40) return ELOOP;  // the system's own limit
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) == sizeof target) return ENAMETOOLONG;
    const std::string to(target, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
}

// A socket's path connected for writing: as a stream, or as datagrams when
// that is the socket's kind. -1 with errno set on failure.
int connect_socket(const char* path) {
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::strcpy(addr.sun_path, path);
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    const int e = errno;
    ::close(fd);
    errno = e;
    if (e != EPROTOTYPE) return -1;
  }
  return -1;
}

// An unnamed file in `folder`; -1 with errno set when none can be made there.
int scratch_in(const std::string& folder) {
  std::string name = folder + "/.kav-scratch-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// Writes all of [p, p + n) to fd; 0 or an errno value.
int write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

// Replaces the content of `to` (open for writing, at its start) by that of
// `from` from its start; 0 or an errno value.
int copy_over(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) < 0 || ::ftruncate(to, 0) != 0) return errno;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    if (const int e = write_all(to, buf, static_cast<std::size_t>(n))) return e;
  }
}

}  // namespace

namespace internal {

int open_through(const char* path, mode_t type) {
  if (S_ISSOCK(type)) return connect_socket(path);
  return ::open(path, O_WRONLY | O_CLOEXEC);
}

}  // namespace internal

void write_checked(std::FILE* f, std::string_view text, std::string_view what) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
    fail_line("cannot write " + std::string(what) + ": " + std::strerror(errno));
}

void flush_checked(std::FILE* f, std::string_view what) {
  if (std::fflush(f) != 0 || std::ferror(f))
    fail_line("cannot write " + std::string(what) + ": " + std::strerror(errno));
}

void remove_partial_files_on_signals() { g_handlers_wanted = true; }

int open_scratch_file(const std::string& folder) {
  if (!folder.empty())
    if (const int fd = scratch_in(folder); fd >= 0) return fd;
  std::FILE* f = std::tmpfile();
  if (!f) return -1;
  const int fd = ::dup(fileno(f));
  const int e = errno;
  std::fclose(f);
  errno = e;
  return fd;
}

// ---- AtomicFile -------------------------------------------------------------------

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::release_slot() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(g_slots_mutex);
  g_temp_used[slot_] = 0;
  slot_ = -1;
}

void AtomicFile::discard() {
  if (file_ && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  if (target_fd_ >= 0) ::close(target_fd_);
  target_fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  release_slot();
}

void AtomicFile::fail(const std::string& reason, bool opening) {
  discard();
  if (reports_ == Reports::RunTimeError) {
    if (opening) io::fail(Fault::CannotOpen, Statement::Open, name_, reason);
    io::fail(Fault::WriteFailed, Statement::Write, name_, reason);
  }
  fail_line("cannot write " + where_ + ": " + reason);
}

void AtomicFile::open(const std::string& name, const char* what, Reports reports) {
  discard();
  name_ = name;
  what_ = what;
  reports_ = reports;
  real_.clear();
  folder_.clear();
  if (name == "-") {
    way_ = Way::Stdout;
    where_ = std::string("the ") + what + " to standard output";
    file_ = stdout;
    return;
  }
  where_ = std::string("the ") + what + " file " + name;
  install_handlers();
  if (name.empty() || name.back() == '/') fail("no file name", true);
  struct stat st;
  bool exists = false;
  std::string real = name;
  if (const int e = follow_links(real, st, exists)) fail(std::strerror(e), true);
  if (exists && S_ISDIR(st.st_mode)) fail(std::strerror(EISDIR), true);

  if (exists && !S_ISREG(st.st_mode)) {  // a device, a pipe, a socket
    way_ = Way::Through;
    const int fd = internal::open_through(real.c_str(), st.st_mode);
    if (fd < 0) fail(std::strerror(errno), true);
    file_ = ::fdopen(fd, "w");
    if (!file_) {
      const int e = errno;
      ::close(fd);
      fail(std::strerror(e), true);
    }
    return;
  }
  real_ = real;
  folder_ = folder_of(real);

  // Written by copy into the file itself, at commit (see the header).
  auto by_copy = [&] {
    way_ = Way::Copy;
    int fd = scratch_in(folder_);
    if (fd < 0) {
      folder_.clear();  // no scratch file there for others either
      fd = open_scratch_file("");
    }
    if (fd < 0) fail(std::strerror(errno), true);
    file_ = ::fdopen(fd, "w+");
    if (!file_) {
      const int e = errno;
      ::close(fd);
      fail(std::strerror(e), true);
    }
  };

  if (exists) {
    // Opened for writing (not truncated): a file that may not be written is
    // refused here, not replaced; a file written by copy keeps this descriptor.
    target_fd_ = ::open(real.c_str(), O_WRONLY | O_CLOEXEC);
    if (target_fd_ < 0 || ::fstat(target_fd_, &st) != 0) fail(std::strerror(errno), true);
    if (st.st_nlink > 1) return by_copy();
  }

  way_ = Way::Rename;
  const std::size_t slash = real.rfind('/');
  std::string temp = folder_ + "/." + real.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    const int e = errno;
    if (exists && e == EACCES) return by_copy();  // the folder refuses a new file, the file itself does not
    fail(std::string(std::strerror(e)) + " (in folder " + folder_ + ")", true);
  }
  {
    const std::lock_guard<std::mutex> lock(g_slots_mutex);
    for (slot_ = 0; slot_ < kTempSlots && g_temp_used[slot_]; ++slot_) {
    }
    if (slot_ < kTempSlots && temp.size() < sizeof g_temp[0]) {
      std::memcpy(g_temp[slot_], temp.c_str(), temp.size() + 1);
      g_temp_used[slot_] = 1;
    } else {
      slot_ = -1;
    }
  }
  temp_ = temp;
  if (exists) {
    // The old file's owner and group where permitted (a user may give a file
    // to a group of theirs only), then its mode (a change of owner may clear
    // the set-id bits).
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno == EPERM) {
      if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) {
        const int e = errno;
        ::close(fd);
        fail(std::strerror(e), true);
      }
    }
    ::close(target_fd_);
    target_fd_ = -1;
  }
  // A file system without modes may refuse this; the file is written all the same.
  ::fchmod(fd, exists ? st.st_mode & 07777 : 0666 & ~process_umask());
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    const int e = errno;
    ::close(fd);
    fail(std::strerror(e), true);
  }
}

void AtomicFile::write(std::string_view text) {
  if (!file_) fail(std::strerror(EBADF), false);
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail(std::strerror(errno), false);
}

void AtomicFile::commit() {
  if (!file_) return;
  if (way_ == Way::Stdout) {
    file_ = nullptr;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail(std::strerror(errno), false);
    return;
  }
  if (way_ == Way::Copy) {
    if (std::fflush(file_) != 0 || std::ferror(file_)) fail(std::strerror(errno), false);
    if (const int e = copy_over(fileno(file_), target_fd_)) fail(std::strerror(e), false);
    const int closed = ::close(target_fd_);
    target_fd_ = -1;
    if (closed != 0) fail(std::strerror(errno), false);
    discard();
    return;
  }
  const bool bad = std::ferror(file_) != 0;
  const int e = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (bad || closed != 0) fail(std::strerror(bad ? e : errno), false);
  if (way_ == Way::Rename) {
    if (::rename(temp_.c_str(), real_.c_str()) != 0) fail(std::strerror(errno), false);
    temp_.clear();
    release_slot();
  }
}

std::string AtomicFile::scratch_folder() const {
  return way_ == Way::Rename || way_ == Way::Copy ? folder_ : std::string();
}

}  // namespace io
