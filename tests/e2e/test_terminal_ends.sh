#!/usr/bin/env bash
# Ways out other than the normal end, taken while the program waits at the
# colour question with "ab" typed: each leaves the terminal as it was found
# and USERS untouched, and a terminal that goes away ends the program at
# once.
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

# The terminal itself goes away: the program must end, not spin.
e2e_start "$board"
e2e_wait_at color
pid=$(e2e_program_pid)
e2e_tmux kill-server
e2e_wait_until "the program has ended" bash -c "! kill -0 $pid 2>/dev/null"
e2e_assert_users_unchanged
