#!/usr/bin/env bash
# The editing keys as a real terminal sends them: Esc (a lone ESC byte),
# Backspace (DEL), Left arrow (ESC [ D), and keys that must be ignored
# whole (Tab, F1, Up, Home, a non-ASCII character).
source "$(dirname "$0")/lib.sh"

e2e_start "$(e2e_board_dir)"
e2e_wait_for "Type a line:"

e2e_type "xyz"
e2e_wait_for "Type a line: xyz"
e2e_send_keys Escape
e2e_wait_gone "xyz"
e2e_assert_eq "$(e2e_row 2)" "Type a line:" "Esc rubs out the whole entry"

e2e_type "abd"
e2e_send_keys BSpace
e2e_type "c"
e2e_send_keys Left Tab F1 Up Home
e2e_type "é"
e2e_type "Q"
e2e_wait_for "Type a line: abQ"
e2e_assert_eq "$(e2e_cursor)" "2 17 1" "cursor after the entry"
e2e_send_keys Enter

e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status"
e2e_assert_eq "$(e2e_row 3)" "You typed: abQ" "the answer"
e2e_terminal_restored || e2e_fail "terminal settings not restored"
