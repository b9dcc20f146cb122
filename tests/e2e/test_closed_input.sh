#!/usr/bin/env bash
# Started with its standard input closed (<&-), the program reads an input
# at its end: it ends like Ctrl-Break at the first wait for a key, instead
# of waiting for keys that can never come, but with exit status 1 and a line
# on standard error that names the wait: nobody stopped the run, and its
# report is not complete.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
line='quotaman: the input ended at "Do you want color (Y or N) ?"; the report is not complete'

e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") <&- 2>$(printf '%q' "$E2E_TMP/err")"
e2e_expect_exit 1 "with standard input closed" "$E2E_TIMEOUT_S"
e2e_assert_screen "ended at the colour question" <<<"Do you want color (Y or N) ?"
e2e_assert_eq "$(cat "$E2E_TMP/err")" "$line" "the one line on standard error"
e2e_assert_terminal_restored "with standard input closed"

# Standard error the terminal: the line under the screen's last row.
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") <&-"
e2e_expect_exit 1 "with standard input closed, standard error the terminal" "$E2E_TIMEOUT_S"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ?" "ended at the colour question"
e2e_assert_eq "$(e2e_capture | sed -n '2,3p' | tr -d '\n')" "$line" \
  "the line on the terminal, below the question"
e2e_assert_terminal_restored "with standard input closed, standard error the terminal"

# Standard input and error closed: the same, with nowhere to say it.
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") <&- 2>&-"
e2e_expect_exit 1 "with standard input and error closed" "$E2E_TIMEOUT_S"
e2e_assert_screen "ended at the colour question" <<<"Do you want color (Y or N) ?"
e2e_assert_terminal_restored "with standard input and error closed"
