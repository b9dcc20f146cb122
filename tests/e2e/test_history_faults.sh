#!/usr/bin/env bash
# The history of runs under faults, from the real program as cron runs it:
# three runs at once on one file; a run killed during its write; the files
# refused before the screen; and a file that is no database, one locked by
# another writer and one the user may only read, each ending the run with
# one line and status 1 after the report, the report files written.
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/history_lib.sh
source "$(dirname "$0")/history_lib.sh"

board=$(e2e_board_dir)
# The sample board's callers, changed as a sed script says.
board_of() {  # board sed-script
  grep -v '^#' "$QUOTAMAN_SOURCE_DIR/sample/callers.txt" | grep . | sed -E "$2" >"$1/callers.txt"
  "$mkusers" -o "$1/USERS" --force "$1/callers.txt" >/dev/null ||
    e2e_fail "quotaman-mkusers could not build the board"
}

board_of "$board" ''
# ---- Two runs at once on one file both land.
pids=()
for i in 1 2 3; do
  (cd / && env -i QUOTAMAN_SOUND_DEVICE=null timeout 60 "$QUOTAMAN_BINARY" -C "$board" -q "${answers[@]}" \
    --history together.db </dev/null >"$E2E_TMP/together.$i.out" 2>&1; echo $? >"$E2E_TMP/together.$i.status") &
  pids+=($!)
done
wait "${pids[@]}"
for i in 1 2 3; do
  e2e_assert_eq "$(cat "$E2E_TMP/together.$i.status")" 0 "run $i of three at once"
done
e2e_assert_eq "$(sqlite3 "$board/together.db" 'SELECT count(*) FROM runs')" 3 "all three runs kept"
e2e_assert_eq "$(sqlite3 "$board/together.db" 'SELECT count(*) FROM callers WHERE isNew IS NULL')" 22 \
  "one of them the first, the others compared"

# ---- A run killed during its write leaves the file as it was.
big=$(e2e_board_dir)
"$mkusers" -o "$big/USERS" --random 9999 --seed 5 >/dev/null
night "$big" '2027-01-01 05:30:00' -q --mono --ratio -1 --low 10 --new 20 --output screen --yes \
  --report 1 --history big.db
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 0 "the first run on the big board"
before=$(sha256sum <"$big/big.db")
killed=0
for attempt in 1 2 3 4 5; do
  (cd "$big" && exec env QUOTAMAN_SOUND_DEVICE=null "$QUOTAMAN_BINARY" -q --mono --ratio -1 --low 10 --new 20 \
    --output screen --yes --report 1 --history big.db </dev/null >/dev/null 2>&1) &
  pid=$!
  # Watched without a pause: the journal stands only while the run writes.
  deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ -e "$big/big.db-journal" ]] && break
    kill -0 "$pid" 2>/dev/null || break
  done
  if [[ -e "$big/big.db-journal" ]] && kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" || true
    killed=1
    break
  fi
  wait "$pid" || true
  # The run ended before it could be killed: the file has it; start again
  # from the file as it is now.
  before=$(sha256sum <"$big/big.db")
done
[[ $killed -eq 1 ]] || e2e_fail "no run could be killed during its write in five attempts"
runs_before=$(sqlite3 "$big/big.db" 'SELECT count(*) FROM runs')
e2e_assert_eq "$(sqlite3 "$big/big.db" 'PRAGMA integrity_check')" ok "the file whole after the kill"
e2e_assert_eq "$(sqlite3 "$big/big.db" 'SELECT count(*) FROM runs')" "$runs_before" "nothing of the killed run"
night "$big" '2027-01-02 05:30:00' -q --mono --ratio -1 --low 10 --new 20 --output screen --yes \
  --report 1 --history big.db
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 0 "the next run after the kill"
e2e_assert_eq "$(sqlite3 "$big/big.db" 'SELECT count(*) FROM runs')" "$((runs_before + 1))" "the next run kept"
[[ ! -e "$big/big.db-journal" ]] || e2e_fail "a journal left after the next run"

# ---- A run that ends before its scan has ended keeps nothing: keys that
# run out at the second page's prompt.
status=0
(cd "$board" && printf 'N\n\n10\n10\n20\nS\nY\n1\n' | env QUOTAMAN_SOUND_DEVICE=null timeout 60 \
  "$QUOTAMAN_BINARY" --history together.db >/dev/null 2>"$E2E_TMP/cut.err") || status=$?
e2e_assert_eq "$status" 1 "status of a run whose keys ran out at a page"
e2e_assert_contains "$(cat "$E2E_TMP/cut.err")" 'the input ended at "Press ENTER for page no.' \
  "the wait named"
e2e_assert_eq "$(sqlite3 "$board/together.db" 'SELECT count(*) FROM runs')" 3 "the cut run kept nothing"

# ---- Files that cannot be the history, refused before the screen.
refused_board=$(e2e_sample_board)
mkdir "$refused_board/adir"
refusals=(
  "USERS|quotaman: history 'USERS': is the board's USERS file"
  "users|quotaman: history 'users': is the board's USERS file"
  "LPT1|quotaman: history 'LPT1': is the printer's file LPT1"
  "adir|quotaman: history 'adir': is a directory"
  "/dev/tty|quotaman: history '/dev/tty': is not a regular file"
  "nowhere/h.db|quotaman: history 'nowhere/h.db': the directory 'nowhere' does not exist"
  "callers.csv|quotaman: history 'callers.csv' is the same file as csv 'callers.csv'"
  "-|quotaman: history '-': the history is a file; standard output is for --csv and --json"
)
for refusal in "${refusals[@]}"; do
  name=${refusal%%|*}
  night "$refused_board" '2027-01-01 05:30:00' -q "${answers[@]}" --csv callers.csv --history "$name"
  e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 2 "status of --history $name"
  e2e_assert_eq "$(cat "$E2E_TMP/night.err")" "${refusal#*|}" "the refusal of --history $name"
  e2e_assert_eq "$(cat "$E2E_TMP/night.out")" "" "nothing shown before the refusal of $name"
