#!/usr/bin/env bash
# Builds the program and runs every test: the plain build (unit, in-process
# and end-to-end tests in tmux) and the AddressSanitizer +
# UndefinedBehaviorSanitizer build (unit and in-process tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOTAMAN_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"

echo "== tests =="
ctest --test-dir build -j "$jobs" --output-on-failure
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure -LE e2e
