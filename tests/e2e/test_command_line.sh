#!/usr/bin/env bash
# The command line, read before anything touches the terminal: --help and a
# wrong option leave the screen and the terminal settings as they were;
# --version names the version in the GNU form; -C runs on the board in another directory,
# and a directory that cannot be entered is refused. The same for the
# USERS maker.
source "$(dirname "$0")/lib.sh"

mkusers=${QUOTAMAN_TOOLS_DIR:?}/quotaman-mkusers
hint="Try 'quotaman --help' for more information."

# ---- --help in a terminal: the usage below what was there, nothing else.
board=$(e2e_sample_board)
E2E_BANNER="a line before the program"
E2E_ARGS=(--help)
e2e_start "$board"
e2e_expect_exit 0 "after --help"
e2e_assert_terminal_restored "after --help"
e2e_assert_eq "$(e2e_row 1)" "a line before the program" "the screen was not cleared"
e2e_assert_eq "$(e2e_row 2)" "usage: quotaman [OPTION]..." "the usage follows the line"
e2e_assert_eq "$(e2e_cursor | cut -d' ' -f2)" 1 "the cursor at the start of a line"
e2e_assert_not_contains "$(e2e_capture)" "Do you want color" "the program did not run"
[[ ! -e "$board/LPT1" ]] || e2e_fail "--help made an LPT1"

# ---- A wrong option in a terminal: two lines on stderr, status 2.
E2E_ARGS=(--bogus)
e2e_start "$board"
e2e_expect_exit 2 "after an unknown option"
e2e_assert_terminal_restored "after an unknown option"
e2e_assert_screen "the message below the line, nothing cleared" <<EOF
a line before the program
quotaman: unknown option '--bogus'
$hint
EOF
E2E_BANNER=

# ---- The same without a terminal: exactly the text on the right stream.
expect_run() {  # what status expected-stdout expected-stderr command...
  local what=$1 status=$2 out=$3 err=$4 got=0
  shift 4
  "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || got=$?
  e2e_assert_eq "$got" "$status" "exit status $what"
  e2e_assert_eq "$(cat "$E2E_TMP/out")" "$out" "standard output $what"
  e2e_assert_eq "$(cat "$E2E_TMP/err")" "$err" "standard error $what"
}
usage=$("$QUOTAMAN_BINARY" --help)
e2e_assert_contains "$usage" "man quotaman" "the usage names the manual"
expect_run "of -h" 0 "$usage" "" "$QUOTAMAN_BINARY" -h
notice="Copyright (C) 2026 the QUOTAMAN developers
License MIT: <https://spdx.org/licenses/MIT.html>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law."
expect_run "of --version" 0 "quotaman 2.12
$notice" "" "$QUOTAMAN_BINARY" --version
expect_run "of an argument" 2 "" "quotaman: unexpected argument 'USERS'
$hint" "$QUOTAMAN_BINARY" USERS
expect_run "of -C without a directory" 2 "" "quotaman: option '-C' needs a value
$hint" "$QUOTAMAN_BINARY" -C
expect_run "of -C to a missing directory" 2 "" \
  "quotaman: cannot change to directory '$E2E_TMP/none': No such file or directory" \
  "$QUOTAMAN_BINARY" -C "$E2E_TMP/none"
: >"$E2E_TMP/a-file"
expect_run "of -C to a file" 2 "" \
  "quotaman: cannot change to directory '$E2E_TMP/a-file': Not a directory" \
  "$QUOTAMAN_BINARY" --directory="$E2E_TMP/a-file"

# ---- Texts from outside in a message are quoted and escaped as GNU tools
# show them: no control byte reaches standard error, and a newline in a
# value does not break the line.
expect_quoted() {  # what expected-stderr command...
  local what=$1 err=$2 got=0
  shift 2
  "$@" >/dev/null 2>"$E2E_TMP/err" </dev/null || got=$?
  e2e_assert_eq "$got" 2 "exit status $what"
  if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$E2E_TMP/err"; then
    e2e_fail "a control byte on standard error $what: $(cat -A "$E2E_TMP/err")"
  fi
  e2e_assert_eq "$(cat "$E2E_TMP/err")" "$err" "standard error $what"
}
expect_quoted "of a value that would retitle the window" \
  "quotaman: --ratio '1'\$'\\033'']0;PWNED'\$'\\a': the ratio limit question takes a number, such as 10