done
[[ ! -e "$refused_board/LPT1" && ! -e "$refused_board/callers.csv" ]] || e2e_fail "a refused run wrote"

# ---- Files the run cannot keep itself in: the report done, the files
# written, one line, status 1.
fault_board=$(e2e_sample_board)
printf 'not a database\n' >"$fault_board/notes.txt"
night "$fault_board" '2027-01-01 05:30:00' -q "${answers[@]}" --csv callers.csv --history notes.txt
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 1 "status with a text file as the history"
e2e_assert_eq "$(cat "$E2E_TMP/night.err")" "quotaman: history 'notes.txt': file is not a database" \
  "the line naming the file"
e2e_assert_eq "$(cat "$fault_board/notes.txt")" "not a database" "the text file as it was"
e2e_assert_contains "$(cat "$E2E_TMP/night.out")" " 60  USER records scanned." "the report done"
e2e_assert_eq "$(tail -1 "$E2E_TMP/night.out")" "HISTORY: could not be read, nothing is marked" \
  "the quiet text says the history could not be read"
e2e_assert_eq "$(head -1 "$fault_board/callers.csv" | tr -d '\r' | cut -d, -f9-)" \
  "firstListed,runsListed,new,left" "the CSV written all the same"

# Locked by another writer for longer than the wait: ended at once by a
# lock that a sqlite3 shell holds; the wait is bounded (10 s).
night "$fault_board" '2027-01-01 05:30:00' -q "${answers[@]}" --history locked.db
# The shell holds the lock while its input stays open.
mkfifo "$E2E_TMP/lock.fifo"
sqlite3 "$fault_board/locked.db" <"$E2E_TMP/lock.fifo" >/dev/null &
locker=$!
exec 7>"$E2E_TMP/lock.fifo"
printf 'BEGIN EXCLUSIVE;\nSELECT 1;\n' >&7
for _ in $(seq 200); do
  sqlite3 "$fault_board/locked.db" 'BEGIN IMMEDIATE' >/dev/null 2>&1 || break
  sleep 0.05
done
sqlite3 "$fault_board/locked.db" 'BEGIN IMMEDIATE' >/dev/null 2>&1 && e2e_fail "the lock was not taken"
start=$(date +%s)
night "$fault_board" '2027-01-02 05:30:00' -q "${answers[@]}" --history locked.db
exec 7>&-
wait "$locker" 2>/dev/null || true
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 1 "status with a locked history"
e2e_assert_eq "$(cat "$E2E_TMP/night.err")" "quotaman: history 'locked.db': database is locked" \
  "the locked file's line"
(($(date +%s) - start < 40)) || e2e_fail "the wait for the lock was not bounded"
e2e_assert_eq "$(sqlite3 "$fault_board/locked.db" 'SELECT count(*) FROM runs')" 1 "the locked run kept nothing"

# Read-only (for a user who may not write it): compared all the same, and
# not kept.
if command -v setpriv >/dev/null && [[ "$(id -u)" -eq 0 ]]; then
  ro_board=$(e2e_board_dir)
  board_of "$ro_board" ''
  night "$ro_board" '2027-01-01 05:30:00' -q "${answers[@]}" --history ro.db
  chmod 777 "$ro_board"
  chmod 755 "$E2E_TMP"
  chmod 666 "$ro_board/USERS"
  chmod 444 "$ro_board/ro.db"
  # The quiet run with DB as its history, as nobody with an empty
  # environment; sets status, and leaves its output in ro.out and ro.err.
  as_nobody() {
    status=0
    (cd "$ro_board" && env -i QUOTAMAN_SOUND_DEVICE=null setpriv --reuid=65534 --regid=65534 \
      --clear-groups "$QUOTAMAN_BINARY" -q "${answers[@]}" --history "$1" </dev/null \
      >"$E2E_TMP/ro.out" 2>"$E2E_TMP/ro.err") || status=$?
  }
  as_nobody ro.db
  e2e_assert_eq "$status" 1 "status with a read-only history"
  e2e_assert_eq "$(cat "$E2E_TMP/ro.err")" \
    "quotaman: history 'ro.db': attempt to write a readonly database" "the read-only file's line"
  e2e_assert_contains "$(cat "$E2E_TMP/ro.out")" "LEFT THE LIST SINCE THAT RUN: nobody" \
    "a read-only history is still compared with"
  e2e_assert_eq "$(sqlite3 "$ro_board/ro.db" 'SELECT count(*) FROM runs')" 1 "nothing kept in it"
  # An empty file, read-only: nothing to compare with, nothing made.
  : >"$ro_board/empty.db"
  chmod 444 "$ro_board/empty.db"
  as_nobody empty.db
  e2e_assert_eq "$status" 1 "status with an empty read-only history"
  e2e_assert_eq "$(cat "$E2E_TMP/ro.err")" \
    "quotaman: history 'empty.db': attempt to write a readonly database" "the empty file's line"
  e2e_assert_eq "$(tail -1 "$E2E_TMP/ro.out")" "HISTORY: the first run kept, nothing to compare with" \
    "an empty read-only history: nothing to compare with"
  e2e_assert_eq "$(stat -c %s "$ro_board/empty.db")" 0 "the empty file left empty"
fi

e2e_assert_users_unchanged
echo "history faults: all checks passed"
