#!/usr/bin/env bash
# Builds everything and runs the unit and in-process tests (not the
# end-to-end or packaging ones) in the builds that scripts/test.sh does not
# make, with both of Debian's compilers, warnings as errors:
#
#   g++ Release       -O3, the optimised build a user or packager makes
#   clang++ Release   clang's optimiser, the debug checks compiled out
#   clang++ Debug     clang with the debug checks
#
# Each has its own build directory, build-<compiler>-<type>
# (build-gcc-release). Every build is tried; the script fails at the end if
# any of them did.
#
#   scripts/compilers.sh [COMPILER:BUILD_TYPE ...]   say, clang++:MinSizeRel
set -euo pipefail
cd "$(dirname "$0")/.."

builds=("$@")
[ ${#builds[@]} -ne 0 ] || builds=(g++:Release clang++:Release clang++:Debug)
jobs=$(nproc)

# One build: configure, build, test. Returns non-zero at the first step
# that fails.
run_build() {  # compiler type dir
  echo "configuring $3 ($1, $2)"
  CXX=$1 cmake -S . -B "$3" -G Ninja -DCMAKE_BUILD_TYPE="$2" -DQUOTAMAN_TESTS=ON \
    -DQUOTAMAN_WERROR=ON >/dev/null || return
  echo "building $3"
  cmake --build "$3" -j "$jobs" || return
  echo "testing $3: the unit and in-process tests"
  ctest --test-dir "$3" -j "$jobs" --output-on-failure -LE 'e2e|packaging'
}

failed=()
for build in "${builds[@]}"; do
  compiler=${build%%:*} type=${build#*:}
  [[ "$build" == *:* && -n "$compiler" && -n "$type" ]] ||
    { echo "not COMPILER:BUILD_TYPE: $build" >&2; exit 2; }
  name=$(basename "$compiler")
  case $name in
    g++*) name=gcc${name#g++} ;;
    clang++*) name=clang${name#clang++} ;;
  esac
  dir=build-$name-${type,,}
  run_build "$compiler" "$type" "$dir" || failed+=("$dir")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "compilers: failed in ${failed[*]}" >&2
  exit 1
fi
echo "compilers: ${builds[*]} built and passed"
