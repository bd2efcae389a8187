// Write throughput of the text layer: the record shapes the programs write
// most, into a file unit (records per second and bytes per second, CR LF
// included), plus the number editing alone and the console.
//
// The file lives in the system's temporary directory and is replaced every
// 2^20 records (outside the timing) so that it stays below ~100 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "io/format.h"
#include "io/list.h"
#include "io/number_text.h"
#include "io/units.h"

namespace {

constexpr int kUnit = 3;
constexpr std::int64_t kRecordsPerFile = 1 << 20;

std::string bench_file() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("kav_bench_io_" + std::to_string(::getpid()) + ".txt"))
          .string();
  return path;
}

// Opens the unit on a fresh file; every kRecordsPerFile records it starts
// the file again without counting the time.
class FileUnit {
 public:
  explicit FileUnit(benchmark::State& state) : state_(state) { io::open(kUnit, bench_file(), io::OpenMode::Replace); }
  ~FileUnit() {
    io::close(kUnit);
    std::filesystem::remove(bench_file());
  }
  void count() {
    if (++n_ % kRecordsPerFile == 0) {
      state_.PauseTiming();
      io::open(kUnit, bench_file(), io::OpenMode::Replace);
      state_.ResumeTiming();
    }
  }

 private:
  benchmark::State& state_;
  std::int64_t n_ = 0;
};

// Degree values as the programs print them: 0 to 360 with all their digits.
const std::vector<double>& degrees() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0.0, 360.0);
    std::vector<double> d(8192);
    for (double& x : d) x = u(rng);
    return d;
  }();
  return v;
}

void finish(benchmark::State& state, std::size_t record_bytes) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record_bytes + 2));
}

// Times write_one(), which writes one record of `record_bytes` characters
// (CR LF not counted) to kUnit, once per iteration.
template <class Write>
void write_records(benchmark::State& state, std::size_t record_bytes, Write write_one) {
  FileUnit unit(state);
  for (auto _ : state) {
    write_one();
    unit.count();
  }
  finish(state, record_bytes);
}

// The day report's J2000 row: seven F5.1 with blanks between.
void BM_FmtRow7(benchmark::State& state) {
  const io::Format f("(6X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1)");
  const auto& d = degrees();
  std::size_t i = 0;
  write_records(state, 56, [&] {
    io::write_fmt(kUnit, f, d[i], d[i + 1], d[i + 2], d[i + 3], d[i + 4], d[i + 5], d[i + 6]);
    i = (i + 7) & 8191;
    if (i > 8180) i = 0;
  });
}
BENCHMARK(BM_FmtRow7);

// The table's degree row: eight values and a trailing text.
void BM_FmtDegreeRow8(benchmark::State& state) {
  const io::Format f("(X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1,10X,F5.1,X,'(deg)')");
  const auto& d = degrees();
  std::size_t i = 0;
  write_records(state, 72, [&] {
    io::write_fmt(kUnit, f, d[i], d[i + 1], d[i + 2], d[i + 3], d[i + 4], d[i + 5], d[i + 6],
                  d[i + 7]);
    i = (i + 8) & 8191;
  });
}
BENCHMARK(BM_FmtDegreeRow8);

void BM_FmtDate(benchmark::State& state) {
  const io::Format f("(X,'YEAR/MONTH/DAY= ',I6,'/ ',I2,'/ ',I2)");
  std::int32_t day = 0;
  write_records(state, 31, [&] {
    io::write_fmt(kUnit, f, -3000 + day / 365, 1 + day % 12, 1 + day % 28);
    ++day;
  });
}
BENCHMARK(BM_FmtDate);

void BM_FmtJulianDay(benchmark::State& state) {
  const io::Format f("(36X,' JD= ',F11.2)");
  double jd = 625673.5;
  write_records(state, 52, [&] {
    io::write_fmt(kUnit, f, jd);
    jd += 1.0;
  });
}
BENCHMARK(BM_FmtJulianDay);

// "YEAR/MONTH/DAY= " and three integers: 16 + 11 + 1 + 12 + 1 + 12 after the blank.
void BM_ListDate(benchmark::State& state) {
  std::int32_t day = 0;
  write_records(state, 54, [&] {
    io::write_list(kUnit, "YEAR/MONTH/DAY= ", -3000 + day / 365, "/", 1 + day % 12, "/",
                   1 + day % 28);
    ++day;
  });
}
BENCHMARK(BM_ListDate);

