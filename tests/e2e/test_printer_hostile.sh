#!/usr/bin/env bash
# A printer that leads where the report must not go, one that stalls, and
# runs nobody watches:
#   - LPT1 a link to USERS, a hard link to it, a link to the board's
#     "users": a printer that cannot be opened, the line about DOS under the
#     menu, exit 1, USERS unchanged (bytes and mtime, as after every run);
#   - LPT1 a link to /dev/tty, the terminal the screen is drawn on: the
#     same, and the screen is not scrambled; in a plain-text run, where it
#     is the keys' terminal, refused too, nothing printed onto it;
#   - LPT1 a named pipe of one page whose reader never reads: Ctrl-C during
#     the stall ends the run at once, exit 0, nothing more written;
#   - standard error into a log: an error ending also writes its cause
#     there, and the screen is as always.
source "$(dirname "$0")/lib.sh"

callers() {  # count
  local i
  for ((i = 1; i <= $1; i++)); do
    printf 'HOSTILE CALLER %02d | 10 | %d | 1 | %d\n' "$i" "$i" $((20 + i))
  done
}

dos_line='Cannot be executed while shelled to DOS'
fatal_report='Error 19  at pgm-ctr: 5196'

# ---- LPT1 leads to the board's own USERS.
for how in symlink hardlink lowercase; do
  board=$(callers 25 | e2e_fixture_board)
  users=$board/USERS
  case $how in
    symlink) ln -s USERS "$board/LPT1" ;;
    hardlink) ln "$board/USERS" "$board/LPT1" ;;
    lowercase)
      # The board's file is "users"; the guard of USERS sees it absent.
      mv "$board/USERS" "$board/users"
      users=$board/users
      sed -i "s|^$board\t.*|$board\tabsent|" "$E2E_TMP/users.guard"
      ln -s users "$board/LPT1"
      ;;
  esac
  before=$(stat -c '%s %Y.%y' "$users") before_sum=$(sha256sum <"$users")
  e2e_run_report_1 "$board" n P
  e2e_expect_exit 1 "when LPT1 is USERS ($how)"
  e2e_assert_eq "$(e2e_row 13)" "$dos_line" "the line about DOS under the menu ($how)"
  e2e_assert_eq "$(e2e_row 14)" "" "nothing after it ($how)"
  e2e_assert_eq "$(stat -c '%s %Y.%y' "$users") $(sha256sum <"$users")" "$before $before_sum" \
    "the board's file keeps its bytes and time stamp ($how)"
  e2e_assert_terminal_restored "after LPT1 as USERS ($how)"
done

# ---- LPT1 leads to the terminal itself.
board=$(callers 25 | e2e_fixture_board)
ln -s /dev/tty "$board/LPT1"
e2e_run_report_1 "$board" n B
e2e_expect_exit 1 "when LPT1 is the terminal"
e2e_assert_eq "$(e2e_row 12)" "ENTER YOUR SELECTION  (1,2,3) ? 1" "the menu stays"
e2e_assert_eq "$(e2e_row 13)" "$dos_line" "the line about DOS under the menu"
e2e_assert_eq "$(e2e_row 14)" "" "no printout on the screen"
e2e_assert_terminal_restored "after LPT1 as the terminal"

# ---- A plain-text run (standard output a file, the keys the terminal's):
# LPT1 leading to /dev/tty is refused all the same, so that callers' names
# holding escapes (a window title, a cleared screen) never reach the
# terminal.
board=$({
  callers 3
  printf '%s\n' '\x1b]2;PWNED\x07 | 10 | 1 | 1 | 50' '\x1b[2J\x1b[HCLEARED | 10 | 1 | 1 | 60'
} | e2e_fixture_board)
ln -s /dev/tty "$board/LPT1"
E2E_BANNER="BEFORE THE RUN"
e2e_start_command "$board" "$(printf '%q' "$QUOTAMAN_BINARY") --mono --ratio 10 --low 10 --new 20 \
--yes --report 1 --output printer >$(printf '%q' "$E2E_TMP/plain.txt")"
E2E_BANNER=
e2e_expect_exit 1 "when LPT1 is the keys' terminal of a plain-text run"
e2e_assert_contains "$(e2e_capture)" "BEFORE THE RUN" "the terminal not cleared"
e2e_assert_contains "$(e2e_capture)" "quotaman: LPT1: leads to a terminal the program reads or writes" \
  "the cause on standard error"
e2e_assert_not_contains "$(e2e_capture)" "QUOTAMAN  VERSION" "no printout on the terminal"
e2e_assert_not_contains "$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_title}')" "PWNED" \
  "the window's title"
