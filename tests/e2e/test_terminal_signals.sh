#!/usr/bin/env bash
# The terminal's own events while the program waits for a key: a window too
# small and then large again, Ctrl-Z and a later SIGCONT, and SIGTERM.
source "$(dirname "$0")/lib.sh"

e2e_start "$(e2e_board_dir)"
e2e_wait_for "Type a line:"
e2e_type "ab"
e2e_wait_for "Type a line: ab"

# Too small: one line asking for more room; large again: the screen is back
# and the entry under way is undisturbed.
e2e_tmux resize-window -t "$E2E_SESSION" -x 60 -y 20
e2e_wait_for "Need 80x25, not 60x20"
e2e_assert_not_contains "$(e2e_capture)" "QUOTAMAN" "nothing else is shown"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_gone "Need 80x25"
e2e_wait_for "Type a line: ab"
e2e_assert_eq "$(e2e_row 1)" "QUOTAMAN console check ░▒▓ ☺" "row 1 redrawn"
e2e_assert_eq "$(e2e_cursor)" "2 16 1" "cursor back after the entry"

# Ctrl-Z: stopped with the terminal as a shell wants it.
e2e_send_keys C-z
e2e_wait_stopped
e2e_terminal_cooked || e2e_fail "terminal not restored while stopped: $(e2e_stty_now)"
e2e_assert_eq "$(e2e_cursor | cut -d' ' -f3)" 1 "cursor visible while stopped"

# Something else writes on the terminal meanwhile; continued in the
# foreground, the program has raw mode and the whole screen back.
printf 'JUNK LEFT BY ANOTHER PROGRAM' >"$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_tty}')"
e2e_wait_for "JUNK LEFT"
e2e_resume
e2e_wait_gone "JUNK LEFT"
e2e_wait_until "raw mode is back" e2e_terminal_raw
e2e_assert_eq "$(e2e_row 2)" "Type a line: ab" "row 2 redrawn"
e2e_assert_eq "$(e2e_row 3)" "" "nothing below it"
e2e_type "c"
e2e_wait_for "Type a line: abc"

# SIGTERM: the terminal put back and exit status 128 + 15.
pid=$(e2e_program_pid) || e2e_fail "no program process"
kill -TERM "$pid"
e2e_assert_eq "$(e2e_wait_exit)" 143 "exit status after SIGTERM"
e2e_terminal_restored || e2e_fail "terminal settings not restored after SIGTERM"
e2e_assert_eq "$(e2e_cursor | cut -d' ' -f3)" 1 "cursor visible after SIGTERM"
