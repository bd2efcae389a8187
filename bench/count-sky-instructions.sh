#!/usr/bin/env bash
# Instructions (valgrind's callgrind, repeatable where wall time on a shared
# machine is not) of kav_sky over -3000..1999 on the example and the bench
# horoscopes: with both theories, with --theory sky and with --any-time,
# against kavex built for 50 centuries on the same horoscope; then the
# start-up (a one-year search with --theory sky, most of which is start-up)
# and kav_sky's peak memory (GNU time).
# Usage: bench/count-sky-instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh build valgrind time
b="$PWD/build-bench50"
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF -DKAV_SEARCH_SPAN=50 >/dev/null
cmake --build "$b" -j2 --target kavex kav_sky series85 >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$b/SERIES85" "$work/"
count() {  # instructions of a command run in $work
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) |
    awk '/refs:/ {gsub(",", "", $NF); print $NF}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
printf '%-24s %10s %10s %6s %10s %6s %10s %6s %6s\n' horoscope kavex-50 kav_sky "x" "sky only" "x" any-time "x" "any/"
for h in examples/input.txt bench/horoscopes/one-constellation.txt bench/horoscopes/moon-two-constellations.txt \
         bench/horoscopes/five-unknown.txt; do
  cp "$h" "$work/input.txt"
  k="$(count "$b/search/kavex")"
  both="$(count "$b/sky/kav_sky" input.txt --quiet)"
  sky="$(count "$b/sky/kav_sky" input.txt --quiet --theory sky)"
  any="$(count "$b/sky/kav_sky" input.txt --quiet --any-time)"
  printf '%-24s %10s %10s %6s %10s %6s %10s %6s %6s\n' "$(basename "$h" .txt)" "$k" "$both" "$(ratio "$both" "$k")" \
         "$sky" "$(ratio "$sky" "$k")" "$any" "$(ratio "$any" "$k")" "$(ratio "$any" "$both")"
done
cp examples/input.txt "$work/input.txt"
printf 'one-year search (--from 1999 --to 1999 --theory sky): %s instructions\n' \
       "$(count "$b/sky/kav_sky" input.txt --quiet --from 1999 --to 1999 --theory sky)"
for opts in "" "--any-time"; do
  (cd "$work" && /usr/bin/time -f "%M" -o "$work/peak" "$b/sky/kav_sky" input.txt --quiet $opts >/dev/null)
  printf 'peak memory, example %s: %s KB\n' "${opts:-(both theories)}" "$(cat "$work/peak")"
done
