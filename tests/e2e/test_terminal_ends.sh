#!/usr/bin/env bash
# Ways out other than the normal end: each leaves the terminal as it was
# found, and a terminal that goes away ends the program at once.
source "$(dirname "$0")/lib.sh"

board=$(e2e_board_dir)

# Each case: how the program is ended, and the exit status the shell sees
# (128 + signal number; a crash keeps its own signal).
for case in "SIGHUP:129" "SIGSEGV:139" "C-\\:131"; do
  how=${case%%:*} status=${case##*:}
  e2e_start "$board"
  e2e_wait_for "Type a line:"
  e2e_type "abc"
  e2e_wait_for "Type a line: abc"
  if [[ $how == SIG* ]]; then
    kill -"${how#SIG}" "$(e2e_program_pid)"
  else
    e2e_send_keys "$how"
  fi
  e2e_assert_eq "$(e2e_wait_exit)" "$status" "exit status after $how"
  e2e_terminal_restored || e2e_fail "terminal settings not restored after $how"
  e2e_assert_eq "$(e2e_cursor | cut -d' ' -f3)" 1 "cursor visible after $how"
done

# The terminal itself goes away: the program must end, not spin.
e2e_start "$board"
e2e_wait_for "Type a line:"
pid=$(e2e_program_pid)
e2e_tmux kill-server
e2e_wait_until "the program has ended" bash -c "! kill -0 $pid 2>/dev/null"
