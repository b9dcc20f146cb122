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
# The session is a local one, wherever the tests run: over SSH the tones
# would be the terminal's bell (--sound auto).
real_binary=$QUOTAMAN_BINARY
stderr_file="$E2E_TMP/stderr.txt"
with_sound() {  # shell lines run before the program
  QUOTAMAN_BINARY="$E2E_TMP/quotaman-with-sound"
  printf '#!/bin/sh\nunset SSH_CONNECTION SSH_TTY\n%s\nexec %q "$@" 2>%q\n' "$1" "$real_binary" "$stderr_file" \
    >"$QUOTAMAN_BINARY"
  chmod +x "$QUOTAMAN_BINARY"
}

# The same with standard error left on the terminal the program draws on:
# where SDL writes to standard error itself (its ALSA driver's complaints),
# only the screen can show that nothing got through.
with_sound_on_terminal() {  # shell lines run before the program
  QUOTAMAN_BINARY="$E2E_TMP/quotaman-with-sound"
  printf '#!/bin/sh\nunset SSH_CONNECTION SSH_TTY\n%s\nexec %q "$@"\n' "$1" "$real_binary" \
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

# ---- Sound systems that misbehave. Every wait on the sound device is
# bounded: the program keeps the tones' time on its own clock whatever the
# device does, and Ctrl-C ends it as ever.

# The program under the wrapper (an exec of the real binary).
program_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# CPU time of all the program's threads, in ms, and their time slices.
program_cpu() {  # pid
  cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1; slices += $3 } END { printf "%d %d\n", ns / 1e6, slices }'
}

now_ms() { date +%s%3N; }

# A PulseAudio server that accepts the connection and never answers: the
# sound library would wait 30 s in it. The colour question is on the screen
# at once all the same.
command -v python3 >/dev/null || e2e_fail "python3 is missing"
socket="$E2E_TMP/pulse-native"
python3 - "$socket" <<'PY' &
import os, socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    held.append(server.accept()[0])
PY
listener=$!
trap 'kill $listener 2>/dev/null || true; e2e_cleanup' EXIT
e2e_wait_until "the stalled sound server listens" test -S "$socket"
with_sound "unset SDL_AUDIODRIVER; export PULSE_SERVER=unix:$(printf '%q' "$socket")"
started=$(now_ms)
e2e_start "$(e2e_board_dir)"
e2e_wait_for "Do you want color (Y or N) ?" 5
waited=$(($(now_ms) - started))
((waited < 1000)) || e2e_fail "the colour question came after $waited ms with a stalled sound server"
assert_screen_quiet "at the colour question, with a stalled sound server"
e2e_send_keys C-c
e2e_assert_eq "$(e2e_wait_exit 5)" 0 "exit status after Ctrl-Break, with a stalled sound server"
e2e_assert_terminal_restored "with a stalled sound server"
assert_stderr_empty "with a stalled sound server"
kill $listener 2>/dev/null || true

# ALSA's devices, through a configuration of the test's own in a HOME of
# its own: one that takes samples instantly and one that writes into a pipe
# nobody reads (a command that never reads its input; it ends by itself).
alsa_home() {  # the default device's definition
  local home
  home=$(mktemp -d "$E2E_TMP/home.XXXXXX")
  printf 'pcm.!default %s\n' "$1" >"$home/.asoundrc"
  echo "$home"
}
null_home=$(alsa_home '{ type null }')
pipe_home=$(alsa_home '{ type file slave.pcm null file "|exec sleep 20" format raw }')

# At the colour question, once the beeps have played: no CPU, whatever the
# device (ALSA's null device used to keep a core busy).
for home in "$null_home" "$pipe_home"; do
  with_sound_on_terminal "export SDL_AUDIODRIVER=alsa HOME=$(printf '%q' "$home")"
  e2e_start "$(e2e_board_dir)"
  e2e_wait_for "Do you want color (Y or N) ?"
  sleep 1  # the beeps: 0.5 s
  pid=$(program_pid)
  [[ -n "$pid" ]] || e2e_fail "no program to look at"
  read -r cpu_before slices_before < <(program_cpu "$pid")
  sleep 2
  read -r cpu_after slices_after < <(program_cpu "$pid")
  ((cpu_after - cpu_before < 50)) ||
    e2e_fail "$((cpu_after - cpu_before)) ms of CPU in 2 s at a prompt ($home)"
  # The device that takes samples is closed once the beeps have played: no
  # wake-ups either. The stuck one cannot be closed (its close waits for the
  # command behind the pipe), and SDL's ALSA driver, not stopped then, looks
  # for new devices ten times a second.
  if [[ $home == "$null_home" ]]; then
    ((slices_after - slices_before < 10)) ||
      e2e_fail "$((slices_after - slices_before)) wake-ups in 2 s at a prompt ($home)"
  fi
  e2e_send_keys C-c
  e2e_assert_eq "$(e2e_wait_exit 5)" 0 "exit status after Ctrl-Break ($home)"
  assert_screen_quiet "after the end, with ALSA ($home)"
done

# A whole report with every key typed ahead: the burst keeps its time (2.2 s
# of tones; ALSA's null device used to end the run in 0.13 s), the device
# that stops taking samples no longer hangs the run, and the end comes
# within the tones' time and a moment.
board=$(e2e_sample_board)
printf 'N\n\n10\n10\n20\nS\nY\n1\n\n\n\n\n\n\n' >"$E2E_TMP/keys"
for home in "$null_home" "$pipe_home"; do
  with_sound_on_terminal "export SDL_AUDIODRIVER=alsa HOME=$(printf '%q' "$home")"
  started=$(now_ms)
  e2e_start "$board" "$E2E_TMP/keys"
  e2e_expect_exit 0 "of a whole run ($home)" 15
  took=$(($(now_ms) - started))
  ((took >= 2600)) || e2e_fail "the run took $took ms, less than its 2.69 s of tones ($home)"
  e2e_assert_terminal_restored "after a whole run ($home)"
  assert_screen_quiet "after a whole run ($home)"
done
