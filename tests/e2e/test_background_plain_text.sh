#!/usr/bin/env bash
# A plain-text run (standard output a file) started in the background of an
# interactive shell, with its keys from the terminal, waits at the report
# menu while a line typed for the foreground job is pending: it waits
# without spending CPU (under 10 ms in 3 s), reads nothing of that line,
# and brought to the foreground (fg) it takes the keys and finishes its
# report.
source "$(dirname "$0")/lib.sh"

# 40 callers above the ratio limit of 10: three screen pages.
board=$(for i in $(seq 1 40); do
  printf 'BACKGROUND CALLER %02d | 10 | %d | 1 | %d\n' "$i" "$i" $((20 + i))
done | e2e_fixture_board)
report=$E2E_TMP/report.txt
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") --mono --ratio 10 --low 10 --new 20 \
--yes --output screen >$(printf '%q' "$report") &"
e2e_wait_until "the job runs in the background" test -e "$E2E_TMP/backgrounded"
e2e_wait_until "the program has started" e2e_program_pid
pid=$(e2e_program_pid)
# A line for the foreground job, which does not read it yet.
e2e_answer "PENDING"
e2e_wait_until "the report menu is up" grep -q "Are these choices correct" "$report"

# Nanoseconds the program has run on a CPU (the first field of schedstat).
cpu_ns() {
  cut -d' ' -f1 "/proc/$pid/schedstat"
}
before=$(cpu_ns)
sleep 3
after=$(cpu_ns)
(((after - before) < 10000000)) ||
  e2e_fail "$(((after - before) / 1000)) us of CPU in 3 s while waiting in the background"
[[ "$(e2e_program_state "$pid")" != R ]] || e2e_fail "running while it waits"
e2e_assert_not_contains "$(cat "$report")" "ENTER YOUR SELECTION" "the menu answered before fg"

# fg: the pending line is its first keys, the answer to the report menu
# (not a number: the violators report); then, typed ahead, an ENTER for
# each page after the first and one for the trailer's pause.
e2e_resume
e2e_answer
e2e_answer
e2e_answer
e2e_expect_exit 0 "after fg and the pages"
e2e_assert_contains "$(cat "$report")" "ENTER YOUR SELECTION  (1,2,3) ? PENDING" \
  "the pending line read after fg"
e2e_assert_contains "$(cat "$report")" " 40  USER records scanned." "the trailer"
e2e_assert_terminal_restored "after a plain-text run in the background"
