#!/usr/bin/env bash
# The sound kept off the run's own files and descriptors:
# - ALSA's file plugin made the default device by the user's .asoundrc and
#   aimed at USERS (any case of the name, by a link), LPT1 or a file of the
#   report writes nothing there: the run is silent, with the tones' timing,
#   and the board's USERS keeps its bytes and time stamp;
# - a file of the user's own elsewhere gets the sound;
# - under a descriptor limit that the run alone fits in, the sound device
#   does not take the descriptors first: the run completes, silent, also
#   with busy loops on every core beside it.
source "$(dirname "$0")/lib.sh"

command -v prlimit >/dev/null || e2e_fail "prlimit is missing (scripts/deps.sh installs util-linux)"

# Every answer given and no key to come: the whole report, 2.69 s of tones.
answers=(--mono --ratio 0 --low 10 --new 20 --yes --report 1)
program=$(printf '%q' "$QUOTAMAN_BINARY")
local_session="unset SSH_CONNECTION SSH_TTY QUOTAMAN_SOUND_DEVICE"

# A HOME of its own whose .asoundrc makes the default device ALSA's file
# plugin writing into FILE (in front of the null device, which takes
# samples instantly).
file_home() {  # file
  local home
  home=$(mktemp -d "$E2E_TMP/home.XXXXXX")
  printf 'pcm.!default { type file slave.pcm null file "%s" format wav }\n' "$1" >"$home/.asoundrc"
  echo "$home"
}

# A run of COMMAND in the pane of BOARD that must end with status 0 after
# the tones' time at least.
run_in_time() {  # board command what
  local started took
  started=$(e2e_now_ms)
  e2e_start_command "$1" "$2" "$local_session"
  e2e_expect_exit 0 "$3"
  took=$(($(e2e_now_ms) - started))
  ((took >= 2600)) || e2e_fail "$3: the run took $took ms, less than its 2.69 s of tones"
}

# ---- The file plugin aimed at USERS: by its name, another case of it, a
# link to it, its absolute path.
for name in USERS users users.link ABSOLUTE; do
  board=$(e2e_sample_board)
  ln -s USERS "$board/users.link"
  target=$name
  [[ $name != ABSOLUTE ]] || target=$board/USERS
  home=$(file_home "$target")
  run_in_time "$board" \
    "HOME=$(printf '%q' "$home") $program ${answers[*]} --output screen </dev/null" \
    "with the file plugin's file $name"
  [[ ! -e "$board/users" || $name == USERS ]] || e2e_fail "the file plugin made $board/users"
done

# The same report on LPT1 with the file plugin aimed at it holds the
# report alone, as a silent run prints it.
board=$(e2e_sample_board)
run_in_time "$board" "$program ${answers[*]} --output printer </dev/null" "printing silently"
mv "$board/LPT1" "$E2E_TMP/LPT1.silent"
home=$(file_home LPT1)
run_in_time "$board" \
  "HOME=$(printf '%q' "$home") $program ${answers[*]} --output printer </dev/null" \
  "printing, with the file plugin's file LPT1"
e2e_assert_eq "$(e2e_mask_stamps <"$board/LPT1" | sha256sum)" \
  "$(e2e_mask_stamps <"$E2E_TMP/LPT1.silent" | sha256sum)" "LPT1 ($(wc -c <"$board/LPT1") bytes)"

# A file of the report, there before the run: it gets the report, not the
# sound.
board=$(e2e_sample_board)
printf 'old\n' >"$board/callers.csv"
home=$(file_home callers.csv)
run_in_time "$board" \
  "HOME=$(printf '%q' "$home") $program ${answers[*]} --output screen --csv callers.csv </dev/null" \
  "with the file plugin's file the report's CSV file"
head -c 4 "$board/callers.csv" | grep -q RIFF && e2e_fail "the sound went into the CSV file"
grep -q , "$board/callers.csv" || e2e_fail "the CSV file holds no report: $(head -c 200 "$board/callers.csv")"

# A file of its own gets the sound, as ever.
board=$(e2e_sample_board)
home=$(file_home speaker.wav)
run_in_time "$board" \
  "HOME=$(printf '%q' "$home") $program ${answers[*]} --output screen </dev/null" \
  "with the file plugin's own file"
[[ $(head -c 4 "$board/speaker.wav") == RIFF ]] || e2e_fail "the sound went nowhere"

# ---- Seven descriptors: the run's own (standard streams, the signal
# notes' pipe, USERS, the CSV file) fit, the device and the standard error
# it keeps aside would take the CSV file's place.
for device in null file; do
  board=$(e2e_sample_board)
  home=$(file_home speaker.wav)
  sound="HOME=$(printf '%q' "$home")"
  [[ $device == file ]] || sound="QUOTAMAN_SOUND_DEVICE=null"
  run_in_time "$board" \
    "$sound prlimit --nofile=7 $program ${answers[*]} --output screen --csv callers.csv </dev/null" \
    "under 7 descriptors ($device)"
  [[ -s "$board/callers.csv" ]] || e2e_fail "no CSV file under 7 descriptors ($device)"
  [[ ! -s "$board/speaker.wav" ]] || e2e_fail "the sound took descriptors the run needed"
done

# The same under load, many times over, where a thread of the sound beside
# the run's own opening of USERS and LPT1 would show: busy loops on every
# core, and 20 runs at once printing and showing the report with the sound
# asked for, each of which must end with status 0 and the report whole.
loops=()
for ((i = 0; i < $(nproc); i++)); do
  (while :; do :; done) &
  loops+=($!)
done
trap 'kill "${loops[@]}" 2>/dev/null || true; e2e_cleanup' EXIT
runs=()
for ((i = 0; i < 20; i++)); do
  board=$(e2e_sample_board)
  # Only the standard streams below the limit, as in the pane.
  (cd "$board" || exit
    for fd in 3 4 5 6; do eval "exec $fd>&-"; done
    QUOTAMAN_SOUND_DEVICE=null timeout 120 prlimit --nofile=7 "$QUOTAMAN_BINARY" \
      --sound device "${answers[@]}" --output both --pages </dev/null >screen.txt 2>stderr.txt
    echo $? >status) &
  runs+=("$board")
done
wait $(jobs -p | grep -vxF -f <(printf '%s\n' "${loops[@]}")) 2>/dev/null || true
kill "${loops[@]}" 2>/dev/null || true
failures=0
for board in "${runs[@]}"; do
  status=$(cat "$board/status" 2>/dev/null || echo none)
  if [[ $status != 0 || -s "$board/stderr.txt" ]] || ! grep -q . "$board/LPT1"; then
    failures=$((failures + 1))
    echo "status $status: $(cat "$board/stderr.txt" 2>/dev/null)" >&2
  fi
done
((failures == 0)) || e2e_fail "$failures of 20 runs under 7 descriptors and load failed"

echo "ok"
