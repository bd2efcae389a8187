#!/usr/bin/env bash
# Whole-program timings of the search: every run a process of its own, timed
# from its start to its end under Google Benchmark (bench_whole_run), the
# peak memory by GNU time:
#  - kavex against kavex_reference (the straightforward day loop) on three
#    realistic horoscopes and the example, 25 and 50 centuries, after checking
#    that both write the same console text and the same otvet.txt byte for byte;
#  - sun_only_erfa: ERFA's eraPlan94 for the Earth (the Sun) on every day of
#    the span, and kavex's time as a share of it (the target: 0.01 or less);
#  - the all-days-fit horoscope (25 centuries): MB/s of report and peak memory.
# Usage: bench/run-search-bench.sh [RUNS]   (median of RUNS repetitions, default 3)
# SERIES85: the one the build makes from series85/elp82b, or $SERIES85.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
bash scripts/setup-debian.sh g++ cmake make libbenchmark-dev liberfa-dev libgtest-dev time
for span in 25 50; do
  cmake -S . -B "build-bench$span" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_BENCH=ON \
        -DKAV_BUILD_TESTS=OFF -DKAV_SEARCH_SPAN=$span >/dev/null
  cmake --build "build-bench$span" -j2 --target kavex kavex_reference sun_only_erfa series85 >/dev/null
done
cmake --build build-bench25 -j2 --target bench_whole_run >/dev/null
harness="$PWD/build-bench25/bench/bench_whole_run"
series="$(realpath "${SERIES85:-build-bench25/SERIES85}")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Median wall seconds of one run of a command in a folder, over RUNS
# repetitions: each run is started as a process and waited for, timed under
# Google Benchmark (bench_whole_run; a repetition of short runs takes 0.1 s
# of them, so that a kavex run of a few milliseconds is timed over dozens).
# run_time DIR CMD...   (the console text of the last run: DIR/console.txt)
run_time() {
  local dir="$1"; shift
  "$harness" --benchmark_repetitions="$runs" --benchmark_min_time=0.1 \
             --benchmark_report_aggregates_only=true --benchmark_format=csv "$dir" "$@" 2>/dev/null |
    awk -F, '/manual_time_median/ {printf "%.5f\n", $3 / 1000; found = 1} END {exit !found}'
}

# Peak memory (KB) of one run: peak_kb DIR CMD...
peak_kb() {
  local dir="$1"; shift
  (cd "$dir" && /usr/bin/time -f "%M" -o "$work/t" "$@" >/dev/null)
  cat "$work/t"
}

printf '%-26s %5s %10s %10s %8s %9s %9s\n' horoscope span kavex reference ratio "peak KB" "of ERFA"
for span in 25 50; do
  b="$PWD/build-bench$span"
  mkdir -p "$work/sun"
  sun="$(run_time "$work/sun" "$b/bench/sun_only_erfa")"
  for h in one-constellation moon-two-constellations five-unknown example; do
    for prog in kavex kavex_reference; do
      mkdir -p "$work/$prog"
      cp "$series" "$work/$prog/SERIES85"
      if [ "$h" = example ]; then cp examples/input.txt "$work/$prog/input.txt"
      else cp "bench/horoscopes/$h.txt" "$work/$prog/input.txt"; fi
    done
    fast="$(run_time "$work/kavex" "$b/search/kavex")"
    kb="$(peak_kb "$work/kavex" "$b/search/kavex")"
    ref="$(run_time "$work/kavex_reference" "$b/bench/kavex_reference")"
    cmp -s "$work/kavex/otvet.txt" "$work/kavex_reference/otvet.txt" || { echo "otvet.txt differs: $h $span" >&2; exit 1; }
    cmp -s "$work/kavex/console.txt" "$work/kavex_reference/console.txt" || { echo "console differs: $h $span" >&2; exit 1; }
    ratio="$(awk -v r="$ref" -v f="$fast" 'BEGIN {printf "%.0f", (f > 0 ? r / f : 0)}')"
    share="$(awk -v s="$sun" -v f="$fast" 'BEGIN {printf "%.4f", (s > 0 ? f / s : 0)}')"
    printf '%-26s %5s %9ss %9ss %7sx %9s %9s\n' "$h" "$span" "$fast" "$ref" "$ratio" "$kb" "$share"
  done
  printf '%-26s %5s %9ss   (eraPlan94, Earth only, every day)\n' "sun-only-erfa" "$span" "$sun"
done

# Every day fits: 16 lines a day to the console and to otvet.txt.
mkdir -p "$work/all"
cp "$series" "$work/all/SERIES85"
cp bench/horoscopes/all-days-fit.txt "$work/all/input.txt"
t="$(run_time "$work/all" "$PWD/build-bench25/search/kavex")"
bytes=$(( $(stat -c %s "$work/all/otvet.txt") + $(stat -c %s "$work/all/console.txt") ))
awk -v t="$t" -v b="$bytes" -v kb="$(peak_kb "$work/all" "$PWD/build-bench25/search/kavex")" 'BEGIN {
  printf "all-days-fit (25 centuries): %.2f s, %.0f MB written (report + console), %.0f MB/s, peak %s KB\n",
         t, b / 1e6, b / 1e6 / t, kb }'
