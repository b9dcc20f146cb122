#!/usr/bin/env bash
# Builds quotaman and runs it on a fresh copy of the bundled sample board.
# The copy lives in build/sample-board/, so the printer file LPT1 of a run
# to the printer lands there too, and the bundled USERS stays untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quotaman
board=build/sample-board
rm -rf "$board"
mkdir -p "$board"
cp sample/USERS "$board/USERS"
cd "$board"
status=0
../quotaman || status=$?
echo
echo "(quotaman ended with status $status; the board copy and any LPT1 output are in $PWD)"
exit "$status"
