#!/usr/bin/env bash
# The speaker on a real terminal. Through SDL's disk driver the program's
# sound goes into a file: the two start-up beeps are there as one tone of
# 800 Hz lasting 0.494 s, played out in full by the normal end that Ctrl-C
# (Ctrl-Break) brings at the colour question. With the system's own sound
# (none at all on a build server) the program runs as ever. Either way no
# word from SDL or the sound system below it shows on the screen.
source "$(dirname "$0")/lib.sh"

command -v sox >/dev/null || e2e_fail "sox is missing (scripts/deps.sh installs it)"

assert_screen_quiet() {  # what
  local screen
  screen=$(e2e_capture)
  local word
  for word in ALSA SDL CRITICAL audio pcm; do
    e2e_assert_not_contains "$screen" "$word" "$1"
  done
}

# The harness gives the program SDL's silent dummy driver; these runs go
# through a wrapper that sets the sound up as each case wants it. What the
# libraries print while the device opens would be wiped off the screen by
# the program's first frame, so the wrapper also keeps standard error in a
# file, which must stay empty.
real_binary=$QUOTAMAN_BINARY
stderr_file="$E2E_TMP/stderr.txt"
with_sound() {  # shell lines run before the program
  QUOTAMAN_BINARY="$E2E_TMP/quotaman-with-sound"
  printf '#!/bin/sh\n%s\nexec %q "$@" 2>%q\n' "$1" "$real_binary" "$stderr_file" \
    >"$QUOTAMAN_BINARY"
  chmod +x "$QUOTAMAN_BINARY"
}

assert_stderr_empty() {  # what
  e2e_assert_eq "$(cat "$stderr_file")" "" "standard error $1"
}

# ---- Into a file through the disk driver.
sound_file="$E2E_TMP/speaker.raw"
with_sound "export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$(printf '%q' "$sound_file")"
e2e_start "$(e2e_board_dir)"
e2e_wait_for "Do you want color (Y or N) ?"
assert_screen_quiet "at the colour question, with the disk driver"
e2e_send_keys C-c
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status after Ctrl-Break"
assert_screen_quiet "after the end, with the disk driver"
assert_stderr_empty "with the disk driver"

# The disk driver takes the format asked for: 48 kHz, mono, 16-bit signed
# in the machine's byte order. sox cuts the silence off both ends, keeps
# the fundamental of the square wave (its rough frequency assumes a sine)
# and measures.
[[ -s "$sound_file" ]] || e2e_fail "no sound file"
stats=$(sox -t raw -r 48000 -e signed -b 16 -c 1 "$sound_file" -n \
  silence 1 1 0.1% reverse silence 1 1 0.1% reverse sinc -1200 stat 2>&1)
length=$(awk -F: '/^Length/ {print $2}' <<<"$stats")
frequency=$(awk -F: '/^Rough/ {print $2}' <<<"$stats")
# 2 x 144 units of 2048 timer cycles: 589824 / 1193182 = 0.4943 s, at
# 1193182 / 1492 = 799.7 Hz.
awk -v s="$length" 'BEGIN { exit !(s > 0.4938 && s < 0.4948) }' ||
  e2e_fail "the beeps last $length s, not 0.494 s: $stats"
awk -v f="$frequency" 'BEGIN { exit !(f > 792 && f < 808) }' ||
  e2e_fail "the beeps sound at $frequency Hz, not 800 Hz: $stats"

# ---- The system's own sound, or none.
with_sound "unset SDL_AUDIODRIVER SDL_DISKAUDIOFILE"
e2e_start "$(e2e_board_dir)"
e2e_wait_for "Do you want color (Y or N) ?"
assert_screen_quiet "at the colour question, with the system's sound"
e2e_send_keys C-c
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status after Ctrl-Break"
assert_screen_quiet "after the end, with the system's sound"
assert_stderr_empty "with the system's sound"
