#!/usr/bin/env bash
# Without the descriptors the terminal needs (a limit of 4 leaves one beside
# the standard three, and the self-pipe takes two) the program says so in
# one line on standard error and ends with status 1, the terminal as it was:
# settings untouched, nothing drawn.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

e2e_start_command "$board" \
  "prlimit --nofile=4 $(printf '%q' "$QUOTAMAN_BINARY") 2>$(printf '%q' "$E2E_TMP/stderr")"
e2e_expect_exit 1 "without descriptors for the terminal" "$E2E_TIMEOUT_S"
e2e_assert_eq "$(wc -l <"$E2E_TMP/stderr")" 1 "one line on standard error"
e2e_assert_contains "$(cat "$E2E_TMP/stderr")" "quotaman: cannot start: " "the line says why"
e2e_assert_eq "$(e2e_capture | tr -d '\n')" "" "nothing drawn"
e2e_assert_terminal_restored "without descriptors for the terminal"
