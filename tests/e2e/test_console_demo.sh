#!/usr/bin/env bash
# The console check on a real terminal: cells, colours and PC glyphs drawn,
# a typed line read back, and the terminal left as the program found it.
source "$(dirname "$0")/lib.sh"

e2e_start "$(e2e_board_dir)"
e2e_wait_for "Type a line:"

e2e_assert_eq "$(e2e_row 1)" "QUOTAMAN console check ░▒▓ ☺" "row 1, bytes B0 B1 B2 01 as glyphs"
e2e_assert_eq "$(e2e_row 2)" "Type a line:" "row 2"
# Colours 15 on 1: bright white (SGR 97) on blue (SGR 44).
e2e_assert_contains "$(e2e_capture_escapes | sed -n 1p)" \
  $'\e[97m\e[44mQUOTAMAN console check ░' "row 1 in bright white on blue"
e2e_assert_eq "$(e2e_cursor)" "2 14 1" "cursor after the prompt, visible"

# The text entry rule cuts the answer at the comma.
e2e_type "hello, world"
e2e_wait_for "Type a line: hello, world"
e2e_send_keys Enter

e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status"
e2e_assert_eq "$(e2e_row 3)" "You typed: hello" "row 3"
e2e_assert_eq "$(e2e_row 1)" "QUOTAMAN console check ░▒▓ ☺" "the screen is left as it was"
e2e_assert_eq "$(e2e_cursor)" "4 1 1" "cursor where the PC cursor stands, visible"
e2e_terminal_restored || e2e_fail "terminal settings not restored"
