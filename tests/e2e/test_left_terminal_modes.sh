#!/usr/bin/env bash
# A terminal that an earlier program left in another mode: the DEC line
# drawing set in G0 (`ESC ( 0`, as a binary file sent to the terminal can
# leave it) and the keypad in application mode (`ESC =`). The program takes
# the terminal in its ASCII set, so its letters are letters, and the
# numeric keypad types digits and Enter as on the PC.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
program=$(printf '%q' "$QUOTAMAN_BINARY")
e2e_start_command "$board" "$program" "printf '\\033(0\\033='"

e2e_wait_at color
# tmux marks every cell drawn in the line drawing set with a shift-out
# (0x0E) in its capture with attributes.
e2e_assert_not_contains "$(e2e_capture_escapes)" $'\x0e' "the screen drawn in the ASCII set"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ?" "the question as letters"

# The keypad in application mode sends ESC O q for 1, ESC O M for Enter.
e2e_walk_to ratio color=n
e2e_send_keys KP1 KP2
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56
e2e_send_keys KPEnter
e2e_wait_at low
e2e_assert_eq "$(e2e_row 5)" "You have entered  12   On your BBS you have a  12 :1 ratio required" \
  "keypad digits and Enter"

e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-Break"
e2e_assert_terminal_restored "after the run"