void BM_ListText(benchmark::State& state) {
  write_records(state, 41, [] { io::write_list(kUnit, "----------------------------------------"); });
}
BENCHMARK(BM_ListText);

// A text and a list-directed real (the Julian day of a report).
void BM_ListReal(benchmark::State& state) {
  double jd = 625673.5;
  write_records(state, 30, [&] {
    io::write_list(kUnit, " JD= ", jd);
    jd += 1.0;
  });
}
BENCHMARK(BM_ListReal);

// The same row on the console (bound to /dev/null): one write per record.
void BM_ConsoleRow7(benchmark::State& state) {
  const io::Format f("(6X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1)");
  const int fd = ::open("/dev/null", O_WRONLY);
  io::bind_console(-1, fd);
  const auto& d = degrees();
  std::size_t i = 0;
  for (auto _ : state) {
    io::write_fmt(io::console, f, d[i], d[i + 1], d[i + 2], d[i + 3], d[i + 4], d[i + 5], d[i + 6]);
    i = (i + 7) & 8191;
    if (i > 8180) i = 0;
  }
  io::reset_units();
  ::close(fd);
  finish(state, 56);
}
BENCHMARK(BM_ConsoleRow7);

// Number editing alone, per value: edit(x) once per iteration, the degree
// values in turn.
template <class Edit>
void per_degree(benchmark::State& state, Edit edit) {
  const auto& d = degrees();
  std::size_t i = 0;
  for (auto _ : state) {
    edit(d[i]);
    i = (i + 1) & 8191;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditF5_1(benchmark::State& state) {
  char out[8];
  per_degree(state, [&](double x) {
    io::edit_f(out, x, 5, 1);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_EditF5_1);

void BM_ListRealText(benchmark::State& state) {
  char out[32];
  per_degree(state, [&](double x) { benchmark::DoNotOptimize(io::list_real_text(out, x)); });
}
BENCHMARK(BM_ListRealText);

void BM_FormatCompile(benchmark::State& state) {
  for (auto _ : state) {
    io::Format f("(6X,F5.1,2X,F5.1,2X,F5.1,3X,F5.1,3X,F5.1,2X,F5.1,3X,F5.1)");
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FormatCompile);

// Formatted reading of one record, the shapes of SERIES85: a perturbation
// record (14 I3 and two F9.5) and a main-problem record (5 I3 and F13.5).
// Each iteration reads the next of the three records into `vars`; the
// amplitude `a` (one of them) is kept from being optimised away.
void read_in_turn(benchmark::State& state, const char* const (&recs)[3], const io::Format& f,
                  std::span<const io::FmtVar> vars, const double& a) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(io::parse_fmt_record(recs[i], f, vars));
    benchmark::DoNotOptimize(a);
    i = i == 2 ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadPertRecord(benchmark::State& state) {
  const io::Format f("(I3,13I3,2(2X,F9.5))");
  static const char* const recs[] = {
      "  1  0 18-16  0  0  0  0  0  0  0  0 -1  0   26.54261   14.24883",
      "  2  0  0  0  0  0  0  0  0  0  2 -1  0  1  180.00000    0.03345",
      " 17  0 -3  3  0  0  0  0  0  0  0  0  1  0  359.99999    0.00011"};
  std::int32_t k[14];
  double ph = 0, a = 0;
  io::FmtVar v[16];
  for (int i = 0; i < 14; ++i) v[i] = io::fvar(k[i]);
  v[14] = io::fvar(ph);
  v[15] = io::fvar(a);
  read_in_turn(state, recs, f, v, a);
}
BENCHMARK(BM_ReadPertRecord);

void BM_ReadMainRecord(benchmark::State& state) {
  const io::Format f("(I3,4I3,2X,F13.5)");
  static const char* const recs[] = {"  1  0  0  1  0    22639.58578",
                                     "  2  2  0 -1  0     4586.43830",
                                     "218  4 -1 -2  2       -0.00010"};
  std::int32_t k[5];
  double a = 0;
  io::FmtVar v[6];
  for (int i = 0; i < 5; ++i) v[i] = io::fvar(k[i]);
  v[5] = io::fvar(a);
  read_in_turn(state, recs, f, v, a);
}
BENCHMARK(BM_ReadMainRecord);

}  // namespace

BENCHMARK_MAIN();
