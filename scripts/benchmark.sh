#!/usr/bin/env bash
# Runs the real program on a board of 9999 callers, every one selected, to
# both the screen and the printer, with every answer and ENTER typed ahead:
# once on an 80x25 pseudo-terminal and once piped. Prints its wall time
# beside the time the tones alone take, its CPU time, peak memory and heap,
# its write calls to the terminal and to the printer, the bytes it sent to
# the terminal beside the fewest that draw the same screens, its start-up
# time and its wake-ups while it waits at a prompt. Takes about a minute and
# a half; the README's Benchmarks section says what each figure means.
#
#   scripts/benchmark.sh [build-dir [earlier-build-dir]]
#
# With an earlier build (a plain build of an older commit, say one made by
# `git archive OLD | tar -x -C /tmp/old` and built there), the whole run of
# both is measured first, in turn, and printed side by side: on a
# pseudo-terminal that answers the question where the cursor is, on one
# that never answers, and piped; with the read calls on USERS and the write
# calls to LPT1 (by strace, where it is installed), the first whole frame,
# and the peak memory of a run that writes every report file.
#
# It builds nothing: make a plain build first (not a sanitizer build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
earlier=${2:-}

missing=()
for file in quotaman tools/quotaman-mkusers bench/quotaman-bench-usage \
  bench/libquotaman-bench-counter.so; do
  [ -e "$build/$file" ] || missing+=("$build/$file")
done
if [ -n "$earlier" ]; then
  for file in quotaman bench/quotaman-bench-usage; do
    [ -e "$earlier/$file" ] || missing+=("$earlier/$file")
  done
fi
if grep -qE '^QUOTAMAN_(SANITIZE|TSAN|FUZZ):BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "$build is a sanitizer build; the benchmark needs a plain one" >&2
  exit 2
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}" >&2
  echo "build first: cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build $build" >&2
  exit 2
fi
# Python 3.8 or later, standard library only (posix_spawn with setsid).
if ! python3 -c 'import sys; sys.exit(sys.version_info < (3, 8))' 2>/dev/null; then
  echo "needs python3 (3.8 or later): sudo apt-get install python3" >&2
  exit 2
fi
[ -r /proc/self/io ] || echo "note: no /proc/PID/io here; the write counts cannot be checked against the kernel's" >&2

board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
for i in $(seq 1 9999); do
  printf 'CALLER %d | 10 | %d | 1 | %d\n' "$i" $((i % 500)) $((2 + i % 90))
done | "$build/tools/quotaman-mkusers" -o "$board/USERS" -

# Colour, title ENTER, ratio limit 0 (every caller is above it), levels,
# both outputs, confirm, report 1; then one ENTER per page and the trailer's.
{
  printf 'Y\n\n0\n10\n20\nB\nY\n1\n'
  for _ in $(seq 1 700); do printf '\n'; done
} >"$board/keys"

python3 bench/benchmark.py "$build" "$board" ${earlier:+"$earlier"}
python3 bench/history_cost.py "$build" "$board"
