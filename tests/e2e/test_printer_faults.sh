#!/usr/bin/env bash
# The printer failing in the middle of a report. Each failure ends the run
# the way the error trap says, keeps what was printed before it and puts the
# terminal back:
#   - LPT1 leads to a full device: out of paper at the first header, the
#     fatal-error report, exit 1;
#   - LPT1 is a plain file that may not grow past 2 KB (ulimit -f): out of
#     paper part-way through the first sheet, the fatal-error report, exit 1,
#     the first 2048 bytes of the printout kept; the same with standard
#     error a log already past that limit, where the ending's cause line
#     cannot be written;
#   - LPT1 is a named pipe whose reader goes away while the screen waits for
#     ENTER: the next printer line is an I/O error, not the end of the
#     program by SIGPIPE; the line about DOS, exit 1, and the reader has
#     every line up to there;
#   - LPT1 is a directory: an I/O error at the first header, the line about
#     DOS under the menu, exit 1.
# A printer that is only slow is test_printer_slow.sh.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/printer_lib.sh
source "$(dirname "$0")/printer_lib.sh"

fatal_report='Error 19  at pgm-ctr: 5196'
dos_line='Cannot be executed while shelled to DOS'

# ---- A full device: out of paper at the first printed byte.
board=$(callers 25 | e2e_fixture_board)
ln -s /dev/full "$board/LPT1"
e2e_run_report_1 "$board" n P
e2e_expect_exit 1 "when LPT1 is a full device"
e2e_assert_eq "$(e2e_row 13)" "" "an empty row before the report"
e2e_assert_eq "$(e2e_row 14)" "$fatal_report" "fatal-error report under the menu"
e2e_assert_terminal_restored "after a full device"

# ---- A file that may grow to 2 KB only: out of paper in mid-sheet. The
# limit is set for the program alone, by a wrapper that then becomes it.
board=$(callers 25 | e2e_fixture_board)
program=$QUOTAMAN_BINARY
printf '#!/usr/bin/env bash\nulimit -f 2  # blocks of 1 KB\nexec %q\n' "$program" >"$E2E_TMP/limited"
chmod +x "$E2E_TMP/limited"
QUOTAMAN_BINARY=$E2E_TMP/limited
e2e_run_report_1 "$board" n P
QUOTAMAN_BINARY=$program
e2e_expect_exit 1 "when the printer runs out of paper mid-sheet"
e2e_assert_eq "$(e2e_row 13)" "reading USERS file ...." "the scan had begun"
e2e_assert_eq "$(e2e_row 15)" "$fatal_report" "fatal-error report after the scan's line"
e2e_assert_terminal_restored "after running out of paper mid-sheet"
assert_printout_prefix "$board/LPT1" 25 "up to the full file" 2048

# ---- The same limit, with standard error a log already past it: the
# ending's cause line cannot be added to the log, and that write fails
# (EFBIG) instead of SIGXFSZ ending the program (status 153).
board=$(callers 25 | e2e_fixture_board)
head -c 3000 /dev/zero | tr '\0' L >"$E2E_TMP/past-limit.log"
printf '#!/usr/bin/env bash\nulimit -f 2  # blocks of 1 KB\nexec %q 2>>%q\n' "$program" \
  "$E2E_TMP/past-limit.log" >"$E2E_TMP/limited-log"
chmod +x "$E2E_TMP/limited-log"
QUOTAMAN_BINARY=$E2E_TMP/limited-log
e2e_run_report_1 "$board" n P
QUOTAMAN_BINARY=$program
e2e_expect_exit 1 "when out of paper with standard error past the size limit"
e2e_assert_eq "$(e2e_row 15)" "$fatal_report" "fatal-error report after the scan's line"
e2e_assert_eq "$(stat -c %s "$E2E_TMP/past-limit.log")" 3000 "the log as it was"
e2e_assert_terminal_restored "after out of paper with standard error past the size limit"
assert_printout_prefix "$board/LPT1" 25 "up to the full file" 2048

# ---- A pipe whose reader goes away while the screen waits for page 2.
board=$(callers 25 | e2e_fixture_board)
mkfifo "$board/LPT1"
cat "$board/LPT1" >"$E2E_TMP/received" &
reader=$!
e2e_run_report_1 "$board" n B
e2e_wait_prompt "Press ENTER for page no.     2" 24 2
# The 16th caller went to paper before the screen asked for its page.
e2e_wait_until "the reader has caller 16" grep -q "FAULT CALLER 16" "$E2E_TMP/received"
kill "$reader"
wait "$reader" 2>/dev/null || true
e2e_answer
e2e_expect_exit 1 "when the printer's reader has gone"
e2e_assert_eq "$(e2e_row 8)" \
  "$(printf '%4d  %-25s%4d    %4d    %4d    %2d:1    %4d' 16 'FAULT CALLER 16' 1 27 20 27 48)" \
  "the 16th caller on page 2"
e2e_assert_eq "$(e2e_row 9)" "$dos_line" "the line about DOS under it"
e2e_assert_terminal_restored "after the reader went away"
received_lines=$(LC_ALL=C grep -c $'\r$' "$E2E_TMP/received")
e2e_assert_eq "$received_lines" $((8 + 2 * 16)) "lines the reader got: header and 16 callers"
assert_printout_prefix "$E2E_TMP/received" 25 "as the reader got it"

# ---- A directory: an I/O error at the first header.
board=$(callers 25 | e2e_fixture_board)
mkdir "$board/LPT1"
e2e_run_report_1 "$board" n P
e2e_expect_exit 1 "when LPT1 is a directory"
e2e_assert_eq "$(e2e_row 13)" "$dos_line" "the line about DOS right under the menu"
e2e_assert_eq "$(e2e_row 14)" "" "nothing after it"
e2e_assert_eq "$(ls -A "$board/LPT1")" "" "nothing got into the directory"
e2e_assert_terminal_restored "after LPT1 as a directory"
