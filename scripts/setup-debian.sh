#!/usr/bin/env bash
# Installs, on a Debian machine, the packages that are missing for the named
# uses (needs root or sudo):  scripts/setup-debian.sh USE...
# Every package list of the project is here. A command takes the union of
# its uses in one call, so apt-get updates its lists at most once; scripts
# that it calls in turn find KAV_PACKAGES_READY set and install nothing.
# An argument that is not a use is taken as a package name.
# Without apt-get (not Debian) it only names the packages and goes on.
set -euo pipefail

# The libraries of the lunar ephemeris, command line, JSON, text formatting
# and the readable horoscope (TOML) are configured with every build; the
# ephemeris's files (swe-data, 117 MB from JPL DE431) are read only when
# kav_sky runs.
headers=(libswe-dev libcli11-dev nlohmann-json3-dev libfmt-dev libtomlplusplus-dev)
libs=("${headers[@]}" swe-data)
# The Python module kavsky: pybind11 and Python's headers to build it,
# numpy for its columns, pandas for to_pandas(), pytest for its tests,
# matplotlib for the example's picture.
python_build=(python3-dev pybind11-dev python3-pybind11)
python_run=(python3-numpy python3-pandas python3-pytest)
python=("${python_build[@]}" "${python_run[@]}")
packages_of() {
  case "$1" in
    build)    echo g++ cmake make ninja-build "${libs[@]}" "${python[@]}" python3-matplotlib ;;
    # ERFA: an independent implementation the sky tests compare with;
    # rsvg-convert renders kav_sky's chart in a test.
    tests)    echo g++ cmake make ninja-build "${libs[@]}" "${python[@]}" libgtest-dev liberfa-dev librsvg2-bin ;;
    # The same in two parts: what the build needs, and what only the tests'
    # run does (scripts/run-tests.sh installs the second while it builds).
    tests-build) echo g++ cmake make ninja-build "${headers[@]}" "${python_build[@]}" libgtest-dev liberfa-dev ;;
    tests-run)   echo swe-data "${python_run[@]}" librsvg2-bin ;;
    sanitize) echo g++ cmake make ninja-build "${libs[@]}" libgtest-dev liberfa-dev librsvg2-bin ;;
    # clang-rt: the libFuzzer and sanitizer runtimes of that clang (below).
    fuzz)     echo clang clang-rt cmake make ninja-build "${libs[@]}" ;;
    bench)    echo g++ cmake make "${libs[@]}" "${python[@]}" libgtest-dev libbenchmark-dev liberfa-dev time ;;
    docs)     echo gnuplot-nox ;;
    *)        echo "$1" ;;
  esac
}

[ -z "${KAV_PACKAGES_READY:-}" ] || exit 0

wanted=()
for use in "$@"; do
  for p in $(packages_of "$use"); do
    case " ${wanted[*]} " in *" $p "*) ;; *) wanted+=("$p") ;; esac
  done
done

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "Not a Debian system: make sure these (Debian names) are installed: ${wanted[*]}" >&2
  exit 0
fi

# (grep reads all its input: with -q it could stop early, and the writer's
# SIGPIPE would fail the pipe under pipefail.)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep 'install ok installed' >/dev/null; }
known() { apt-cache policy "$1" 2>/dev/null | grep '^ *Candidate: [^(]' >/dev/null; }

# The clang runtimes come in a package named after clang's version: that of
# the clang++ installed, else (clang comes with this install) that of Debian's
# default clang, libclang-rt-dev.
missing=()
clang_rt=""
for p in "${wanted[@]}"; do
  if [ "$p" = clang-rt ]; then
    if command -v clang++ >/dev/null; then
      v="$(clang++ -dumpversion)"
      installed "libclang-rt-${v%%.*}-dev" || clang_rt="libclang-rt-${v%%.*}-dev"
    else
      clang_rt=libclang-rt-dev
    fi
  elif ! installed "$p"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -gt 0 ] || [ -n "$clang_rt" ] || exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}${clang_rt:+ $clang_rt}; run this as root, or install them." >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ -n "$clang_rt" ]; then
  if [ "$clang_rt" = libclang-rt-dev ] && ! known "$clang_rt"; then
    # Lists without libclang-rt-dev: the version that clang depends on.
    v="$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' || true)"
    v="${v%%$'\n'*}"
    clang_rt="libclang-rt-$v-dev"
  fi
  if known "$clang_rt"; then
    missing+=("$clang_rt")
  else
    echo "No Debian package of clang's libFuzzer and sanitizer runtimes ($clang_rt) found;" \
         "the fuzz build will say if they are missing." >&2
  fi
fi
[ ${#missing[@]} -gt 0 ] || exit 0
echo "Installing: ${missing[*]}"
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