$hint" "$QUOTAMAN_BINARY" --ratio $'1\e]0;PWNED\a'
expect_quoted "of an option that would colour the screen" "quotaman: unknown option '--'\$'\\033''[31mx'
$hint" "$QUOTAMAN_BINARY" $'--\e[31mx'
expect_quoted "of a directory that would clear the screen" \
  "quotaman: cannot change to directory '/nonexist'\$'\\033''[2J': No such file or directory" \
  "$QUOTAMAN_BINARY" -C $'/nonexist\e[2J'
expect_quoted "of a value with a newline" \
  "quotaman: --low 'nl'\$'\\n''nope': the LOW level question takes a number, such as 10
$hint" "$QUOTAMAN_BINARY" --low $'nl\nnope'
expect_quoted "of quotaman-mkusers with a seed that would clear the screen" \
  "quotaman-mkusers: --seed needs a whole number, not '1'\$'\\033''[2J'
Try 'quotaman-mkusers --help' for more information." "$mkusers" --seed $'1\e[2J'
expect_quoted "of quotaman-mkusers -C to a directory with a newline" \
  "quotaman-mkusers: cannot change to directory '$E2E_TMP/a'\$'\\n''b': No such file or directory" \
  "$mkusers" -C "$E2E_TMP/a"$'\n'b

# The same in the terminal: the window keeps its title, the screen is not
# cleared, the message stands on its rows.
E2E_BANNER="a line before the program"
for argument in --ratio=$'1\e]0;PWNED\a' $'--\e[2J'; do
  E2E_ARGS=("$argument")
  e2e_start "$board"
  e2e_expect_exit 2 "after $(printf '%q' "$argument")"
  e2e_assert_eq "$(e2e_row 1)" "a line before the program" "the screen was not cleared"
  e2e_assert_contains "$(e2e_row 2)" "quotaman: " "the message on the next row"
  e2e_assert_contains "$(e2e_capture)" "\$'\\033'" "the ESC shown as an escape"
  e2e_assert_not_contains "$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_title}')" PWNED \
    "the window's title"
done
E2E_ARGS=()
E2E_BANNER=

# ---- -C: a printer run on the board from elsewhere; USERS and LPT1 there.
elsewhere=$(e2e_board_dir)
printf 'N\n\n10\n10\n20\nP\nY\n1\n' >"$E2E_TMP/keys"
E2E_ARGS=(-C "$board")
e2e_start "$elsewhere" "$E2E_TMP/keys"
e2e_expect_exit 0 "after a printer run with -C"
e2e_assert_contains "$(cat "$board/LPT1")" "MAGDA FIZZLEWICK" "the report in the board's LPT1"
e2e_assert_eq "$(ls -A "$elsewhere")" "" "nothing made where the program was started"
E2E_ARGS=()

# ---- The USERS maker.
expect_run "of quotaman-mkusers --version" 0 "quotaman-mkusers 2.12
$notice" "" "$mkusers" --version
expect_run "of quotaman-mkusers with an unknown option" 2 "" \
  "quotaman-mkusers: unknown option '-q'
Try 'quotaman-mkusers --help' for more information." "$mkusers" -q
maker_dir=$(e2e_board_dir)
printf 'ZED QUIMBLY | 20 | 4 | 1 | 0\n' >"$maker_dir/callers.txt"
expect_run "of quotaman-mkusers -C" 0 "" "" "$mkusers" -C "$maker_dir" callers.txt
e2e_assert_eq "$(stat -c %s "$maker_dir/USERS")" 400 "one record written in the directory of -C"
echo "command line: all checks passed"
