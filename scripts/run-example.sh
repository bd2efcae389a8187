#!/usr/bin/env bash
# Builds kavex, kav_scan and kav_sky, and the lunar series file SERIES85 from
# the ELP 2000-82B files of series85/elp82b, and runs kavex and kav_sky on the
# example horoscope examples/input.txt in the folder example-run/, then
# kav_sky on the readable example examples/birth.toml: the search, ranked
# candidates, and the explanation of one date with its chart; and the Python
# module kavsky dating the small corpus examples/corpus.csv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh build
cmake -S . -B build-example $(bash scripts/cmake-generator.sh build-example) -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF >/dev/null
cmake --build build-example -j2 --target kavex kav_scan kav_sky series85
if [ -d build-example/python ]; then  # the module is built when pybind11 is there
  cmake --build build-example -j2 --target kavsky_package
  # Into Debian's python3 (/usr/local/lib/python3.*/dist-packages), so that
  # `python3 -c "import kavsky"` works from anywhere.
  if [ "$(id -u)" -eq 0 ]; then
    cmake --install build-example --component python >/dev/null
  elif command -v sudo >/dev/null; then
    sudo cmake --install build-example --component python >/dev/null
  else
    echo "kavsky is in build-example/python (not installed: neither root nor sudo)"
  fi
fi
mkdir -p example-run
cp build-example/SERIES85 example-run/SERIES85
cp examples/input.txt example-run/input.txt
cp examples/birth.toml example-run/birth.toml
cd example-run
../build-example/search/kavex
echo "The report is in example-run/otvet.txt"
# The real-sky search on the same horoscope, both theories.
../build-example/sky/kav_sky input.txt --quiet --csv kav_sky.csv --json kav_sky.json | tee kav_sky.txt
echo "kav_sky's report is in example-run/kav_sky.txt, its dates in kav_sky.csv and kav_sky.json"
# A record in signs of a Babylonian zodiac, at any minute of the day at
# Babylon: its candidates, and why its best date fits.
../build-example/sky/kav_sky birth.toml --from -700 --to -300 --any-time --lon 44.42 --top 5 --quiet \
  --csv birth.csv --candidates birth-candidates.csv | tee birth.txt
../build-example/sky/kav_sky birth.toml --explain -0409-04-29 --any-time --lon 44.42 \
  --chart birth-0409-04-29.svg | tee birth-explain.txt
echo "The readable example's report is in example-run/birth.txt (dates in birth.csv, candidates in"
echo "birth-candidates.csv), the explanation of -0409-04-29 in birth-explain.txt and birth-0409-04-29.svg"
# The Python module over a corpus of made-up records, on a thread pool, and
# its picture of the best candidates' needed tolerances.
if [ -d ../build-example/python/kavsky ]; then
  PYTHONPATH=../build-example/python /usr/bin/python3 ../examples/date_corpus.py ../examples/corpus.csv \
    corpus-tolerance.png | tee corpus.txt
  echo "kavsky's dates of examples/corpus.csv are in example-run/corpus.txt, its picture in corpus-tolerance.png"
fi