e2e_assert_eq "$(tail -1 "$E2E_TMP/plain.txt")" "$dos_line" "the line about DOS in the text"

# ---- A stalled printer, and Ctrl-C. The reader takes the pipe down to one
# page and reads nothing until the program has ended.
board=$(callers 60 | e2e_fixture_board)
mkfifo "$board/LPT1"
perl -e '
  open(my $in, "<", $ARGV[0]) or die "LPT1: $!";
  fcntl($in, 1031, 4096) or die "F_SETPIPE_SZ: $!";  # one page
  my $give_up = time + 60;  # should the test fail before it releases the reader
  select(undef, undef, undef, 0.05) until -e $ARGV[1] || time > $give_up;
  open(my $out, ">", $ARGV[2]) or die "$ARGV[2]: $!";
  binmode $in; binmode $out;
  while (sysread($in, my $chunk, 4096)) { print $out $chunk; }
' "$board/LPT1" "$E2E_TMP/release" "$E2E_TMP/stalled" &
reader=$!
e2e_run_report_1 "$board" n P
e2e_wait_for "reading USERS file ...." 5
sleep 3.5  # the burst, then the scan fills the page and waits
[[ ! -f "$E2E_TMP/status" ]] || e2e_fail "the run ended before the printer stalled"
pressed=$SECONDS
e2e_send_keys C-c
e2e_expect_exit 0 "after Ctrl-C during a stalled printer" 5
((SECONDS - pressed <= 2)) || e2e_fail "Ctrl-C took $((SECONDS - pressed)) s to end the stalled run"
e2e_assert_eq "$(e2e_row 13)" "reading USERS file ...." "the scan's line"
e2e_assert_eq "$(e2e_row 14)" "" "no error report after Ctrl-C"
e2e_assert_terminal_restored "after Ctrl-C during a stalled printer"
: >"$E2E_TMP/release"
wait "$reader"
received=$(stat -c %s "$E2E_TMP/stalled")
((received > 0 && received <= 4096)) || e2e_fail "the reader got $received bytes, not one page at most"
! LC_ALL=C grep -q "USER records scanned" "$E2E_TMP/stalled" || e2e_fail "the trailer was printed"

# ---- Standard error into a log: the cause in one line, the screen as ever.
logged=$E2E_TMP/logged
program=$QUOTAMAN_BINARY
printf '#!/usr/bin/env bash\nexec %q 2>>%q\n' "$program" "$E2E_TMP/quotaman.log" >"$logged"
chmod +x "$logged"
QUOTAMAN_BINARY=$logged

board=$(callers 25 | e2e_fixture_board)
ln -s /dev/full "$board/LPT1"
e2e_run_report_1 "$board" n P
e2e_expect_exit 1 "when LPT1 is a full device, logged"
e2e_assert_eq "$(e2e_row 14)" "$fatal_report" "the fatal-error report as ever"
e2e_assert_eq "$(e2e_row 15)" "" "nothing on the screen after it"
e2e_assert_eq "$(cat "$E2E_TMP/quotaman.log")" \
  "quotaman: error 19 at 5196: LPT1: No space left on device" "the logged cause"

rm -f "$E2E_TMP/quotaman.log"
board=$(callers 25 | e2e_fixture_board)
ln -s USERS "$board/LPT1"
e2e_run_report_1 "$board" n P
e2e_expect_exit 1 "when LPT1 is USERS, logged"
e2e_assert_eq "$(e2e_row 13)" "$dos_line" "the line about DOS as ever"
e2e_assert_eq "$(cat "$E2E_TMP/quotaman.log")" \
  "quotaman: LPT1: leads to the board's USERS file" "the logged cause"

rm -f "$E2E_TMP/quotaman.log"
board=$(e2e_board_dir)
mkdir "$board/USERS"
e2e_run_report_1 "$board" n S
e2e_expect_exit 1 "when USERS is a directory, logged"
e2e_assert_eq "$(e2e_row 14)" "$fatal_report" "the fatal-error report as ever"
e2e_assert_eq "$(cat "$E2E_TMP/quotaman.log")" \
  "quotaman: error 19 at 5196: USERS: Is a directory" "the logged cause"

# A complete run writes nothing there.
rm -f "$E2E_TMP/quotaman.log"
board=$(callers 3 | e2e_fixture_board)
e2e_run_report_1 "$board" n S
e2e_wait_for "press ENTER to continue" 10
e2e_answer
e2e_expect_exit 0 "a complete run, logged"
[[ ! -s "$E2E_TMP/quotaman.log" ]] || e2e_fail "a complete run logged: $(cat "$E2E_TMP/quotaman.log")"
QUOTAMAN_BINARY=$program
