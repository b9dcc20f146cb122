#!/usr/bin/env bash
# Runs the real program on a board of 9999 callers, every one selected, to
# both the screen and the printer, with every answer and ENTER typed ahead
# through a pipe. Prints the wall time beside the time the tones alone take,
# the CPU time, the peak memory and the bytes written to the terminal.
#
#   scripts/benchmark.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/quotaman" ] && [ -x "$build/tools/quotaman-mkusers" ] || {
  echo "build first: cmake -S . -B $build -G Ninja && cmake --build $build" >&2
  exit 2
}

board=$(mktemp -d)
trap 'rm -rf "$board"' EXIT
for i in $(seq 1 9999); do
  printf 'CALLER %d | 10 | %d | 1 | %d\n' "$i" $((i % 500)) $((2 + i % 90))
done | "$build/tools/quotaman-mkusers" -o "$board/USERS" -
bin=$(realpath "$build/quotaman")

# Colour, title ENTER, ratio limit 0 (every caller is above it), levels,
# both outputs, confirm, report 1; then one ENTER per page and the trailer's.
{
  printf 'Y\n\n0\n10\n20\nB\nY\n1\n'
  for _ in $(seq 1 700); do printf '\n'; done
} >"$board/keys"

cd "$board"
/usr/bin/time -f '%e %U %S %M' -o time.txt "$bin" <keys >terminal.out
read -r wall user sys peak <time.txt

# Two beeps of 144 units and 80 tones of 16, a unit being 1/32 of the
# 65536 / 1193182 s clock tick.
tones=$(awk 'BEGIN { printf "%.3f", (2 * 144 + 80 * 16) * 2048 / 1193182 }')
printf 'records:             9999, all selected, screen and printer\n'
printf 'wall time:           %s s\n' "$wall"
printf 'tones alone:         %s s\n' "$tones"
printf 'CPU time:            %.2f s (user %s, system %s)\n' "$(awk "BEGIN{print $user+$sys}")" "$user" "$sys"
printf 'peak memory:         %s KiB\n' "$peak"
printf 'terminal bytes:      %s\n' "$(stat -c %s terminal.out)"
printf 'printer bytes:       %s\n' "$(stat -c %s LPT1)"
