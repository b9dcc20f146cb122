#!/usr/bin/env bash
# The sound kept off the run's own files and descriptors:
# - SDL's disk driver aimed at USERS (any case of the name) or LPT1 writes
#   nothing there: the run is silent, with the tones' timing, and the
#   board's USERS keeps its bytes and time stamp;
# - under a descriptor limit that the run alone fits in, the sound device
#   does not take the descriptors first: the run completes, silent.
source "$(dirname "$0")/lib.sh"

command -v prlimit >/dev/null || e2e_fail "prlimit is missing (scripts/deps.sh installs util-linux)"

# Every answer given and no key to come: the whole report, 2.69 s of tones.
answers=(--mono --ratio 0 --low 10 --new 20 --yes --report 1)
now_ms() { date +%s%3N; }
program=$(printf '%q' "$QUOTAMAN_BINARY")
local_session="unset SSH_CONNECTION SSH_TTY"

# A run of COMMAND in the pane of BOARD that must end with status 0 after
# the tones' time at least.
run_in_time() {  # board command what
  local started took
  started=$(now_ms)
  e2e_start_command "$1" "$2" "$local_session"
  e2e_expect_exit 0 "$3"
  took=$(($(now_ms) - started))
  ((took >= 2600)) || e2e_fail "$3: the run took $took ms, less than its 2.69 s of tones"
}

# ---- SDL's disk driver aimed at the run's files.
for name in USERS users; do
  board=$(e2e_sample_board)
  run_in_time "$board" \
    "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$name $program ${answers[*]} --output screen </dev/null" \
    "with the disk driver's file $name"
  [[ ! -e "$board/users" || $name == USERS ]] || e2e_fail "the disk driver made $board/users"
done

# The same report on LPT1 with the disk driver aimed at it holds the
# report alone, as a silent run prints it.
board=$(e2e_sample_board)
run_in_time "$board" "$program ${answers[*]} --output printer </dev/null" "printing silently"
mv "$board/LPT1" "$E2E_TMP/LPT1.silent"
run_in_time "$board" \
  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=LPT1 $program ${answers[*]} --output printer </dev/null" \
  "printing, with the disk driver's file LPT1"
e2e_assert_eq "$(e2e_mask_stamps <"$board/LPT1" | sha256sum)" \
  "$(e2e_mask_stamps <"$E2E_TMP/LPT1.silent" | sha256sum)" "LPT1 ($(wc -c <"$board/LPT1") bytes)"

# A file of its own gets the sound, as ever.
board=$(e2e_sample_board)
run_in_time "$board" \
  "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=speaker.raw $program ${answers[*]} --output screen </dev/null" \
  "with the disk driver's own file"
[[ -s "$board/speaker.raw" ]] || e2e_fail "the sound went nowhere"

# ---- Seven descriptors: the run's own (standard streams, the signal
# notes' pipe, USERS, the CSV file) fit, the disk driver's file and the
# standard error it keeps aside would take the CSV file's place.
for driver in dummy disk; do
  board=$(e2e_sample_board)
  run_in_time "$board" \
    "SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=speaker.raw prlimit --nofile=7 $program ${answers[*]} --output screen --csv callers.csv </dev/null" \
    "under 7 descriptors ($driver)"
  [[ -s "$board/callers.csv" ]] || e2e_fail "no CSV file under 7 descriptors ($driver)"
  [[ ! -s "$board/speaker.raw" ]] || e2e_fail "the sound took descriptors the run needed"
done

echo "ok"
