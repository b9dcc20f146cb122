#!/usr/bin/env bash
# Builds the program and runs every test: the plain build (unit, in-process,
# end-to-end tests in tmux, and the packaging tests) and the
# AddressSanitizer + UndefinedBehaviorSanitizer build (unit and in-process
# tests). Installs what is missing for them first (scripts/deps.sh test).
# Warnings are errors in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

jobs=$(nproc)
echo "configuring build/ and build-sanitize/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTAMAN_TESTS=ON \
  -DQUOTAMAN_WERROR=ON >/dev/null
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOTAMAN_SANITIZE=ON \
  -DQUOTAMAN_TESTS=ON -DQUOTAMAN_WERROR=ON >/dev/null
echo "building build/"
cmake --build build -j "$jobs"
echo "building build-sanitize/"
cmake --build build-sanitize -j "$jobs"

echo "testing build/: every test"
ctest --test-dir build -j "$jobs" --output-on-failure
echo "testing build-sanitize/: the unit and in-process tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure -LE 'e2e|packaging'
