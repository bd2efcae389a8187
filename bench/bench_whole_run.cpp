// Whole runs of a program as a process, timed by the wall clock from its
// start (posix_spawn) to its end (waitpid), under Google Benchmark: for runs
// of a few milliseconds, where starting the process through a shell would
// add more than the run itself. Standard output goes to DIR/console.txt.
//
//   bench_whole_run [--benchmark_... flags] DIR PROGRAM [ARGUMENT ...]
//
// The runs of one repetition follow one another in DIR; with
// --benchmark_repetitions=N the median of the N repetitions is reported.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string folder;
std::vector<std::string> command;

// One run; false when it could not be started or did not end normally.
bool run_once() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = folder + "/console.txt";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status);
}

void whole_run(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = run_once();
    const auto t1 = std::chrono::steady_clock::now();
    if (!ok) {
      state.SkipWithError("the program could not be started or did not end normally");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_whole_run [--benchmark_... flags] DIR PROGRAM [ARGUMENT ...]\n");
    return 2;
  }
  folder = argv[1];
  command.assign(argv + 2, argv + argc);
  benchmark::RegisterBenchmark("whole_run", whole_run)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
