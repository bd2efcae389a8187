#include "io/atomic_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "io/stop.h"

namespace io {
namespace {

// Temporary names for the signal handler: fixed storage, no allocation there.
constexpr int kTempSlots = 4;
char g_temp[kTempSlots][4096];
volatile sig_atomic_t g_temp_used[kTempSlots];

extern "C" void remove_temps_and_die(int sig) {
  for (int i = 0; i < kTempSlots; ++i)
    if (g_temp_used[i]) ::unlink(g_temp[i]);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Whether the program asked for the handlers (a library caller keeps its
// own), and whether they are in place.
std::atomic<bool> g_handlers_wanted{false};
std::once_flag g_handlers_once;

void install_handlers() {
  if (!g_handlers_wanted) return;
  std::call_once(g_handlers_once, [] {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, remove_temps_and_die);
  });
}

// The slots are claimed and given back by several threads in a library
// caller; the handler only reads them.
std::mutex g_slots_mutex;

std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

void write_checked(std::FILE* f, std::string_view text, std::string_view what) {
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
    fail_line("cannot write " + std::string(what) + ": " + std::strerror(errno));
}

void flush_checked(std::FILE* f, std::string_view what) {
  if (std::fflush(f) != 0 || std::ferror(f)) fail_line("cannot write " + std::string(what) + ": " + std::strerror(errno));
}

void remove_partial_files_on_signals() { g_handlers_wanted = true; }

AtomicFile::~AtomicFile() {
  if (file_ && file_ != stdout) std::fclose(file_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  release_slot();
}

void AtomicFile::release_slot() {
  if (slot_ < 0) return;
  const std::lock_guard<std::mutex> lock(g_slots_mutex);
  g_temp_used[slot_] = 0;
  slot_ = -1;
}

std::string AtomicFile::scratch_folder() const { return name_ == "-" ? std::string() : folder_of(name_); }

void AtomicFile::open(const std::string& name, const char* what) {
  name_ = name;
  what_ = what;
  if (name == "-") {
    where_ = std::string("the ") + what + " to standard output";
    file_ = stdout;
    return;
  }
  where_ = std::string("the ") + what + " file " + name;
  install_handlers();
  const std::size_t slash = name.rfind('/');
  const std::string dir = folder_of(name);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) fail_line("cannot write the " + what_ + " file " + name + ": no file name");
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    fail_line("cannot write the " + what_ + " file " + name + ": " + std::strerror(errno) + " (in folder " + dir + ")");
  {
    const std::lock_guard<std::mutex> lock(g_slots_mutex);
    for (slot_ = 0; slot_ < kTempSlots && g_temp_used[slot_]; ++slot_) {
    }
    if (slot_ < kTempSlots && temp.size() < sizeof g_temp[0]) {
      std::memcpy(g_temp[slot_], temp.c_str(), temp.size() + 1);
      g_temp_used[slot_] = 1;
    } else {
      slot_ = -1;  // the file is still removed by a stop; only a signal would leave it
    }
  }
  temp_ = temp;
  // The process's umask, read once: reading it sets it, which another thread
  // creating a file at that moment would feel.
  static const mode_t mask = [] {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(fd, 0644 & ~mask);
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    ::close(fd);
    fail_line("cannot write the " + what_ + " file " + name + ": " + std::strerror(errno));
  }
}

void AtomicFile::commit() {
  if (!file_) return;
  if (file_ == stdout) {
    file_ = nullptr;
    flush_checked(stdout, where_);
    return;
  }
  const bool bad = std::ferror(file_) != 0;
  const int e = errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (bad || closed != 0) fail_line("cannot write the " + what_ + " file " + name_ + ": " + std::strerror(bad ? e : errno));
  if (::rename(temp_.c_str(), name_.c_str()) != 0)
    fail_line("cannot write the " + what_ + " file " + name_ + ": " + std::strerror(errno));
  temp_.clear();
  release_slot();
}

}  // namespace io
