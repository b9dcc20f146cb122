#!/usr/bin/env bash
# Keys from a file or a pipe instead of the keyboard: read the same way, and
# the end of the input ends the program like Ctrl-Break at the first wait
# that finds no key left, but as an unfinished run: exit status 1, and a
# line on standard error that names the wait.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

# A whole colour run from a file: the sample board lists 22 callers above
# 10, so after the menu come the ENTER for page 2 and the one of the
# trailer. Lines end in LF here, in CR LF below.
printf 'y\n\n10\n10\n20\nS\nY\n1\n\n\n' >"$E2E_TMP/keys"
e2e_start "$board" "$E2E_TMP/keys"
e2e_expect_exit 0 "after a whole run from a file"
e2e_assert_eq "$(e2e_row 17)" "                          Brought to you by:" "ended on the closing screen"
e2e_assert_text_colors "95;44" "closing screen in its colours" 17 21
e2e_assert_eq "$(e2e_cursor)" "22 1 1" "cursor under the closing screen"
e2e_assert_terminal_restored "after a run from a file"

# Keys from a pipe that ends at the LOW level question.
printf 'n\r\n\r\n5\r\n' >"$E2E_TMP/some-keys"
e2e_start "$board" "$E2E_TMP/some-keys" pipe
e2e_expect_exit 1 "when the piped keys run out"
e2e_assert_eq "$(e2e_row 5)" "You have entered  5   On your BBS you have a  5 :1 ratio required" "the ratio read"
e2e_assert_eq "$(e2e_row 10)" "example: this user level is restricted from downloading ?" "ended at the wait"
e2e_assert_eq "$(e2e_capture | sed -n '11,12p' | tr -d '\n')" \
  'quotaman: the input ended at "example: this user level is restricted from downloading ?"; the report is not complete' \
  "the wait named below it"
e2e_assert_not_contains "$(e2e_capture)" "NEW USER" "the program went no further"
e2e_assert_terminal_restored "after the piped keys"

# No keys at all: the end at the very first question.
: >"$E2E_TMP/no-keys"
e2e_start "$board" "$E2E_TMP/no-keys"
e2e_expect_exit 1 "when there are no keys"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ?" "ended at the colour question"
e2e_assert_contains "$(e2e_capture | tr -d '\n')" \
  'quotaman: the input ended at "Do you want color (Y or N) ?"; the report is not complete' \
  "the wait named"
e2e_assert_terminal_restored "after no keys"
