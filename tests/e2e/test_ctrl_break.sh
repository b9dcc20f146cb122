#!/usr/bin/env bash
# Ctrl-C is Ctrl-Break. Pressed during an entry it ends the program at
# once, without a message, with exit status 0, the screen and its colours
# left as they were and the terminal put back. Pressed during the record
# scan it ends the program at the next item printed: the first page
# header clears the screen and its title line is never written.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

# ---- During an entry: the LOW level question of a colour run with "ab"
# typed.
e2e_start "$board"
e2e_walk_to low
e2e_type "ab"
e2e_wait_for "restricted from downloading ? ab"
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-Break during an entry"
e2e_assert_eq "$(e2e_row 10)" "example: this user level is restricted from downloading ? ab" \
  "the entry stays on the screen"
e2e_assert_not_contains "$(e2e_capture)" "NEW USER" "the program went no further"
e2e_assert_eq "$(e2e_cursor)" "10 61 1" "cursor where it stood, visible"
e2e_assert_terminal_restored "after Ctrl-Break"
e2e_mark_after_end
e2e_assert_colors 10 61 65 "92;44" "the colours in effect stay in effect"

# ---- During the scan: while the tones of the burst are being handed over
# (about 1.3 s with nothing printed after "reading USERS file ....").
e2e_run_report_1 "$board" y S
e2e_wait_for "reading USERS file ...."
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-Break during the scan"
e2e_assert_eq "$(e2e_capture | tr -d '\n')" "" "the screen cleared for page 1, nothing written on it"
e2e_assert_colors 1 1 80 "92;44" "cleared in the colours in effect"
e2e_assert_eq "$(e2e_cursor)" "1 1 1" "cursor at the top, visible"
e2e_assert_terminal_restored "after Ctrl-Break during the scan"
