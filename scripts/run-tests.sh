#!/usr/bin/env bash
# Builds everything (SERIES85 included, from series85/elp82b) in build/ and
# runs the whole normal test suite. The sanitizer suite and the fuzz run are
# scripts/run-sanitizers.sh and scripts/run-fuzz.sh; .ci/run runs all three.
# SERIES85=/path/to/file runs the integration tests on another series file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh tests-build
# What only the tests' run needs (the ephemeris's files above all, most of
# the download) is installed while the build runs, and waited for before it.
mkdir -p build
bash scripts/setup-debian.sh tests-run >build/setup-tests-run.log 2>&1 &
installing=$!
args=(-DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=ON)
if [ -n "${SERIES85:-}" ]; then args+=(-DKAV_SERIES85="$(realpath "$SERIES85")"); fi
cmake -S . -B build $(bash scripts/cmake-generator.sh build) "${args[@]}" >/dev/null
cmake --build build -j2
if ! wait "$installing"; then
  cat build/setup-tests-run.log >&2
  echo "run-tests.sh: the packages the tests need could not be installed (above)" >&2
  exit 1
fi
cd build
ctest --output-on-failure --no-tests=error -j2
