#!/usr/bin/env bash
# Writes docs/accuracy.txt, the classic theory against the sky ephemeris per
# century (columns: the century's first year; the largest difference in
# degrees for sun, moon, saturn, jupiter, mars, venus, mercury; the Moon's
# shift from Delta T in degrees; Delta T in seconds), and draws it as
# docs/accuracy.svg with gnuplot.
#   bash generate/sky/make-accuracy.sh [BUILD_DIR]     (default: build)
# Needs a build with the sky layer (Debian packages libswe-dev, swe-data) and
# gnuplot (gnuplot-nox).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/docs"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target sky_accuracy series85
"$build/generate/sky/sky_accuracy" "$build/SERIES85" > "$here/accuracy.txt.tmp"
mv "$here/accuracy.txt.tmp" "$here/accuracy.txt"
gnuplot <<PLOT > "$here/accuracy.svg.tmp"
set terminal svg size 960,600 dynamic font "sans,13" background "white"
set title "Classic theory against the sky ephemeris (DE431): largest difference per century"
set xlabel "century starting in year (astronomical)"
set ylabel "degrees (log scale)"
set logscale y
set format y "%g"
set yrange [0.001:50]
set xrange [-5000:1900]
set xtics 500
set grid xtics ytics mytics
set key outside right top vertical
set arrow 1 from -5000,5 to 1900,5 nohead lw 2 dt 2 lc rgb "black"
set label 1 "5° tolerance" at -4950,6.5 left
file = "$here/accuracy.txt"
plot file using 1:3 with linespoints lw 2 pt 7 ps 0.5 lc rgb "#1f77b4" title "Moon (SERIES85)", \
     file using 1:9 with lines lw 3 dt 2 lc rgb "#1f77b4" title "Moon shift from ΔT", \
     file using 1:2 with linespoints lw 2 pt 5 ps 0.5 lc rgb "#ff7f0e" title "Sun", \
     file using 1:7 with linespoints lw 2 pt 9 ps 0.5 lc rgb "#d62728" title "Venus", \
     file using 1:8 with linespoints lw 2 pt 11 ps 0.5 lc rgb "#7f7f7f" title "Mercury", \
     file using 1:6 with linespoints lw 2 pt 13 ps 0.5 lc rgb "#e377c2" title "Mars", \
     file using 1:5 with linespoints lw 2 pt 4 ps 0.5 lc rgb "#2ca02c" title "Jupiter", \
     file using 1:4 with linespoints lw 2 pt 6 ps 0.5 lc rgb "#9467bd" title "Saturn"
PLOT
mv "$here/accuracy.svg.tmp" "$here/accuracy.svg"
echo "wrote $here/accuracy.txt and $here/accuracy.svg"
