#!/usr/bin/env bash
# The editing keys as a real terminal sends them, at the real questions:
# Esc (a lone ESC byte), Backspace (DEL), Left arrow (ESC [ D), and keys
# that must be ignored whole (Tab, F1, Up, Home, a non-ASCII character,
# Alt with Enter or Backspace);
# then how the answers read: a rejected colour answer, leading blanks, a
# comma that ends a number and a text, letters that read as 0, &H hex.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
e2e_start "$board"
e2e_wait_at color

e2e_type "xyz"
e2e_wait_for "(Y or N) ? xyz"
e2e_send_keys Escape
e2e_wait_gone "xyz"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ?" "Esc rubs out the whole entry"
e2e_assert_eq "$(e2e_cursor)" "1 30 1" "cursor back after the question"

e2e_type "abd"
e2e_send_keys BSpace
e2e_type "c"
e2e_send_keys Left Tab F1 Up Home
e2e_type "é"
e2e_type "Q"
e2e_wait_for "(Y or N) ? abQ"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ? abQ" "Backspace and Left rub out, the rest is ignored"
e2e_assert_eq "$(e2e_cursor)" "1 33 1" "cursor after the entry"
e2e_send_keys Enter

# "abQ" is no answer: the question comes again on the next line.
e2e_wait_prompt "TRY AGAIN, Y or N only!" 3 30
e2e_assert_screen "colour answer rejected" <<'EOF'
Do you want color (Y or N) ? abQ
TRY AGAIN, Y or N only!
Do you want color (Y or N) ?
EOF
e2e_answer "  n"  # leading blanks dropped: "n", monochrome

e2e_wait_at title
e2e_assert_text_colors "37;40" "monochrome: the title screen keeps light grey on black" 3 5 6 24
e2e_answer
e2e_wait_at ratio
# Alt held with Enter or Backspace (ESC and the key's byte at once) is one
# ignored key: the answer is neither ended, rubbed out nor shortened.
e2e_type "15,3"
e2e_send_keys M-Enter M-BSpace
e2e_type "x"
e2e_wait_for "ratio ? 15,3x"
e2e_assert_eq "$(e2e_row 2)" "example:  entering a 10 trasnlates to a 10:1 ratio ? 15,3x" \
  "Alt-Enter and Alt-Backspace ignored"
e2e_send_keys BSpace Enter
e2e_wait_at low
e2e_assert_eq "$(e2e_row 5)" "You have entered  15   On your BBS you have a  15 :1 ratio required" \
  "a comma ends the number"
e2e_answer "abc"
e2e_wait_at new
e2e_answer "&H14"
e2e_wait_at output
e2e_answer "  S, whatever"
e2e_wait_at confirm
e2e_assert_screen "summary of the answers as read" <<'EOF'


You have entered the following:
B/W mode
Search will be for USER's who have above a  15 :1 ratio
Send output to screen
a LOW user - restricted from downloading = LEVEL 0
a NEW user - which has limited access    = LEVEL 20

Are these choices correct (Y or N ) ?
EOF

e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-Break at the confirmation"
e2e_assert_terminal_restored "after Ctrl-Break"
