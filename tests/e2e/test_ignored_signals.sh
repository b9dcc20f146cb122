#!/usr/bin/env bash
# A signal the program was started with ignored stays ignored. Under nohup
# (SIGHUP ignored), as a job that a shell without job control started with
# & (SIGINT and SIGQUIT ignored), the hang-up a closing session sends and
# the other two end nothing: the report is printed whole and the run ends
# with status 0. On a terminal whose shell ignores SIGINT, Ctrl-C is still
# Ctrl-Break.
source "$(dirname "$0")/lib.sh"

export QUOTAMAN_SOUND_DEVICE=null
board=$(for i in $(seq 1 9999); do
  printf 'CALLER %d | 10 | %d | 1 | %d\n' "$i" $((i % 500)) $((2 + i % 90))
done | e2e_fixture_board)
run=("$QUOTAMAN_BINARY" --mono --ratio 0 --low 10 --new 20 --yes --report 1 --output printer)

# The whole printout, from a run that nothing disturbs.
(cd "$board" && "${run[@]}" </dev/null >"$E2E_TMP/plain.out" 2>"$E2E_TMP/plain.err") ||
  e2e_fail "the undisturbed run failed"
e2e_mask_stamps <"$board/LPT1" >"$E2E_TMP/LPT1.whole"
rm "$board/LPT1"

# nohup quotaman ... </dev/null &, then the three signals while it prints.
(
  trap '' INT QUIT  # what a shell without job control does for a job run with &
  cd "$board" && exec nohup "${run[@]}" </dev/null >"$E2E_TMP/nohup.out" 2>"$E2E_TMP/nohup.err"
) &
pid=$!
e2e_wait_until "the run has begun to print" test -s "$board/LPT1"
kill -0 "$pid" 2>/dev/null || e2e_fail "the run ended before the signals came"
for signal in HUP INT QUIT; do
  kill -"$signal" "$pid"
done
status=0
wait "$pid" || status=$?
e2e_assert_eq "$status" 0 "exit status after SIGHUP, SIGINT and SIGQUIT under nohup"
e2e_assert_eq "$(cat "$E2E_TMP/nohup.err")" "" "nothing on standard error"
cmp -s <(e2e_mask_stamps <"$board/LPT1") "$E2E_TMP/LPT1.whole" ||
  e2e_fail "LPT1 is not the whole report: $(stat -c %s "$board/LPT1") bytes of $(stat -c %s "$E2E_TMP/LPT1.whole")"
e2e_assert_users_unchanged

# A shell that ignores SIGINT: Ctrl-C at the colour question is Ctrl-Break
# all the same (read as a byte), status 0, the terminal as it was.
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY")" "trap '' INT"
e2e_wait_at color
e2e_type "y"
e2e_wait_prompt "(Y or N) ? y" 1 31
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C with SIGINT ignored"
e2e_assert_terminal_restored "after Ctrl-C with SIGINT ignored"
