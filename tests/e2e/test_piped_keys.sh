#!/usr/bin/env bash
# Keys from a file instead of the keyboard: read the same way, and the end of
# the file ends the program like Ctrl-Break at the first wait with no key.
source "$(dirname "$0")/lib.sh"

board=$(e2e_board_dir)

printf 'piped, words\r\n' >"$E2E_TMP/keys"
e2e_start "$board" "$E2E_TMP/keys"
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status"
e2e_assert_eq "$(e2e_row 2)" "Type a line: piped, words" "the entry echoed"
e2e_assert_eq "$(e2e_row 3)" "You typed: piped" "the answer"
e2e_terminal_restored || e2e_fail "terminal settings not restored"

: >"$E2E_TMP/no-keys"
e2e_start "$board" "$E2E_TMP/no-keys"
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit status when the keys run out"
e2e_assert_eq "$(e2e_row 2)" "Type a line:" "ended at the wait"
e2e_assert_not_contains "$(e2e_capture)" "You typed" "the program went no further"
e2e_terminal_restored || e2e_fail "terminal settings not restored"
