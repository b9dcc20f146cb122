#!/usr/bin/env bash
# Builds quotaman and runs it on a fresh copy of the bundled sample board.
# Installs only what building and running need (scripts/deps.sh run). The
# copy lives in build/sample-board/, so the printer file LPT1 of a run to
# the printer lands there too, and the bundled USERS stays untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run

# The tests need GoogleTest, which this job does not install: a build
# directory that has them (scripts/test.sh made it) keeps them, a new one is
# made without.
tests=()
if [ ! -f build/CMakeCache.txt ] || ! grep -q '^QUOTAMAN_TESTS:[A-Z]*=ON' build/CMakeCache.txt ||
  ! dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q 'install ok installed'; then
  tests=(-DQUOTAMAN_TESTS=OFF)
fi
echo "configuring build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
echo "building quotaman"
cmake --build build -j "$(nproc)" --target quotaman
board=build/sample-board
rm -rf "$board"
mkdir -p "$board"
cp sample/USERS "$board/USERS"
cd "$board"
echo "running quotaman on the sample board in $board"
status=0
../quotaman || status=$?
echo
echo "(quotaman ended with status $status; the board copy and any LPT1 output are in $PWD)"
exit "$status"
