#!/usr/bin/env bash
# Whole-program timings of the real-sky search, side by side in one run:
# every run a process of its own, timed from its start to its end under
# Google Benchmark (bench_whole_run), the peak memory by GNU time:
#  - kav_sky over -3000..1999 with both theories, with --theory sky and with
#    --any-time, on each horoscope of bench/horoscopes/ and on the example,
#    against kavex built for 50 centuries on the same horoscope;
#  - kav_sky_straightforward: the seven bodies on every date of -3000..1999
#    with the same library, each tested against its stretch (what a user
#    would script), once, on the example.
# bench/count-sky-instructions.sh gives the same comparison in instructions.
# Usage: bench/run-sky-bench.sh [RUNS]   (median of RUNS repetitions, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
bash scripts/setup-debian.sh bench
b="$PWD/build-bench-sky"
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_BENCH=ON -DKAV_BUILD_TESTS=OFF \
      -DKAV_SEARCH_SPAN=50 >/dev/null
cmake --build "$b" -j2 --target kav_sky kavex kav_sky_straightforward bench_whole_run series85 >/dev/null
harness="$b/bench/bench_whole_run"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$b/SERIES85" "$work/SERIES85"   # beside the horoscope, for both programs

# Median wall seconds over RUNS repetitions: run_time CMD...  (run in $work)
run_time() {
  "$harness" --benchmark_repetitions="$runs" --benchmark_min_time=0.1 \
             --benchmark_report_aggregates_only=true --benchmark_format=csv "$work" "$@" 2>/dev/null |
    awk -F, '/manual_time_median/ {printf "%.4f\n", $3 / 1000; found = 1} END {exit !found}'
}
peak_kb() { (cd "$work" && /usr/bin/time -f "%M" -o "$work/t" "$@" >/dev/null) && cat "$work/t"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

printf '%-24s %9s %9s %6s %9s %6s %9s %6s %8s\n' horoscope kavex-50 kav_sky x "sky only" x any-time "any/" "peak KB"
for h in examples/input.txt bench/horoscopes/one-constellation.txt bench/horoscopes/moon-two-constellations.txt \
         bench/horoscopes/five-unknown.txt; do
  cp "$h" "$work/input.txt"
  k="$(run_time "$b/search/kavex")"
  both="$(run_time "$b/sky/kav_sky" input.txt --quiet)"
  sky="$(run_time "$b/sky/kav_sky" input.txt --quiet --theory sky)"
  any="$(run_time "$b/sky/kav_sky" input.txt --quiet --any-time)"
  kb="$(peak_kb "$b/sky/kav_sky" input.txt --quiet --any-time)"
  printf '%-24s %8ss %8ss %6s %8ss %6s %8ss %6s %8s\n' "$(basename "$h" .txt)" "$k" "$both" "$(ratio "$both" "$k")" \
         "$sky" "$(ratio "$sky" "$k")" "$any" "$(ratio "$any" "$both")" "$kb"
done
cp examples/input.txt "$work/input.txt"
straight="$(run_time "$b/bench/kav_sky_straightforward" input.txt -3000 1999)"
both="$(run_time "$b/sky/kav_sky" input.txt --quiet)"
printf 'straightforward loop on the example: %ss, %s times kav_sky\n' "$straight" "$(ratio "$straight" "$both")"
