// AtomicFile: where its text lands for each kind of target (a new or existing
// file, links, hard links, devices, pipes, sockets), what it refuses, what is
// left when it is not committed or a signal comes, and the stops on a failed
// write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "io/atomic_file.h"
#include "io/stop.h"
#include "support.h"

namespace {
namespace test_io_atomic_file {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

const std::string kNew = "date,jd_ut\n1999-12-19,2451532.5\n";
const std::string kOld = "old text, longer than the new one, which must not show through at its end\n";

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t current_umask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// The stop a call raises ("" when it returns).
template <class Fn>
io::Stop stop_of(Fn fn) {
  try {
    fn();
  } catch (const io::Stop& s) {
    return s;
  }
  return io::Stop{io::Stop::Kind::Plain, "no stop"};
}

// ---- regular files -------------------------------------------------------------------

// A layout in the test's folder: the name given to open(), the file the
// text must land in, and what that file held before (none: new).
struct Layout {
  std::string name;
  std::string lands_in;
  bool existed = true;
};

struct RegularCase {
  const char* title;
  std::function<Layout(const std::string& dir)> make;
  // Checks after the commit, besides the text in lands_in.
  std::function<void(const std::string& dir)> after;
  enum class Who { Anyone, Root, User } who = Who::Anyone;  // root may give files away, and writes anywhere
};

const RegularCase kRegularCases[] = {
    {"NewFileGetsTheModeOfAnyNewFile",
     [](const std::string& d) { return Layout{d + "/out.csv", d + "/out.csv", false}; },
     [](const std::string& d) {
       EXPECT_EQ(stat_of(d + "/out.csv").st_mode & 07777, 0666 & ~current_umask());
       EXPECT_EQ(listing(d), std::vector<std::string>{"out.csv"});
     }},
    {"ExistingFileIsReplacedWithNothingLeftBeside",
     [](const std::string& d) {
       write_file(d + "/out.csv", kOld);
       return Layout{d + "/out.csv", d + "/out.csv"};
     },
     [](const std::string& d) { EXPECT_EQ(listing(d), std::vector<std::string>{"out.csv"}); }},
    {"Mode0640IsKept",
     [](const std::string& d) {
       write_file(d + "/out.csv", kOld);
       ::chmod((d + "/out.csv").c_str(), 0640);
       return Layout{d + "/out.csv", d + "/out.csv"};
     },
     [](const std::string& d) { EXPECT_EQ(stat_of(d + "/out.csv").st_mode & 07777, 0640u); }},
    {"OwnerAndGroupAreKept",  // giving a file away takes root
     [](const std::string& d) {
       write_file(d + "/out.csv", kOld);
       EXPECT_EQ(::chown((d + "/out.csv").c_str(), 4321, 4322), 0);
       return Layout{d + "/out.csv", d + "/out.csv"};
     },
     [](const std::string& d) {
       EXPECT_EQ(stat_of(d + "/out.csv").st_uid, 4321u);
       EXPECT_EQ(stat_of(d + "/out.csv").st_gid, 4322u);
     },
     RegularCase::Who::Root},
    {"AbsoluteLinkStaysALinkAndItsTargetGetsTheText",
     [](const std::string& d) {
       fs::create_directory(d + "/real");
       write_file(d + "/real/data.csv", kOld);
       fs::create_symlink(d + "/real/data.csv", d + "/out.csv");
       return Layout{d + "/out.csv", d + "/real/data.csv"};
     },
     [](const std::string& d) {
       EXPECT_TRUE(is_link(d + "/out.csv"));
       EXPECT_EQ(fs::read_symlink(d + "/out.csv"), d + "/real/data.csv");
       EXPECT_EQ(listing(d + "/real"), std::vector<std::string>{"data.csv"});  // the temporary went
     }},
    {"ChainOfRelativeLinksIsFollowedFromEachLinksFolder",
     // out.csv -> sub/step.csv, sub/step.csv -> ../real/data.csv
     [](const std::string& d) {
       fs::create_directory(d + "/sub");
       fs::create_directory(d + "/real");
       write_file(d + "/real/data.csv", kOld);
       fs::create_symlink("../real/data.csv", d + "/sub/step.csv");
       fs::create_symlink("sub/step.csv", d + "/out.csv");
       return Layout{d + "/out.csv", d + "/real/data.csv"};
     },
     [](const std::string& d) {
       EXPECT_TRUE(is_link(d + "/out.csv"));
       EXPECT_TRUE(is_link(d + "/sub/step.csv"));
       EXPECT_EQ(listing(d + "/real"), std::vector<std::string>{"data.csv"});
     }},
    {"LinkToAFileNotYetThereCreatesIt",
     [](const std::string& d) {
       fs::create_symlink("made.csv", d + "/out.csv");
       return Layout{d + "/out.csv", d + "/made.csv", false};
     },
     [](const std::string& d) { EXPECT_TRUE(is_link(d + "/out.csv")); }},
    {"HardLinkedFileIsWrittenInPlaceForEveryName",
     [](const std::string& d) {
       write_file(d + "/out.csv", kOld);
       fs::create_hard_link(d + "/out.csv", d + "/other-name.csv");
       return Layout{d + "/out.csv", d + "/out.csv"};
     },
     [](const std::string& d) {
       EXPECT_EQ(read_file(d + "/other-name.csv"), kNew);
       EXPECT_EQ(stat_of(d + "/out.csv").st_ino, stat_of(d + "/other-name.csv").st_ino);
       EXPECT_EQ(listing(d), (std::vector<std::string>{"other-name.csv", "out.csv"}));
     }},
    {"WritableFileInAReadOnlyFolderIsWrittenInPlace",
     [](const std::string& d) {
       fs::create_directory(d + "/ro");
       write_file(d + "/ro/out.csv", kOld);
       ::chmod((d + "/ro").c_str(), 0555);
       return Layout{d + "/ro/out.csv", d + "/ro/out.csv"};
     },
     [](const std::string& d) {
       EXPECT_EQ(listing(d + "/ro"), std::vector<std::string>{"out.csv"});
       ::chmod((d + "/ro").c_str(), 0755);
     },
     RegularCase::Who::User},
};

void PrintTo(const RegularCase& c, std::ostream* os) { *os << c.title; }

class AtomicFileRegular : public ::testing::TestWithParam<RegularCase> {};

TEST_P(AtomicFileRegular, TextLandsInTheRealFileAtCommitOnly) {
  const RegularCase& c = GetParam();
  if (c.who == RegularCase::Who::Root && geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  if (c.who == RegularCase::Who::User && geteuid() == 0) GTEST_SKIP() << "running as root, which writes anyway";
  const testsupport::TempDir dir;
  const Layout l = c.make(dir.path());
  io::AtomicFile f;
  f.open(l.name, "CSV");
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.name(), l.name);
  f.write(kNew.substr(0, 10));
  f.write(kNew.substr(10));
  // Until the commit the target is as it was.
  if (l.existed) {
    EXPECT_EQ(read_file(l.lands_in), kOld);
  } else {
    EXPECT_FALSE(fs::exists(l.lands_in));
  }
  f.commit();
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(read_file(l.lands_in), kNew);
  c.after(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicFileRegular, ::testing::ValuesIn(kRegularCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Not committed: the target is left whole (or not made), no temporary file stays.
TEST(AtomicFile, WithoutCommitTheTargetIsUntouched) {
  const testsupport::TempDir dir;
  const std::string d = dir.path();
  write_file(d + "/single.csv", kOld);
  write_file(d + "/linked.csv", kOld);
  fs::create_hard_link(d + "/linked.csv", d + "/linked-too.csv");
  for (const char* name : {"single.csv", "linked.csv", "new.csv"}) {
    SCOPED_TRACE(name);
    io::AtomicFile f;
    f.open(d + "/" + name, "CSV");
    f.write(kNew);
  }
  EXPECT_EQ(read_file(d + "/single.csv"), kOld);
  EXPECT_EQ(read_file(d + "/linked.csv"), kOld);
  EXPECT_EQ(listing(d), (std::vector<std::string>{"linked-too.csv", "linked.csv", "single.csv"}));
}

// ---- devices, pipes, sockets: written straight through ----------------------------------

TEST(AtomicFile, DevicesAreWrittenThroughAndStayDevices) {
  const testsupport::TempDir dir;
  const std::string link = dir.file("null.csv");
  fs::create_symlink("/dev/null", link);
  const struct stat before = stat_of("/dev/null");
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  for (const std::string& name : {std::string("/dev/null"), link}) {
    SCOPED_TRACE(name);
    io::AtomicFile f;
    f.open(name, "CSV");
    EXPECT_EQ(f.scratch_folder(), "");
    f.write(kNew);
    f.commit();
    const struct stat after = stat_of("/dev/null");
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_TRUE(is_link(link));
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"null.csv"});
}

TEST(AtomicFile, NamedPipeGetsTheTextAndStaysAPipe) {
  const testsupport::TempDir dir;
  const std::string fifo = dir.file("pipe"), link = dir.file("out.csv");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe", link);
  const std::string big(200000, 'x');  // more than a pipe holds: the reader must take it as it comes
  for (const std::string& name : {fifo, link}) {
    SCOPED_TRACE(name);
    // Open for reading first (not waiting for a writer), so that the writer's open goes through.
    const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    testsupport::Receiver reader(rd, false);
    {
      io::AtomicFile f;
      f.open(name, "CSV");
      EXPECT_EQ(f.scratch_folder(), "");
      f.write(kNew);
      f.write(big);
      f.commit();
    }
    EXPECT_EQ(reader.take(), kNew + big);
    ::close(rd);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  EXPECT_TRUE(is_link(link));
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"out.csv", "pipe"}));
}

TEST(AtomicFile, SocketGetsTheTextAndStaysASocket) {
  const testsupport::TempDir dir;
  const std::string path = dir.file("sock");
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  testsupport::Receiver reader(server, true);
  {
    io::AtomicFile f;
    f.open(path, "CSV");
    f.write(kNew);
    f.commit();
  }
  EXPECT_EQ(reader.take(), kNew);
  ::close(server);
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// ---- refusals and failed writes ----------------------------------------------------------

struct Refusal {
  const char* title;
  std::function<std::string(const std::string& dir)> make;  // returns the name to open
  int reason;                                               // errno whose text ends the line
  bool user_only = false;                                   // root may write anyway
};

const Refusal kRefusals[] = {
    {"Directory", [](const std::string& d) { return d; }, EISDIR},
    {"LinkToADirectory",
     [](const std::string& d) {
       fs::create_directory(d + "/sub");
       fs::create_symlink("sub", d + "/out.csv");
       return d + "/out.csv";
     },
     EISDIR},
    {"MissingFolder", [](const std::string& d) { return d + "/no/such/out.csv"; }, ENOENT},
    {"LoopOfLinks",
     [](const std::string& d) {
       fs::create_symlink("b.csv", d + "/a.csv");
       fs::create_symlink("a.csv", d + "/b.csv");
       return d + "/a.csv";
     },
     ELOOP},
    {"ReadOnlyFolder",
     [](const std::string& d) {
       fs::create_directory(d + "/ro");
       ::chmod((d + "/ro").c_str(), 0555);
       return d + "/ro/out.csv";
     },
     EACCES, true},
    {"ReadOnlyFile",
     [](const std::string& d) {
       write_file(d + "/out.csv", kOld);
       ::chmod((d + "/out.csv").c_str(), 0444);
       return d + "/out.csv";
     },
     EACCES, true},
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.title; }

class AtomicFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AtomicFileRefusal, OpenStopsWithOneLineNamingFileAndReason) {
  const Refusal& c = GetParam();
  if (c.user_only && geteuid() == 0) GTEST_SKIP() << "running as root, which writes anyway";
  const testsupport::TempDir dir;
  const std::string name = c.make(dir.path());
  const std::vector<std::string> before = listing(dir.path());
  io::AtomicFile f;
  const io::Stop s = stop_of([&] { f.open(name, "CSV"); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
  const std::string head = "cannot write the CSV file " + name + ": " + std::strerror(c.reason);
  EXPECT_EQ(s.text.substr(0, head.size()), head) << s.text;
  EXPECT_EQ(s.text.find('\n'), std::string::npos);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(listing(dir.path()), before);
  if (c.reason == EACCES && fs::exists(name)) {
    EXPECT_EQ(read_file(name), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicFileRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(AtomicFile, FullDeviceStopsWithTheCannotWriteLine) {
  const std::string line = "cannot write the CSV file /dev/full: " + std::string(std::strerror(ENOSPC));
  // A short text is refused at the commit, a long one as it is written.
  for (const std::size_t size : {std::size_t{10}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    io::AtomicFile f;
    f.open("/dev/full", "CSV");
    const io::Stop s = stop_of([&] {
      f.write(std::string(size, 'x'));
      f.commit();
    });
    EXPECT_EQ(s.kind, io::Stop::Kind::Failure);
    EXPECT_EQ(s.text, line);
  }
}

TEST(AtomicFile, ClassicProgramsGetTheRunTimeErrorReport) {
  const testsupport::TempDir dir;
  io::AtomicFile f;
  io::Stop s = stop_of([&] { f.open(dir.path(), "SERIES85", io::AtomicFile::Reports::RunTimeError); });
  EXPECT_EQ(s.kind, io::Stop::Kind::Error);
  EXPECT_EQ(s.text, io::fault_report(io::Fault::CannotOpen, io::Statement::Open, dir.path(), std::strerror(EISDIR)));
  s = stop_of([&] {
    f.open("/dev/full", "SERIES85", io::AtomicFile::Reports::RunTimeError);
    f.write("x");
    f.commit();
  });
  EXPECT_EQ(s.kind, io::Stop::Kind::Error);
  EXPECT_EQ(s.text, io::fault_report(io::Fault::WriteFailed, io::Statement::Write, "/dev/full", std::strerror(ENOSPC)));
}

// ---- scratch files -----------------------------------------------------------------------

TEST(AtomicFile, ScratchFolderIsTheRealTargetsFolder) {
  const testsupport::TempDir dir;
  const std::string d = dir.path();
  fs::create_directory(d + "/real");
  fs::create_symlink(d + "/real/data.csv", d + "/out.csv");
  io::AtomicFile f;
  f.open(d + "/out.csv", "CSV");
  EXPECT_EQ(f.scratch_folder(), d + "/real");
  io::AtomicFile g;
  g.open("-", "CSV");
  EXPECT_EQ(g.scratch_folder(), "");
}

TEST(AtomicFile, ScratchFileLeavesNoNameBehind) {
  const testsupport::TempDir dir;
  for (const std::string& folder : {dir.path(), std::string()}) {
    SCOPED_TRACE(folder);
    const int fd = io::open_scratch_file(folder);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(listing(dir.path()).empty());
    ASSERT_EQ(::write(fd, "spooled", 7), 7);
    char back[8] = {};
    EXPECT_EQ(::pread(fd, back, 7, 0), 7);
    EXPECT_STREQ(back, "spooled");
    ::close(fd);
  }
}

// ---- several threads, and signals --------------------------------------------------------

TEST(AtomicFile, ThreadsWriteTheirOwnFilesAtOnce) {
  const testsupport::TempDir dir;
  constexpr int kThreads = 4, kFiles = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&dir, t] {
      for (int i = 0; i < kFiles; ++i) {
        const std::string name = dir.file(std::to_string(t) + "-" + std::to_string(i));
        io::AtomicFile f;
        f.open(name, "CSV");
        f.write(name);
        f.commit();
      }
    });
  for (std::thread& t : threads) t.join();
  const std::vector<std::string> names = listing(dir.path());
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kThreads * kFiles));  // no temporary file left
  for (const std::string& n : names) EXPECT_EQ(read_file(dir.file(n)), dir.file(n));
}

// A program on io::run_program that asked for the cleanup, interrupted while
// kept.txt is being rewritten: the old kept.txt stays, its temporary file
// goes, the program's records still reach out.txt (the handler before ours
// runs too), and the program ends by the signal.
TEST(AtomicFile, SignalRemovesTheTemporaryFileAndKeepsTheOldOne) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const testsupport::TempDir dir;
    write_file(dir.file("kept.txt"), kOld);
    testsupport::Command c;
    c.argv = {KAV_IO_PROBE, "atomic-wait", "5"};
    c.cwd = dir.path();
    c.stdin_kind = testsupport::Stdin::OpenPipe;
    c.timeout_ms = 20000;
    c.signal = sig;
    c.signal_when_out_has = "ready\n";
    const testsupport::ProcessResult r = testsupport::run(c);
    ASSERT_NE(r.status, -1) << "no end within the time limit";
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_EQ(read_file(dir.file("kept.txt")), kOld);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"kept.txt", "out.txt"}));
    EXPECT_EQ(testsupport::crlf_records(read_file(dir.file("out.txt"))).size(), 5u);
  }
}

}  // namespace test_io_atomic_file
}  // namespace
