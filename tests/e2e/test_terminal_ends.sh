#!/usr/bin/env bash
# Ways out other than the normal end, taken while the program waits at the
# colour question with "ab" typed: each leaves the terminal as it was found
# and USERS untouched, and a terminal that goes away ends the program at
# once. Ctrl-D in a plain-text run and keys that cannot be read are no
# hang-up.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)

# Each case: how the program is ended, and the exit status the shell sees
# (128 + signal number; a crash keeps its own signal).
for case in "SIGHUP:129" "SIGSEGV:139" "SIGABRT:134" "C-\\:131"; do
  how=${case%%:*} status=${case##*:}
  e2e_start "$board"
  e2e_wait_at color
  e2e_type "ab"
  e2e_wait_prompt "(Y or N) ? ab" 1 32
  if [[ $how == SIG* ]]; then
    kill -"${how#SIG}" "$(e2e_program_pid)"
  else
    e2e_send_keys "$how"
  fi
  e2e_expect_exit "$status" "after $how"
  e2e_assert_terminal_restored "after $how"
done

# A plain-text run (standard output a file) with its keys from the terminal
# in the terminal's own mode: Ctrl-D at a question is the end of the input
# from a terminal, Ctrl-Break, status 0; no hang-up.
program=$(printf '%q' "$QUOTAMAN_BINARY")
e2e_start_command "$board" "$program >$(printf '%q' "$E2E_TMP/plain.txt")"
e2e_wait_until "the program has started" e2e_program_pid >/dev/null
e2e_send_keys C-d
e2e_expect_exit 0 "after Ctrl-D in a plain-text run"
e2e_assert_eq "$(tail -1 "$E2E_TMP/plain.txt")" "Do you want color (Y or N) ?" \
  "ended at the colour question"
e2e_assert_terminal_restored "after Ctrl-D in a plain-text run"

# Keys from a terminal opened for writing only: the first read fails (the
# terminal's answer to the glyph-width probe, or a key at the colour
# question), an error ending that names it, status 1.
e2e_start_command "$board" "$program 0>/dev/tty 2>$(printf '%q' "$E2E_TMP/read.err")"
e2e_type "y"
e2e_expect_exit 1 "when standard input cannot be read"
e2e_assert_eq "$(cat "$E2E_TMP/read.err")" "quotaman: standard input: Bad file descriptor" \
  "the cause on standard error"
e2e_assert_terminal_restored "after standard input could not be read"

# The terminal itself goes away: the program must end, not spin.
e2e_start "$board"
e2e_wait_at color
pid=$(e2e_program_pid)
e2e_tmux kill-server
e2e_wait_until "the program has ended" bash -c "! kill -0 $pid 2>/dev/null"
e2e_assert_users_unchanged
