#!/usr/bin/env bash
# Prints the CMake generator option for a build folder: Ninja when it is
# installed (Debian's ninja-build; it schedules a build of this size about a
# fifth faster than make) and the folder is new or built with Ninja already;
# nothing otherwise (a folder keeps the generator it was made with).
#   cmake -S . -B build $(bash scripts/cmake-generator.sh build) ...
dir="${1:?usage: $0 BUILD_FOLDER}"
command -v ninja >/dev/null || exit 0
if [ ! -f "$dir/CMakeCache.txt" ] || grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
  echo "-G Ninja"
fi
