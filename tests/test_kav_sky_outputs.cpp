// kav_sky's outputs land where the user pointed them, for every output
// option: a symbolic link stays a link and its file gets the text, a file
// keeps its mode, every name of a hard-linked file sees the text, a named
// pipe's reader receives it and the pipe stays, a link to /dev/null leaves
// the device a device; a folder stops the run with one line before it
// searches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kav_sky_support.h"
#include "support.h"

namespace {
namespace test_kav_sky_outputs {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr const char* kHoroscope = "# lower\n11 4 6 7 6 10 11\n# upper\n0 5 7 8 7 11 0\n";

// An output option and the run that writes it; TARGET stands for the file.
struct Output {
  const char* name;
  std::vector<std::string> args;
  const char* starts;  // what its text begins with
};

const std::vector<Output>& outputs() {
  static const std::vector<Output> all = {
      {"csv", {"h.txt", "--from", "-1552", "--to", "-1552", "--quiet", "--csv", "TARGET"}, "date,jd_ut,"},
      {"json", {"h.txt", "--from", "-1552", "--to", "-1552", "--quiet", "--json", "TARGET"}, "{\n\"header\""},
      {"candidates", {"h.txt", "--from", "-1552", "--to", "-1552", "--quiet", "--candidates", "TARGET"}, "rank,"},
      {"chart", {"h.txt", "--explain", "-1552-02-04", "--chart", "TARGET"}, "<?xml"},
      {"table", {"--positions", "-1552-02-04", "--to-date", "-1552-02-06", "--csv", "TARGET"}, "date,jd_ut,"},
  };
  return all;
}

testsupport::ProcessResult run(const Output& o, const std::string& target, const std::string& dir) {
  std::vector<std::string> args = o.args;
  for (std::string& a : args)
    if (a == "TARGET") a = target;
  return kavskytest::kav_sky(args, dir);
}

struct stat lstat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

class KavSkyOutputs : public ::testing::TestWithParam<Output> {
 protected:
  void SetUp() override { testsupport::write_file(dir_.file("h.txt"), kHoroscope); }
  bool wrote(const std::string& path) { return testsupport::read_file(path).rfind(GetParam().starts, 0) == 0; }
  TempDir dir_;
};

TEST_P(KavSkyOutputs, ThroughALinkTheLinkStaysAndItsFileIsWritten) {
  fs::create_directory(dir_.file("real"));
  testsupport::write_file(dir_.file("real/out"), "old\n");
  ASSERT_EQ(::symlink("real/out", dir_.file("link").c_str()), 0);
  const auto r = run(GetParam(), "link", dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISLNK(lstat_of(dir_.file("link")).st_mode));
  EXPECT_TRUE(wrote(dir_.file("real/out"))) << testsupport::read_file(dir_.file("real/out"));
  EXPECT_EQ(testsupport::read_file(dir_.file("link")), testsupport::read_file(dir_.file("real/out")));
}

TEST_P(KavSkyOutputs, AFileKeepsItsMode) {
  testsupport::write_file(dir_.file("out"), "old\n");
  ASSERT_EQ(::chmod(dir_.file("out").c_str(), 0640), 0);
  const auto r = run(GetParam(), "out", dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lstat_of(dir_.file("out")).st_mode & 07777, 0640u);
  EXPECT_TRUE(wrote(dir_.file("out")));
}

TEST_P(KavSkyOutputs, EveryNameOfAHardLinkedFileSeesTheText) {
  testsupport::write_file(dir_.file("a"), "old\n");
  ASSERT_EQ(::link(dir_.file("a").c_str(), dir_.file("b").c_str()), 0);
  const auto r = run(GetParam(), "b", dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(wrote(dir_.file("a")));
  EXPECT_EQ(lstat_of(dir_.file("a")).st_ino, lstat_of(dir_.file("b")).st_ino);
  EXPECT_EQ(lstat_of(dir_.file("a")).st_nlink, 2u);
}

TEST_P(KavSkyOutputs, ANamedPipesReaderReceivesTheTextAndThePipeStays) {
  const std::string fifo = dir_.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int rd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  testsupport::Receiver reader(rd, false);
  const auto r = run(GetParam(), "pipe", dir_.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.take().rfind(GetParam().starts, 0), 0u);
  ::close(rd);
  EXPECT_TRUE(S_ISFIFO(lstat_of(fifo).st_mode));
}

TEST_P(KavSkyOutputs, ALinkToTheNullDeviceLeavesTheDeviceAlone) {
  ASSERT_EQ(::symlink("/dev/null", dir_.file("null").c_str()), 0);
  const auto r = run(GetParam(), "null", dir_.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(S_ISLNK(lstat_of(dir_.file("null")).st_mode));
  EXPECT_TRUE(S_ISCHR(lstat_of("/dev/null").st_mode));
  EXPECT_EQ(fs::read_symlink(dir_.file("null")), fs::path("/dev/null"));
}

TEST_P(KavSkyOutputs, AFolderStopsTheRunWithOneLine) {
  fs::create_directory(dir_.file("folder"));
  const auto r = run(GetParam(), "folder", dir_.path());
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = testsupport::console_lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("folder"), std::string::npos) << lines[0];
  EXPECT_TRUE(fs::is_directory(dir_.file("folder")));
  EXPECT_TRUE(fs::is_empty(dir_.file("folder")));
}

INSTANTIATE_TEST_SUITE_P(Options, KavSkyOutputs, ::testing::ValuesIn(outputs()),
                         [](const ::testing::TestParamInfo<Output>& i) { return std::string(i.param.name); });

}  // namespace test_kav_sky_outputs
}  // namespace
