#!/usr/bin/env bash
# The real-sky search measured side by side in one run, in time or in
# instructions:
#  - kav_sky over -3000..1999 with both theories, with --theory sky and with
#    --any-time, on each horoscope of bench/horoscopes/ and on the example,
#    against kavex built for 50 centuries on the same horoscope;
#  - a readable horoscope with three bodies of two readings each (8
#    variants) against one of its variants alone;
#  - time: kav_sky_straightforward, the seven bodies on every date of
#    -3000..1999 with the same library, each tested against its stretch (what
#    a user would script), once, on the example; and peak memory (GNU time);
#  - instructions: the start-up (a one-year search with --theory sky, most
#    of which is start-up).
# Time: every run a process of its own, timed from its start to its end under
# Google Benchmark (bench_whole_run), the median of RUNS repetitions.
# Instructions: valgrind's callgrind, which repeat exactly where wall time on
# a shared machine does not.
# Usage: bench/run-sky-bench.sh [RUNS]          (time, default 3 repetitions)
#        bench/run-sky-bench.sh --instructions
set -euo pipefail
cd "$(dirname "$0")/.."
mode=time runs=3
if [ "${1:-}" = --instructions ]; then mode=instructions; else runs="${1:-3}"; fi
bash scripts/setup-debian.sh bench valgrind
b="$PWD/build-bench-sky"
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_BENCH=ON -DKAV_BUILD_TESTS=OFF \
      -DKAV_SEARCH_SPAN=50 >/dev/null
cmake --build "$b" -j2 --target kav_sky kavex kav_sky_straightforward bench_whole_run series85 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$b/SERIES85" "$work/SERIES85"   # beside the horoscope, for both programs

# measure CMD...: median wall seconds, or instructions, of a run in $work.
measure() {
  if [ "$mode" = time ]; then
    "$b/bench/bench_whole_run" --benchmark_repetitions="$runs" --benchmark_min_time=0.1 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv "$work" "$@" 2>/dev/null |
      awk -F, '/manual_time_median/ {printf "%.4f\n", $3 / 1000; found = 1} END {exit !found}'
  else
    (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) |
      awk '/refs:/ {gsub(",", "", $NF); print $NF}'
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

echo "kav_sky against kavex built for 50 centuries ($mode):"
printf '%-24s %10s %10s %6s %10s %6s %10s %6s\n' horoscope kavex-50 kav_sky x "sky only" x any-time "any/"
for h in examples/input.txt bench/horoscopes/one-constellation.txt bench/horoscopes/moon-two-constellations.txt \
         bench/horoscopes/five-unknown.txt; do
  cp "$h" "$work/input.txt"
  k="$(measure "$b/search/kavex")"
  both="$(measure "$b/sky/kav_sky" input.txt --quiet)"
  sky="$(measure "$b/sky/kav_sky" input.txt --quiet --theory sky)"
  any="$(measure "$b/sky/kav_sky" input.txt --quiet --any-time)"
  printf '%-24s %10s %10s %6s %10s %6s %10s %6s\n' "$(basename "$h" .txt)" "$k" "$both" "$(ratio "$both" "$k")" \
         "$sky" "$(ratio "$sky" "$k")" "$any" "$(ratio "$any" "$both")"
done

echo "variants: 8 against one ($mode):"
cp bench/horoscopes/variants.toml "$work/variants.toml"
sed -e 's/^jupiter = .*/jupiter = "Scorpio"/' -e 's/^mars = .*/mars = "Libra"/' -e 's/^venus = .*/venus = "Aquarius"/' \
    bench/horoscopes/variants.toml >"$work/one.toml"
for opts in "" "--theory sky"; do
  eight="$(measure "$b/sky/kav_sky" variants.toml --quiet $opts)"
  one="$(measure "$b/sky/kav_sky" one.toml --quiet $opts)"
  printf '  %-14s 8 variants %10s, one %10s: %s times\n' "${opts:-both theories}" "$eight" "$one" "$(ratio "$eight" "$one")"
done

cp examples/input.txt "$work/input.txt"
if [ "$mode" = time ]; then
  straight="$(measure "$b/bench/kav_sky_straightforward" input.txt -3000 1999)"
  both="$(measure "$b/sky/kav_sky" input.txt --quiet)"
  printf 'straightforward loop on the example: %ss, %s times kav_sky\n' "$straight" "$(ratio "$straight" "$both")"
  for h in input.txt variants.toml; do
    for opts in "" "--any-time"; do
      (cd "$work" && /usr/bin/time -f "%M" -o "$work/peak" "$b/sky/kav_sky" "$h" --quiet $opts >/dev/null)
      printf 'peak memory, %s %s: %s KB\n' "$h" "${opts:-(both theories)}" "$(cat "$work/peak")"
    done
  done
else
  printf 'one-year search (--from 1999 --to 1999 --theory sky): %s instructions\n' \
         "$(measure "$b/sky/kav_sky" input.txt --quiet --from 1999 --to 1999 --theory sky)"
fi
