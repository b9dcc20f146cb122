#!/usr/bin/env bash
# The terminal's own events while the program waits for a key: a window too
# small and then large again, Ctrl-Z and a later fg, and SIGTERM. The
# program is at the ratio question of a colour run, with "12" typed.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
e2e_start "$board"
e2e_walk_to ratio
e2e_type "12"
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56

# Larger: the PC screen stays at the top-left, nothing beside or below it,
# and the entry under way is undisturbed.
e2e_tmux resize-window -t "$E2E_SESSION" -x 100 -y 30
e2e_wait_until "the pane is 100x30" test "$(e2e_pane_size)" = 100x30
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56
e2e_assert_eq "$(e2e_row 1)" "USER's maximum downloads allowed for 1 upload" "row 1 where it was"
e2e_assert_eq "$(e2e_capture | sed -n '26,30p' | tr -d ' \n')" "" "nothing below row 25"
e2e_assert_eq "$(e2e_capture | cut -c81- | tr -d ' \n')" "" "nothing right of column 80"
e2e_assert_text_colors "92;44" "still light green on blue" 1 2

# Too small: one line asking for more room; large again: the screen is back
# with its colours, and the entry under way is undisturbed.
e2e_tmux resize-window -t "$E2E_SESSION" -x 60 -y 20
e2e_wait_for "Need 80x25, not 60x20"
e2e_assert_not_contains "$(e2e_capture)" "USER's maximum" "nothing else is shown"
e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25
e2e_wait_gone "Need 80x25"
e2e_wait_prompt "a 10:1 ratio ? 12" 2 56
e2e_assert_eq "$(e2e_row 1)" "USER's maximum downloads allowed for 1 upload" "row 1 redrawn"
e2e_assert_text_colors "92;44" "redrawn in light green on blue" 1 2
e2e_assert_colors 25 1 80 "92;44" "row 25 redrawn blank, as the title screen cleared it"

# Ctrl-Z: stopped with the terminal as a shell wants it.
e2e_send_keys C-z
e2e_wait_stopped
e2e_terminal_cooked || e2e_fail "terminal not restored while stopped: $(e2e_stty_now)"
e2e_assert_eq "$(e2e_cursor | cut -d' ' -f3)" 1 "cursor visible while stopped"

# Something else writes on the terminal meanwhile; continued in the
# foreground, the program has raw mode and the whole screen back.
e2e_resume_over_junk "a 10:1 ratio ? 12" 2 56
e2e_assert_eq "$(e2e_row 3)" "" "nothing below the question"
e2e_assert_text_colors "92;44" "redrawn in light green on blue" 1 2
e2e_type "3"
e2e_wait_prompt "a 10:1 ratio ? 123" 2 57

# SIGTERM: the terminal put back and exit status 128 + 15.
pid=$(e2e_program_pid) || e2e_fail "no program process"
kill -TERM "$pid"
e2e_expect_exit 143 "after SIGTERM"
e2e_assert_terminal_restored "after SIGTERM"
