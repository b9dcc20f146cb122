#!/usr/bin/env bash
# The speaker on a real terminal. Through ALSA's own file plugin, set up as
# the default device in a configuration of the test's own, the program's
# sound goes into a WAV file, which sox reads: the two start-up beeps are
# there as one tone of 800 Hz lasting 0.494 s, played out in full by the
# normal end that Ctrl-C (Ctrl-Break) brings at the colour question, and a
# whole report adds the scan's burst of 80 tones, each at its frequency.
# With the system's own sound (none at all on a build server) the program
# runs as ever. Either way no word from ALSA or the sound system below it
# shows on the screen.
source "$(dirname "$0")/lib.sh"

command -v sox >/dev/null || e2e_fail "sox is missing (scripts/deps.sh installs it)"
command -v python3 >/dev/null || e2e_fail "python3 is missing"

assert_screen_quiet() {  # what
  local screen
  screen=$(e2e_capture)
  local word
  for word in ALSA alsa CRITICAL audio pcm; do
    e2e_assert_not_contains "$screen" "$word" "$1"
  done
}

# The harness gives the program ALSA's silent null device; these runs go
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
  printf '#!/bin/sh\nunset SSH_CONNECTION SSH_TTY QUOTAMAN_SOUND_DEVICE\n%s\nexec %q "$@" 2>%q\n' \
    "$1" "$real_binary" "$stderr_file" >"$QUOTAMAN_BINARY"
  chmod +x "$QUOTAMAN_BINARY"
}

# The same with standard error left on the terminal the program draws on:
# where a sound plugin writes to standard error itself, only the screen can
# show that nothing got through.
with_sound_on_terminal() {  # shell lines run before the program
  QUOTAMAN_BINARY="$E2E_TMP/quotaman-with-sound"
  printf '#!/bin/sh\nunset SSH_CONNECTION SSH_TTY QUOTAMAN_SOUND_DEVICE\n%s\nexec %q "$@"\n' \
    "$1" "$real_binary" >"$QUOTAMAN_BINARY"
  chmod +x "$QUOTAMAN_BINARY"
}

assert_stderr_empty() {  # what
  e2e_assert_eq "$(cat "$stderr_file")" "" "standard error $1"
}

# A HOME of its own whose .asoundrc makes the default device what is given.
alsa_home() {  # the default device's definition
  local home
  home=$(mktemp -d "$E2E_TMP/home.XXXXXX")
  printf 'pcm.!default %s\n' "$1" >"$home/.asoundrc"
  echo "$home"
}

# ---- Into a WAV file through ALSA's file plugin.
sound_file="$E2E_TMP/speaker.wav"
wav_home=$(alsa_home "{ type file slave.pcm null file \"$sound_file\" format wav }")
with_sound "export HOME=$(printf '%q' "$wav_home")"
e2e_start "$(e2e_board_dir)"
e2e_wait_for "Do you want color (Y or N) ?"
assert_screen_quiet "at the colour question, with the file plugin"
e2e_send_keys C-c
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status after Ctrl-Break"
assert_screen_quiet "after the end, with the file plugin"
assert_stderr_empty "with the file plugin"

# The device takes the format asked for: 48 kHz, mono, 16-bit signed. sox
# cuts the silence off both ends, keeps the fundamental of the square wave
# (its rough frequency assumes a sine) and measures.
[[ -s "$sound_file" ]] || e2e_fail "no sound file"
e2e_assert_eq "$(soxi -r "$sound_file") $(soxi -c "$sound_file") $(soxi -b "$sound_file")" \
  "48000 1 16" "the WAV file's rate, channels and bits"
measure_beeps() {  # file what
  local stats length frequency
  stats=$(sox "$1" -n silence 1 1 0.1% reverse silence 1 1 0.1% reverse sinc -1200 stat 2>&1)
  length=$(awk -F: '/^Length/ {print $2}' <<<"$stats")
  frequency=$(awk -F: '/^Rough/ {print $2}' <<<"$stats")
  # 2 x 144 units of 2048 timer cycles: 589824 / 1193182 = 0.4943 s, at
  # 1193182 / 1492 = 799.7 Hz.
  awk -v s="$length" 'BEGIN { exit !(s > 0.4938 && s < 0.4948) }' ||
    e2e_fail "$2: the beeps last $length s, not 0.494 s: $stats"
  awk -v f="$frequency" 'BEGIN { exit !(f > 792 && f < 808) }' ||
    e2e_fail "$2: the beeps sound at $frequency Hz, not 800 Hz: $stats"
}
measure_beeps "$sound_file" "at the colour question"

