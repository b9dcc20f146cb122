#!/usr/bin/env bash
# Thirty SIGTSTP in a burst to a run in an interactive shell stop it once:
# a single fg has it go on, with raw mode back and the screen redrawn, and
# it does not stop again.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
e2e_start "$board"
e2e_walk_to ratio
e2e_type "12"
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56
pid=$(e2e_program_pid)

for _ in $(seq 30); do
  kill -TSTP "$pid"
done
e2e_wait_stopped
e2e_terminal_cooked || e2e_fail "terminal not restored while stopped: $(e2e_stty_now)"

e2e_resume_over_junk "a 10:1 ratio ? 12" 2 56
for _ in $(seq 10); do
  [[ ! -e "$E2E_TMP/stopped" && "$(e2e_program_state "$pid")" != T ]] ||
    e2e_fail "stopped again after one fg"
  sleep 0.1
done
e2e_assert_text_colors "92;44" "redrawn in light green on blue" 1 2
e2e_type "3"
e2e_wait_prompt "a 10:1 ratio ? 123" 2 57
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C"
e2e_assert_terminal_restored "after the burst of stops"
