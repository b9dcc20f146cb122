#!/usr/bin/env bash
# Builds everything with ThreadSanitizer in its own build directory and runs
# the tests in which the tone player's thread works beside the program's:
# the tone queue, the timed player, the sampler and synthesiser and the ALSA
# output (each run many times over, for different interleavings), then the
# whole in-process suite once. Any data race or lock-order report fails it.
#
#   QUOTAMAN_TSAN_BUILD_DIR  build directory (default build-tsan)
#   QUOTAMAN_TSAN_REPEAT     runs of the tone tests (default 20)
#   CXX                      compiler (default g++; clang++ works as well)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QUOTAMAN_TSAN_BUILD_DIR:-build-tsan}
repeat=${QUOTAMAN_TSAN_REPEAT:-20}

CXX=${CXX:-g++} cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUOTAMAN_TSAN=ON -DQUOTAMAN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# The test suites of the files that start the tone thread.
suites=$(sed -n 's/^TEST(\([A-Za-z0-9_]*\),.*/\1/p' tests/sound/*_test.cpp | sort -u)
[ -n "$suites" ] || { echo "no tone tests found" >&2; exit 2; }
filter=$(printf '%s.*:' $suites)
filter=${filter%:}

# A report ends the run at once with a failing status.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# No sound card is needed: ALSA's null device plays into nothing, and the
# ALSA tests bring configurations of their own.
export QUOTAMAN_SOUND_DEVICE=${QUOTAMAN_SOUND_DEVICE:-null}
export QUOTAMAN_SOURCE_DIR=$PWD QUOTAMAN_BINARY=$PWD/$build/quotaman

echo "== ThreadSanitizer: tone tests x$repeat ($filter) =="
(cd "$build/tests" && ./quotaman_tests --gtest_filter="$filter" --gtest_repeat="$repeat" \
  --gtest_brief=1)
echo "== ThreadSanitizer: the whole in-process suite =="
(cd "$build/tests" && ./quotaman_tests --gtest_brief=1)