# ---- A whole report into the WAV file: the beeps, then the scan's burst of
# 80 tones of 16 units (0.0275 s) each, whose frequencies come from the
# program's fixed random sequence (SplitMix64 from 0, 37 + 2000 r to the
# nearest whole number, played as 1193182 / trunc(1193182 / f) Hz).
rm -f "$sound_file"
board=$(e2e_sample_board)
printf 'N\n\n10\n10\n20\nS\nY\n1\n\n\n\n\n\n\n' >"$E2E_TMP/keys"
e2e_start "$board" "$E2E_TMP/keys"
e2e_expect_exit 0 "of a whole run into the file plugin" 15
assert_stderr_empty "of a whole run into the file plugin"
[[ -s "$sound_file" ]] || e2e_fail "no sound file of the whole run"
sox "$sound_file" -t raw -e signed -b 16 -c 1 -r 48000 "$E2E_TMP/speaker.raw"
cat >"$E2E_TMP/burst.py" <<'PY'
import struct, sys

RATE = 48000
CYCLES_PER_SECOND = 1193182
raw = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(raw) // 2), raw)

# The stretches of sound: runs of samples that are not silent, with gaps
# of silence longer than a millisecond between them.
stretches, start, last = [], None, None
for i, s in enumerate(samples):
    if s != 0:
        if start is None:
            start = i
        elif i - last > RATE // 1000:
            stretches.append((start, last + 1))
            start = i
        last = i
if start is not None:
    stretches.append((start, last + 1))
# The beeps come first, 2 x 144 units; the keys typed ahead bring the burst
# at once after them, or after a pause where the run got there later.
beeps = 2 * 144 * 2048 * RATE / CYCLES_PER_SECOND
if not stretches or stretches[0][1] - stretches[0][0] < beeps - 1:
    sys.exit("no beeps at the start: %s" % stretches)
beeps_end = round(stretches[0][0] + beeps)
after = [i for i in range(beeps_end, len(samples)) if samples[i] != 0]
if not after:
    sys.exit("no burst after the beeps")

state = 0
def next_random():
    global state
    state = (state + 0x9E3779B97F4A7C15) & (2**64 - 1)
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & (2**64 - 1)
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & (2**64 - 1)
    return ((z ^ (z >> 31)) >> 40) / 16777216.0

tone = 16 * 2048 * RATE / CYCLES_PER_SECOND  # samples
first, end = after[0], stretches[-1][1]
if abs((end - first) - 80 * tone) > 2 * tone:
    sys.exit("the burst lasts %d samples, not 80 tones of %.1f" % (end - first, tone))
bad = []
for k in range(80):
    f = round(37 + 2000 * next_random())
    played = CYCLES_PER_SECOND / int(CYCLES_PER_SECOND / f)
    lo, hi = first + k * tone + 0.1 * tone, first + (k + 1) * tone - 0.1 * tone
    crossings = []
    for i in range(int(lo), int(hi)):
        a, b = samples[i], samples[i + 1]
        if (a < 0) != (b < 0):
            crossings.append(i + a / (a - b))
    if len(crossings) >= 3:
        measured = RATE / (2 * (crossings[-1] - crossings[0]) / (len(crossings) - 1))
        if abs(measured - played) > played * 0.01:
            bad.append("tone %d: %.1f Hz, not %.1f Hz" % (k, measured, played))
    else:
        expected = 2 * played * (hi - lo) / RATE
        if abs(len(crossings) - expected) > 1.5:
            bad.append("tone %d: %d crossings, not %.1f (%.1f Hz)" % (k, len(crossings), expected, played))
if bad:
    sys.exit("\n".join(bad))
print(beeps_end)  # where the beeps end
PY
beeps_end=$(python3 "$E2E_TMP/burst.py" "$E2E_TMP/speaker.raw" 2>&1) ||
  e2e_fail "the burst is not what the program plays: $beeps_end"
