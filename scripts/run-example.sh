#!/usr/bin/env bash
# Builds kavex, kav_scan and kav_sky, and the lunar series file SERIES85 from
# the ELP 2000-82B files of series85/elp82b, and runs kavex and kav_sky on the
# example horoscope examples/input.txt in the folder example-run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh build
cmake -S . -B build-example -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF >/dev/null
cmake --build build-example -j2 --target kavex kav_scan kav_sky series85
mkdir -p example-run
cp build-example/SERIES85 example-run/SERIES85
cp examples/input.txt example-run/input.txt
cd example-run
../build-example/search/kavex
echo "The report is in example-run/otvet.txt"
# The real-sky search on the same horoscope, both theories.
../build-example/sky/kav_sky input.txt --quiet --csv kav_sky.csv --json kav_sky.json | tee kav_sky.txt
echo "kav_sky's report is in example-run/kav_sky.txt, its dates in kav_sky.csv and kav_sky.json"
