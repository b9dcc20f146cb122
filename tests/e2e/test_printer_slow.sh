#!/usr/bin/env bash
# A printer that is only slow: LPT1 is a named pipe of one page whose reader
# takes 300 bytes a second. The program waits on it far longer than its 10 s
# busy time-out in all (a page frees only once the reader has taken all of
# it), but bytes keep moving, so the run completes, exit 0, and the reader
# gets the whole printout. It takes about 20 s, so it carries the label
# "slow" (ctest -LE slow leaves it out).
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/printer_lib.sh
source "$(dirname "$0")/printer_lib.sh"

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
e2e_expect_exit 0 "with a slow printer" 45
wait "$reader"
e2e_assert_eq "$(e2e_row 3)" "This software represents LAMPLIGHT.  If you find it useful, let" \
  "the closing screen after the slow printout"
e2e_assert_terminal_restored "after a slow printer"
((SECONDS - started >= 10)) || e2e_fail "the run did not wait for the printer ($((SECONDS - started)) s)"
expected_printout 60 >"$E2E_TMP/slow.expected"
assert_printout_prefix "$E2E_TMP/slow" 60 "through a slow printer" "$(stat -c %s "$E2E_TMP/slow.expected")"
