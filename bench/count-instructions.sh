#!/usr/bin/env bash
# Instructions of a kavex run on the example (25 centuries), counted by
# valgrind's callgrind, which repeats to the instruction where wall time on a
# shared machine does not: the whole run, loading SERIES85
# (load_lunar_series) and the day loop with its filter (search_days).
# Usage: bench/count-instructions.sh [KAVEX]   (default: the one built here)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh build valgrind
cmake -S . -B build-bench25 -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF -DKAV_SEARCH_SPAN=25 >/dev/null
cmake --build build-bench25 -j2 --target kavex series85 >/dev/null
kavex="$(realpath "${1:-build-bench25/search/kavex}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp build-bench25/SERIES85 examples/input.txt "$work/"
(cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$kavex" >/dev/null 2>"$work/vg.txt")
total="$(awk '/refs:/ {print $NF}' "$work/vg.txt")"
inclusive() {  # the inclusive count of the first function whose name matches
  callgrind_annotate --inclusive=yes "$work/cg.out" | awk -v f="$1" 'index($0, f) {print $1; exit}'
}
printf '%-28s %12s\n' "whole run" "$total" \
  "loading SERIES85" "$(inclusive 'dialogue::load_lunar_series(')" \
  "day loop and filter" "$(inclusive 'search::search_days(')"
