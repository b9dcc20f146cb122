#!/usr/bin/env bash
# Signals beyond the terminal's own that end a program by default (a user's
# kill, a timer, a CPU time limit): each puts the terminal back first and
# then ends the program with exit status 128 + the signal's number, while
# it waits at the colour question with "ab" typed.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

for name in USR1 XCPU USR2 ALRM TRAP RTMIN RTMAX; do
  number=$(kill -l "$name")
  e2e_start "$board"
  e2e_wait_at color
  e2e_type "ab"
  e2e_wait_prompt "(Y or N) ? ab" 1 32
  kill -"$name" "$(e2e_program_pid)"
  e2e_expect_exit "$((128 + number))" "after SIG$name"
  e2e_assert_terminal_restored "after SIG$name"
done