sox "$sound_file" "$E2E_TMP/beeps.wav" trim 0 "${beeps_end}s"
measure_beeps "$E2E_TMP/beeps.wav" "in the whole run"

# ---- The system's own sound, or none.
with_sound ""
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

# CPU time of all the program's threads, in ms, and their time slices.
program_cpu() {  # pid
  cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1; slices += $3 } END { printf "%d %d\n", ns / 1e6, slices }'
}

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
with_sound "export PULSE_SERVER=unix:$(printf '%q' "$socket")"
started=$(e2e_now_ms)
e2e_start "$(e2e_board_dir)"
e2e_wait_for "Do you want color (Y or N) ?" 5
waited=$(($(e2e_now_ms) - started))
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
null_home=$(alsa_home '{ type null }')
pipe_home=$(alsa_home '{ type file slave.pcm null file "|exec sleep 20" format raw }')

# At the colour question, once the beeps have played: no CPU, whatever the
# device (ALSA's null device used to keep a core busy).
for home in "$null_home" "$pipe_home"; do
  with_sound_on_terminal "export HOME=$(printf '%q' "$home")"
  e2e_start "$(e2e_board_dir)"
  e2e_wait_for "Do you want color (Y or N) ?"
  sleep 1  # the beeps: 0.5 s
  pid=$(e2e_program_pid "$real_binary") || e2e_fail "no program to look at"
  read -r cpu_before slices_before < <(program_cpu "$pid")
  sleep 2
  read -r cpu_after slices_after < <(program_cpu "$pid")
  ((cpu_after - cpu_before < 50)) ||
    e2e_fail "$((cpu_after - cpu_before)) ms of CPU in 2 s at a prompt ($home)"
  # No wake-ups either: the device that takes samples is closed once the
  # beeps have played, and the stuck one, dropped, waits in its write to
  # the pipe until the command behind it ends.
  ((slices_after - slices_before < 10)) ||
    e2e_fail "$((slices_after - slices_before)) wake-ups in 2 s at a prompt ($home)"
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
  with_sound_on_terminal "export HOME=$(printf '%q' "$home")"
  started=$(e2e_now_ms)
  e2e_start "$board" "$E2E_TMP/keys"
  e2e_expect_exit 0 "of a whole run ($home)" 15
  took=$(($(e2e_now_ms) - started))
  ((took >= 2600)) || e2e_fail "the run took $took ms, less than its 2.69 s of tones ($home)"
  e2e_assert_terminal_restored "after a whole run ($home)"
  assert_screen_quiet "after a whole run ($home)"
done

# ---- A device that takes samples instantly costs no CPU while the tones
# play either (through a layer that refilled it with silence on its own
# thread, ALSA's null device once took 2.67 s of CPU in a run of 2.7 s):
# the whole report off a terminal, the sound asked for, in the tones' time
# and a few milliseconds of CPU.
answers=(--sound device --mono --ratio 0 --low 10 --new 20 --yes --report 1 --output screen)
for device in null file; do
  board=$(e2e_sample_board)
  if [[ $device == null ]]; then
    sound=(QUOTAMAN_SOUND_DEVICE=null)
  else
    sound=(HOME="$wav_home")
    rm -f "$sound_file"
  fi
  TIMEFORMAT='%R %U %S'
  took=$({ time (cd "$board" && env -u QUOTAMAN_SOUND_DEVICE "${sound[@]}" timeout 60 \
    "$real_binary" "${answers[@]}" </dev/null >/dev/null 2>&1); } 2>&1) ||
    e2e_fail "the run with the $device device failed: $took"
  read -r wall user system <<<"$took"
  awk -v w="$wall" 'BEGIN { exit !(w >= 2.6) }' ||
    e2e_fail "the run with the $device device took $wall s, less than its 2.69 s of tones"
  awk -v u="$user" -v s="$system" 'BEGIN { exit !(u + s < 0.3) }' ||
    e2e_fail "the run with the $device device took $user s + $system s of CPU"
done
[[ -s "$sound_file" ]] || e2e_fail "the file device got no sound"
