#!/usr/bin/env bash
# The failed runs, in colour: a USERS that cannot be opened ends in the
# fatal-error report, light grey on black under the menu; a printer that
# reports an I/O error at the first header ends with the line about DOS in
# the colours in effect; a printer out of paper ends in the fatal-error
# report. Each exits with status 1 and puts the terminal back.
source "$(dirname "$0")/lib.sh"

menu='

ENTER REPORT FORMAT:


    1.  SEARCH FOR USERS BELOW  10 :1 RATIO
    2.  LOW USERS  who now meet required ratio
    3.  NEW USERS  who have upload a least 1 file



ENTER YOUR SELECTION  (1,2,3) ? 1'

# ---- USERS is a directory: it cannot be opened for reading and writing.
board=$(e2e_board_dir)
mkdir "$board/USERS"
e2e_guard_users "$board"
e2e_run_report_1 "$board" y S
e2e_expect_exit 1 "after the fatal-error report"
e2e_assert_screen "fatal-error report under the menu, after an empty row" <<EOF
$menu

Error 19  at pgm-ctr: 5196
EOF
e2e_assert_colors 14 1 27 "37;40" "the report in light grey on black, with its trailing blank"
e2e_assert_text_colors "92;44" "the menu keeps its colours" 3 12
e2e_assert_eq "$(e2e_cursor)" "14 28 1" "cursor after the report, visible"
e2e_assert_terminal_restored "after the fatal-error report"
e2e_mark_after_end
e2e_assert_colors 14 28 32 "37;40" "7 on 0 still in effect after the end"

# ---- LPT1 leads to a directory: the printer reports an I/O error.
board=$(e2e_sample_board)
mkdir "$E2E_TMP/printer"
ln -s "$E2E_TMP/printer" "$board/LPT1"
e2e_run_report_1 "$board" y P
e2e_expect_exit 1 "after the line about DOS"
e2e_assert_screen "the line about DOS under the menu" <<EOF
$menu
Cannot be executed while shelled to DOS
EOF
e2e_assert_text_colors "92;44" "the line in the colours in effect" 13
e2e_assert_eq "$(e2e_cursor)" "14 1 1" "cursor on the next row, visible"
e2e_assert_eq "$(ls -A "$E2E_TMP/printer")" "" "nothing got into the directory"
e2e_assert_terminal_restored "after the line about DOS"

# ---- LPT1 leads to a full device: the printer is out of paper.
board=$(e2e_sample_board)
ln -s /dev/full "$board/LPT1"
e2e_run_report_1 "$board" y B
e2e_expect_exit 1 "after the printer ran out of paper"
e2e_assert_screen "fatal-error report for a printer out of paper" <<EOF
$menu

Error 19  at pgm-ctr: 5196
EOF
e2e_assert_colors 14 1 27 "37;40" "the report in light grey on black"
e2e_assert_terminal_restored "after the printer ran out of paper"
