#!/usr/bin/env bash
# The keys mean what the program says whatever the terminal's special
# characters were set to (stty) and whether or not the terminal is the
# program's controlling one: Ctrl-C is Ctrl-Break, Backspace rubs out,
# Ctrl-Z suspends and Ctrl-\ quits. The settings found are the ones left.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
program=$(printf '%q' "$QUOTAMAN_BINARY")

# Types "abd", rubs out the "d", types "c": "abc" at the colour question.
type_abc() {
  e2e_wait_at color
  e2e_type "abd"
  e2e_wait_prompt "(Y or N) ? abd" 1 33
  e2e_send_keys BSpace
  e2e_wait_prompt "(Y or N) ? ab" 1 32
  e2e_type "c"
  e2e_wait_prompt "(Y or N) ? abc" 1 33
}

# ---- Ctrl-C on the Backspace key (stty intr '^?'), and intr switched off:
# Backspace rubs out, Ctrl-C ends the run with status 0.
for setup in "stty intr '^?'" "stty intr undef" "stty intr '^H' erase '^C'"; do
  e2e_start_command "$board" "$program" "$setup"
  type_abc
  e2e_send_keys C-c
  e2e_expect_exit 0 "after Ctrl-C with $setup"
  e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ? abc" "the entry left as it was"
  e2e_assert_terminal_restored "with $setup"
done

# ---- Suspend and quit switched off: Ctrl-Z still stops, Ctrl-\ still quits.
e2e_start_command "$board" "$program" "stty susp undef quit undef"
type_abc
e2e_send_keys C-z
e2e_wait_stopped
e2e_terminal_cooked || e2e_fail "terminal not restored while stopped: $(e2e_stty_now)"
e2e_resume
e2e_wait_until "raw mode is back" e2e_terminal_raw
e2e_wait_prompt "(Y or N) ? abc" 1 33
e2e_send_keys 'C-\'
e2e_expect_exit 131 "after Ctrl-\\ with quit undef"
e2e_assert_terminal_restored "with susp and quit undef"

# ---- In a session of its own (setsid -w), where the terminal is not the
# controlling one and its signals would go to the shell's job: the same
# keys, read as bytes.
e2e_start_command "$board" "setsid -w $program"
type_abc
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C under setsid"
e2e_assert_eq "$(e2e_row 1)" "Do you want color (Y or N) ? abc" "the entry left as it was"
e2e_assert_terminal_restored "under setsid"

# Ctrl-C during the scan, under setsid: ended at the next item printed, as
# on the controlling terminal (the first page header clears the screen).
e2e_start_command "$board" "setsid -w $program"
e2e_walk_to menu
e2e_answer 1
e2e_wait_for "reading USERS file ...."
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C during the scan under setsid"
e2e_assert_eq "$(e2e_capture | tr -d '\n')" "" "the screen cleared for page 1, nothing written on it"
e2e_assert_terminal_restored "after Ctrl-C during the scan under setsid"

# Ctrl-\ under setsid quits as on the controlling terminal. setsid -w
# passes on a child's death by a signal as its raw wait status: 3 is
# SIGQUIT (and no core, ulimit -c 0).
e2e_start_command "$board" "setsid -w $program 2>/dev/null"
type_abc
e2e_send_keys 'C-\'
e2e_expect_exit 3 "after Ctrl-\\ under setsid"
e2e_assert_terminal_restored "after Ctrl-\\ under setsid"
