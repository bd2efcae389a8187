#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) in build-fuzz and
# runs each for a bounded time: scripts/run-fuzz.sh [SECONDS_PER_TARGET]
# (default 20). The targets, their dictionaries and input lengths are those
# that fuzz/CMakeLists.txt lists in build-fuzz/fuzz/targets.txt;
# FUZZ_TARGETS="fuzz_series85 ..." limits the run to some of them. Fails on
# any finding; the input that caused it is left in build-fuzz/findings/<target>/.
# The committed seeds in fuzz/corpus are only read: each run works on a copy
# under build-fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS_PER_TARGET]" >&2; exit 2 ;;
esac
bash scripts/setup-debian.sh fuzz
CXX=clang++ cmake -S . -B build-fuzz $(bash scripts/cmake-generator.sh build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAV_BUILD_FUZZ=ON -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_PYTHON=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz

list=build-fuzz/fuzz/targets.txt
if [ -n "${FUZZ_TARGETS:-}" ]; then
  for t in $FUZZ_TARGETS; do
    cut -f1 "$list" | grep -x -- "$t" >/dev/null || { echo "no fuzz target $t (see $list)" >&2; exit 2; }
  done
fi
# The targets run the readers under the programs' floating-point traps: a
# SIGFPE is a finding like any other crash.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Absolute paths: each target works in a private folder of its own.
root="$PWD"
failed=()
ran=0
while IFS=$'\t' read -r t exe dict max_len; do
  case " ${FUZZ_TARGETS:-$t} " in *" $t "*) ;; *) continue ;; esac
  work="$root/build-fuzz/corpus/$t"
  findings="$root/build-fuzz/findings/$t"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  cp fuzz/corpus/"$t"/* "$work"/
  echo "== $t: ${seconds} s"
  ran=$((ran + 1))
  if ! "$exe" "$work" -dict="$dict" -max_len="$max_len" -max_total_time="$seconds" -timeout=5 \
      -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 \
      > "build-fuzz/$t.log" 2>&1 </dev/null; then
    failed+=("$t")
    tail -n 40 "build-fuzz/$t.log"
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
    "build-fuzz/$t.log" || true
done < "$list"
[ $ran -gt 0 ] || { echo "no fuzz target run (see $list)" >&2; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
  echo "FUZZ FINDINGS in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz: $ran targets, no findings"
