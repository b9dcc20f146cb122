#!/usr/bin/env bash
# Started with its standard input closed (<&-), the program reads an input
# at its end: it ends like Ctrl-Break at the first wait for a key, with
# exit status 0, instead of waiting for keys that can never come.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") <&-"
e2e_expect_exit 0 "with standard input closed" "$E2E_TIMEOUT_S"
e2e_assert_screen "ended at the colour question" <<<"Do you want color (Y or N) ?"
e2e_assert_terminal_restored "with standard input closed"

# Standard input and error closed: the same.
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") <&- 2>&-"
e2e_expect_exit 0 "with standard input and error closed" "$E2E_TIMEOUT_S"
e2e_assert_screen "ended at the colour question" <<<"Do you want color (Y or N) ?"
e2e_assert_terminal_restored "with standard input and error closed"
