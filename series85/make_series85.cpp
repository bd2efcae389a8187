// make_series85: builds the lunar series file SERIES85 from the 36 files of
// ELP 2000-82B (ELP1 .. ELP36) and reports what it read, merged, wrote and
// what the lunar loader keeps of it at each precision level.
//
//   make_series85 ELP_FOLDER OUTPUT_FILE
//
// The file is written through io::AtomicFile: under a temporary name beside
// the real OUTPUT_FILE (symbolic links followed) and put in place at the end,
// with the mode, owner and group of the file it replaces; on any failure (or
// SIGINT, SIGTERM, SIGHUP) nothing of it is left and an existing OUTPUT_FILE
// stays as it was. A device or a named pipe is written straight through.
// Failures end with the run-time error report, status 1; wrong arguments
// with the usage on standard error, status 2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "series85/series_builder.h"
#include "io/atomic_file.h"
#include "io/format.h"
#include "io/stop.h"
#include "io/units.h"

namespace {

namespace sb = series85;

constexpr int kInUnit = 4;
constexpr int kOutUnit = 3;

const char kUsage[] =
    "usage: make_series85 ELP_FOLDER OUTPUT_FILE\n"
    "  Builds the lunar series file SERIES85 (OUTPUT_FILE) from the ELP 2000-82B\n"
    "  files ELP1 .. ELP36 in ELP_FOLDER.\n";

std::string elp_folder, output_path;

void report(const sb::ElpTerms& terms, std::int32_t merged, const sb::BlockCounts& counts) {
  struct Kind {
    const char* fmt;
    int first, last;
  };
  static const Kind kinds[] = {
      {"('   main problem (ELP1-3)        ',I7)", 1, 3},
      {"('   Earth figure (ELP4-9)        ',I7)", 4, 9},
      {"('   planetary (ELP10-21)         ',I7)", 10, 21},
      {"('   tides (ELP22-27)             ',I7)", 22, 27},
      {"('   Moon figure (ELP28-30)       ',I7)", 28, 30},
      {"('   relativity (ELP31-33)        ',I7)", 31, 33},
      {"('   solar eccentricity (ELP34-36)',I7)", 34, 36},
  };
  std::int32_t total = 0;
  for (int n = 1; n <= sb::kElpFiles; ++n) total += terms.read_per_file[static_cast<std::size_t>(n)];
  io::write_fmt(io::console, io::Format("(' terms read                     ',I7)"), total);
  for (const Kind& k : kinds) {
    std::int32_t sum = 0;
    for (int n = k.first; n <= k.last; ++n) sum += terms.read_per_file[static_cast<std::size_t>(n)];
    io::write_fmt(io::console, io::Format(k.fmt), sum);
  }
  io::write_fmt(io::console, io::Format("(' perturbation terms merged away ',I7)"), merged);
  io::write_record(io::console,
                   " block            mV   mU   mR  p0V  p0U  p0R  p1V  p1U  p1R  p2V  p2U  p2R");
  auto row = [](const char* title, const std::array<std::int32_t, 12>& v) {
    const std::vector<io::Value> values(v.begin(), v.end());
    io::write_fmt_values(io::console, io::Format(std::string("(' ") + title + "',12I5)"), values);
  };
  row("written       ", counts.written);
  row("kept, level 1 ", counts.kept[0]);
  row("kept, level 2 ", counts.kept[1]);
  row("kept, level 3 ", counts.kept[2]);
}

// A second descriptor of the scratch file, for a unit to own.
int dup_of(int fd) {
  const int d = ::dup(fd);
  if (d < 0) io::fail(io::Fault::CannotOpen, io::Statement::Open, output_path, std::strerror(errno));
  return d;
}

void to_start(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0)
    io::fail(io::Fault::WriteFailed, io::Statement::Write, output_path, std::strerror(errno));
}

// Writes the series to OUTPUT_FILE and counts what the loader keeps of it.
// The series goes first to an unnamed scratch file beside the output, read
// back there as the lunar loader reads it (the output itself may be a pipe),
// then copied to the output.
void write_output(const sb::Series& series, sb::BlockCounts& counts) {
  io::AtomicFile out;
  out.open(output_path, "SERIES85", io::AtomicFile::Reports::RunTimeError);
  const int scratch = io::open_scratch_file(out.scratch_folder());
  if (scratch < 0)
    io::fail(io::Fault::CannotOpen, io::Statement::Open, output_path,
             std::string("scratch file: ") + std::strerror(errno));
  const struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{scratch};
  io::open_descriptor(kOutUnit, dup_of(scratch), output_path);
  sb::write_series(kOutUnit, series);
  io::close(kOutUnit);
  to_start(scratch);
  io::open_descriptor(kInUnit, dup_of(scratch), output_path);
  sb::count_kept(kInUnit, counts);
  io::close(kInUnit);
  to_start(scratch);
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(scratch, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) io::fail(io::Fault::WriteFailed, io::Statement::Write, output_path, std::strerror(errno));
    out.write(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  out.commit();
}

void make_series85() {
  sb::ElpTerms terms;
  sb::read_elp_folder(kInUnit, elp_folder, terms);
  sb::Series series;
  std::int32_t merged = 0;
  sb::build_series(terms, series, merged);

  sb::BlockCounts counts;
  write_output(series, counts);
  report(terms, merged, counts);
  io::stop("written: " + output_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  elp_folder = argv[1];
  output_path = argv[2];
  io::remove_partial_files_on_signals();
  return io::run_program(make_series85);
}
