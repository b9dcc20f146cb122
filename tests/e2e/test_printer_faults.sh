#!/usr/bin/env bash
# The printer failing in the middle of a report, and a printer that is only
# slow. Each failure ends the run the way the error trap says, keeps what
# was printed before it and puts the terminal back:
#   - LPT1 leads to a full device: out of paper at the first header, the
#     fatal-error report, exit 1;
#   - LPT1 is a plain file that may not grow past 2 KB (ulimit -f): out of
#     paper part-way through the first sheet, the fatal-error report, exit 1,
#     the first 2048 bytes of the printout kept;
#   - LPT1 is a named pipe whose reader goes away while the screen waits for
#     ENTER: the next printer line is an I/O error, not the end of the
#     program by SIGPIPE; the line about DOS, exit 1, and the reader has
#     every line up to there;
#   - LPT1 is a directory: an I/O error at the first header, the line about
#     DOS under the menu, exit 1;
#   - LPT1 is a named pipe of one page whose reader takes 300 bytes a
#     second: the program waits on it far longer than its 10 s busy
#     time-out in all (a page frees only once the reader has taken all of
#     it), but bytes keep moving, so the run completes, exit 0, and the
#     reader gets the whole printout.
source "$(dirname "$0")/lib.sh"

# Caller i of a board of N: every one above the ratio limit of 10, with a
# ratio of 11 + i, so the printout is known line for line.
callers() {  # count
  local i up
  for ((i = 1; i <= $1; i++)); do
    up=$((1 + i % 4))
    printf 'FAULT CALLER %02d | %d | %d | %d | %d\n' "$i" $((10 + i % 3 * 10)) $((i * 3)) "$up" \
      $((up * (11 + i)))
  done
}

# The printout of a run to the printer over that board, header stamps
# masked: per sheet an empty line and the header, 27 callers each followed
# by an empty line, the sheet filled to 66 lines; the count line; the feed
# to the top of the sheet after next.
expected_printout() {  # count
  local LC_ALL=C i up line=8
  header() {
    printf '\r\n%s%30s\r\n' "                           QUOTAMAN  VERSION 2.12" ""
    printf '%s\r\n' "Users Ratio >  10 :1      AS OF $E2E_STAMP_MASK"
    printf '%s\r\n' "                     Download Violators Report Utility                         "
    printf '%079d\r\n' 0 | tr 0 _
    printf '\r\n%s\r\n\r\n' " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         "
  }
  header
  for ((i = 1; i <= $1; i++)); do
    if ((line > 60)); then
      for (( ; line < 66; line++)); do printf '\r\n'; done
      header
      line=8
    fi
    up=$((1 + i % 4))
    printf '%4d  %-25s%4d    %4d    %4d    %2d:1    %4d\r\n\r\n' "$i" \
      "$(printf 'FAULT CALLER %02d' "$i")" "$up" $((up * (11 + i))) $((10 + i % 3 * 10)) \
      $((11 + i)) $((i * 3))
    line=$((line + 2))
  done
  printf ' %d  USER records scanned.\r\n' "$1"
  for ((i = line + 1; i < 132; i++)); do printf '\r\n'; done
}

# Fails unless FILE (stamps masked) is the first bytes of the expected
# printout of COUNT callers, exactly BYTES of them when given.
assert_printout_prefix() {  # file count what [bytes]
  local LC_ALL=C size
  size=$(stat -c %s "$1")
  [[ -z "${4:-}" ]] || e2e_assert_eq "$size" "$4" "bytes printed $3"
  expected_printout "$2" >"$E2E_TMP/expected.whole"
  head -c "$size" "$E2E_TMP/expected.whole" >"$E2E_TMP/expected.part"
  e2e_mask_stamps <"$1" >"$E2E_TMP/printed.masked"
  cmp -s "$E2E_TMP/expected.part" "$E2E_TMP/printed.masked" ||
    e2e_fail "$3: the printout is not the start of the report (cat -A; < expected, > printed):
$(diff <(cat -A "$E2E_TMP/expected.part") <(cat -A "$E2E_TMP/printed.masked") | head -20)"
}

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

# ---- A slow printer: one page of pipe, 100 bytes every third of a second.
# 60 callers print 5.6 KB, so the program has to wait for the reader.
board=$(callers 60 | e2e_fixture_board)
mkfifo "$board/LPT1"
perl -e '
  open(my $in, "<", $ARGV[0]) or die "LPT1: $!";
  fcntl($in, 1031, 4096) or die "F_SETPIPE_SZ: $!";  # one page
  open(my $out, ">", $ARGV[1]) or die "$ARGV[1]: $!";
  binmode $in; binmode $out; $out->autoflush(1);
  while (sysread($in, my $chunk, 100)) {
    print $out $chunk;
    select(undef, undef, undef, 1 / 3);
  }
' "$board/LPT1" "$E2E_TMP/slow" &
reader=$!
started=$SECONDS
e2e_run_report_1 "$board" n P
e2e_expect_exit 0 "with a slow printer" 60
wait "$reader"
e2e_assert_eq "$(e2e_row 3)" "This software represents LAMPLIGHT.  If you find it useful, let" \
  "the closing screen after the slow printout"
e2e_assert_terminal_restored "after a slow printer"
((SECONDS - started >= 10)) || e2e_fail "the run did not wait for the printer ($((SECONDS - started)) s)"
expected_printout 60 >"$E2E_TMP/slow.expected"
assert_printout_prefix "$E2E_TMP/slow" 60 "through a slow printer" "$(stat -c %s "$E2E_TMP/slow.expected")"
