#!/usr/bin/env bash
# Ctrl-C is Ctrl-Break: pressed during an entry it ends the program at once,
# without a message, with exit status 0 and the terminal put back.
source "$(dirname "$0")/lib.sh"

e2e_start "$(e2e_board_dir)"
e2e_wait_for "Type a line:"
e2e_type "abc"
e2e_wait_for "Type a line: abc"
e2e_send_keys C-c

e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status after Ctrl-Break"
e2e_assert_eq "$(e2e_row 2)" "Type a line: abc" "the entry stays on the screen"
e2e_assert_not_contains "$(e2e_capture)" "You typed" "the program went no further"
e2e_assert_eq "$(e2e_cursor)" "2 17 1" "cursor where it stood, visible"
e2e_terminal_restored || e2e_fail "terminal settings not restored"
