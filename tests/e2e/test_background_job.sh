#!/usr/bin/env bash
# A program in the background never touches the terminal and is never
# stopped for it (SIGTTOU, SIGTTIN): it waits for the foreground before it
# draws or sets raw mode, and a SIGTERM or SIGHUP ends it at once there,
# the terminal left to the shell.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
program=$(printf '%q' "$QUOTAMAN_BINARY")

# Fails if the program is stopped at any look within a second.
assert_runs_for_a_second() {  # pid what
  local i
  for i in $(seq 10); do
    [[ "$(e2e_program_state "$1")" != T ]] || e2e_fail "$2: the program is stopped"
    sleep 0.1
  done
}

# Ctrl-Z, then bg: the job runs on in the background, the terminal as the
# shell has it; fg brings back raw mode and the whole screen.
e2e_start "$board"
e2e_walk_to ratio
e2e_type "12"
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56
pid=$(e2e_program_pid)
e2e_send_keys C-z
e2e_wait_stopped
e2e_background
assert_runs_for_a_second "$pid" "in the background after bg"
e2e_terminal_cooked || e2e_fail "raw mode in the background: $(e2e_stty_now)"
e2e_resume_over_junk "a 10:1 ratio ? 12" 2 56
e2e_assert_text_colors "92;44" "redrawn in light green on blue" 1 2
e2e_type "3"
e2e_wait_prompt "a 10:1 ratio ? 123" 2 57

# Ctrl-Z, bg, kill %1: ended at once, status 143, the terminal the shell's.
e2e_send_keys C-z
e2e_wait_stopped
e2e_background
e2e_kill_job
e2e_expect_exit 143 "after kill %1 in the background" "$E2E_TIMEOUT_S"
e2e_assert_terminal_restored "after kill %1 in the background"

# Ctrl-Z, kill %1 while stopped: the same.
e2e_start "$board"
e2e_wait_at color
e2e_send_keys C-z
e2e_wait_stopped
e2e_kill_job
e2e_expect_exit 143 "after kill %1 while stopped" "$E2E_TIMEOUT_S"
e2e_assert_terminal_restored "after kill %1 while stopped"

# SIGHUP in the background: status 129.
e2e_start "$board"
e2e_wait_at color
pid=$(e2e_program_pid)
e2e_send_keys C-z
e2e_wait_stopped
e2e_background
kill -HUP "$pid"
e2e_expect_exit 129 "after SIGHUP in the background" "$E2E_TIMEOUT_S"
e2e_assert_terminal_restored "after SIGHUP in the background"

# Started in the background (quotaman &): nothing drawn, no raw mode, not
# stopped; fg starts it on the terminal.
e2e_start_command "$board" "$program &"
e2e_wait_until "the job runs in the background" test -e "$E2E_TMP/backgrounded"
e2e_wait_until "the program has started" e2e_program_pid
pid=$(e2e_program_pid)
assert_runs_for_a_second "$pid" "started in the background"
e2e_assert_eq "$(e2e_capture | tr -d '\n')" "" "nothing drawn in the background"
e2e_terminal_cooked || e2e_fail "raw mode in the background: $(e2e_stty_now)"
e2e_resume
e2e_wait_at color
e2e_wait_until "raw mode in the foreground" e2e_terminal_raw
e2e_type "y"
e2e_wait_prompt "(Y or N) ? y" 1 31
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C once in the foreground"
e2e_assert_terminal_restored "after a start in the background"
