#!/usr/bin/env bash
# Writes generate/tables/sky_motion.inc, the motion bounds of the real-sky
# search (sky/ephemeris/motion.h), with the installed Swiss Ephemeris files
# (Debian swe-data): the apparent and the geometric parts side by side, then
# the table. About 3 minutes on two cores.
#   bash generate/sky/make-sky-motion.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j2 --target measure_sky_motion
tool="$build/generate/sky/measure_sky_motion"
parts="$(mktemp -d)"
trap 'rm -rf "$parts"' EXIT
"$tool" --part apparent "$parts/apparent" &
"$tool" --part geometric "$parts/geometric"
wait %1
"$tool" "$root/generate/tables/sky_motion.inc.tmp" "$parts/apparent" "$parts/geometric"
mv "$root/generate/tables/sky_motion.inc.tmp" "$root/generate/tables/sky_motion.inc"
echo "wrote $root/generate/tables/sky_motion.inc"
