#!/usr/bin/env bash
# Whole-program timings of the real-sky search, with public tools only (GNU time),
# side by side in one run:
#  - kav_sky_straightforward: the seven bodies on every date of -3000..1999 with
#    the same library, each tested against its stretch (what a user would
#    script); its work does not depend on the horoscope, so it runs once, on
#    examples/input.txt;
#  - kav_sky over the same 50 centuries with both theories, on each horoscope of
#    bench/horoscopes/ and on examples/input.txt, and with --any-time;
# then the ratios (straightforward / kav_sky, --any-time / kav_sky) and peak memory.
# Until the kav_sky target exists only the straightforward loop is timed;
# KAV_SKY=PATH times that kav_sky instead of the one built here.
# Usage: bench/run-sky-bench.sh [RUNS]   (median of RUNS runs, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
b="$PWD/build-bench-sky"
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_BENCH=ON -DKAV_BUILD_TESTS=OFF >/dev/null
targets="kav_sky_straightforward series85"
if cmake --build "$b" --target help | grep -w kav_sky >/dev/null; then
  targets="$targets kav_sky"
fi
cmake --build "$b" -j2 --target $targets >/dev/null
kav_sky="${KAV_SKY:-$(find "$b" -type f -name kav_sky -perm -u+x | head -n 1)}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$b/SERIES85" "$work/SERIES85"   # the classic theory reads it from the working folder,
                                    # beside the horoscope (copied there too)

# median wall seconds of a command run in $work: median_time CMD...
# (the peak memory of the last run, in KB, is left in $work/peak)
median_time() {
  local times=()
  for _ in $(seq "$runs"); do
    ( cd "$work" && /usr/bin/time -f "%e %M" -o "$work/t" "$@" >"$work/console.txt" )
    times+=("$(cut -d' ' -f1 "$work/t")")
    cut -d' ' -f2 "$work/t" >"$work/peak"
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", (b > 0 ? a / b : 0)}'; }

straight="$(median_time "$b/bench/kav_sky_straightforward" "$PWD/examples/input.txt" -3000 1999)"
printf 'straightforward loop, -3000..1999: %ss, peak %s KB (%s)\n' "$straight" "$(cat "$work/peak")" \
       "$(cat "$work/console.txt")"
if [ -z "$kav_sky" ]; then
  echo "kav_sky is not built here yet: only the straightforward loop was timed"
  exit 0
fi

printf '%-26s %9s %9s %9s %10s %9s %9s\n' horoscope kav_sky "peak KB" any-time "peak KB" "straight/" "any/"
for h in bench/horoscopes/*.txt examples/input.txt; do
  f="$work/$(basename "$h")"
  cp "$h" "$f"
  fast="$(median_time "$kav_sky" "$f" --from -3000 --to 1999 --theory both --quiet)"
  kb="$(cat "$work/peak")"
  any="$(median_time "$kav_sky" "$f" --from -3000 --to 1999 --theory both --quiet --any-time)"
  kb_any="$(cat "$work/peak")"
  printf '%-26s %8ss %9s %8ss %10s %8sx %8sx\n' "$(basename "$h" .txt)" "$fast" "$kb" "$any" "$kb_any" \
         "$(ratio "$straight" "$fast")" "$(ratio "$any" "$fast")"
done
