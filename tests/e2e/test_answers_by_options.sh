#!/usr/bin/env bash
# Answers by options: in a terminal they are typed at their questions for
# all to see, and the questions without one wait for keys. With standard
# output no terminal the screens come out as plain text, line by line as
# they leave the screen; a run from cron, with no terminal at all and
# /dev/null for its keys, prints its report and ends with status 0.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
golden=$QUOTAMAN_SOURCE_DIR/tests/e2e/sample_report_1_screens.txt

# ---- In a terminal: the options answer the dialog on the screen.
E2E_ARGS=(--color --ratio 10 --new 20 --output S --report 1)
e2e_start "$board"
e2e_wait_at low
e2e_assert_eq "$(e2e_row 2)" "example:  entering a 10 trasnlates to a 10:1 ratio ? 10" \
  "the ratio limit typed at its question"
e2e_assert_eq "$(e2e_row 5)" "You have entered  10   On your BBS you have a  10 :1 ratio required" \
  "the dialog took it as typed"
e2e_assert_text_colors "92;44" "in colour, past the title screen (its green stays)" 1
e2e_answer 10
e2e_wait_at confirm
e2e_assert_contains "$(e2e_capture)" "COLOR mode" "the summary of the colour answer"
e2e_assert_contains "$(e2e_capture)" "Send output to screen" "the summary of the output answer"
e2e_answer Y
# The menu is answered; the first page waits for ENTER, since a sysop at
# the terminal presses it.
e2e_wait_prompt "Press ENTER for page no.     2" 24 2
e2e_assert_eq "$(e2e_row 8)" "   3  MAGDA FIZZLEWICK            0      45      10    45:1      12" \
  "the report's first caller"
e2e_answer
e2e_wait_for "press ENTER to continue?"
e2e_answer
e2e_expect_exit 0 "after a run answered by options and keys"
e2e_assert_eq "$(e2e_row 17)" "                          Brought to you by:" "ended on the closing screen"
e2e_assert_terminal_restored "after a run answered by options"
E2E_ARGS=()

# ---- Standard output to a file: the screens as text, the sample board's
# report 1, from the options and from the same answers typed.
mask() { e2e_mask_stamps <"$1"; }
run_to_file() {  # out-file keys-file options...
  local out=$1 keys=$2 status=0
  shift 2
  (cd "$board" && QUOTAMAN_SOUND_DEVICE=null timeout 60 "$QUOTAMAN_BINARY" "$@" <"$keys" >"$out" \
    2>"$out.err") || status=$?
  e2e_assert_eq "$status" 0 "exit status of a run to $(basename "$out")"
  e2e_assert_eq "$(cat "$out.err")" "" "nothing on standard error"
  if LC_ALL=C grep -q $'\e' "$out"; then e2e_fail "an escape sequence in $(basename "$out")"; fi
}
run_to_file "$E2E_TMP/by-options.txt" /dev/null \
  --mono --ratio 10 --low 10 --new 20 --output screen --yes --report 1
diff -u "$golden" <(mask "$E2E_TMP/by-options.txt") >&2 ||
  e2e_fail "the screens as text are not the golden transcript (- expected, + written)"
printf 'N\n\n10\n10\n20\nS\nY\n1\n\n\n' >"$E2E_TMP/keys"
run_to_file "$E2E_TMP/typed.txt" "$E2E_TMP/keys"
diff -u "$golden" <(mask "$E2E_TMP/typed.txt") >&2 ||
  e2e_fail "the run typed from a file is not the golden transcript (- expected, + written)"
[[ ! -e "$board/LPT1" ]] || e2e_fail "a screen run made an LPT1"

# ---- As cron runs it: an empty environment, no terminal at all (a session
# of its own), /dev/null for the keys, the report appended to LPT1.
printf 'N\n\n10\n10\n20\nP\nY\n1\n' >"$E2E_TMP/printer-keys"
typed_board=$(e2e_sample_board)
(cd "$typed_board" && QUOTAMAN_SOUND_DEVICE=null timeout 60 "$QUOTAMAN_BINARY" \
  <"$E2E_TMP/printer-keys" >/dev/null 2>&1) || e2e_fail "the typed printer run failed"
printf 'an earlier report\r\n' >"$board/LPT1"
status=0
(cd / && env -i QUOTAMAN_SOUND_DEVICE=null setsid -w timeout 60 "$QUOTAMAN_BINARY" -C "$board" \
  --mono --ratio 10 --low 10 --new 20 --output printer --yes --report 1 \
  </dev/null >"$E2E_TMP/cron.out" 2>"$E2E_TMP/cron.err") || status=$?
e2e_assert_eq "$status" 0 "exit status of the cron run"
e2e_assert_eq "$(cat "$E2E_TMP/cron.err")" "" "nothing on standard error from cron"
e2e_assert_contains "$(cat "$E2E_TMP/cron.out")" "Send output to printer" "the dialog in cron's mail"
head -c 19 "$board/LPT1" | cmp -s - <(printf 'an earlier report\r\n') ||
  e2e_fail "the earlier report is no longer at the start of LPT1"
cmp -s <(tail -c +20 "$board/LPT1" | e2e_mask_stamps) <(e2e_mask_stamps <"$typed_board/LPT1") ||
  e2e_fail "the report appended by cron is not the report of the typed run"
e2e_assert_users_unchanged

# ---- A wrong answer: refused before anything is shown.
status=0
(cd "$board" && "$QUOTAMAN_BINARY" --ratio 1O </dev/null >"$E2E_TMP/refused.out" \
  2>"$E2E_TMP/refused.err") || status=$?
e2e_assert_eq "$status" 2 "exit status of a refused answer"
e2e_assert_eq "$(cat "$E2E_TMP/refused.out")" "" "nothing on standard output"
e2e_assert_eq "$(head -1 "$E2E_TMP/refused.err")" \
  "quotaman: --ratio '1O': the ratio limit question takes a number, such as 10" "the message"

# ---- Ctrl-Break (SIGINT) still ends a run written as text, with status 0.
binary=$(realpath "$QUOTAMAN_BINARY")
mkfifo "$E2E_TMP/no-keys"
sleep 30 >"$E2E_TMP/no-keys" &
holder=$!
(cd "$board" && QUOTAMAN_SOUND_DEVICE=null exec "$QUOTAMAN_BINARY" <"$E2E_TMP/no-keys" \
  >"$E2E_TMP/interrupted.txt" 2>&1) &
program=$!
# One SIGINT, once the program catches it (its handler is in place). Until
# its exec the process is a copy of this shell, which catches SIGINT too
# (for its EXIT trap): only once it runs the program does the mask say
# what the program does.
catches_sigint() {
  local mask
  [[ "$(readlink "/proc/$program/exe" 2>/dev/null)" == "$binary" ]] || return 1
  mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$program/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (((16#$mask >> 1) & 1))
}
e2e_wait_until "the program catches SIGINT" catches_sigint
kill -INT "$program"
status=0
wait "$program" || status=$?
kill "$holder" 2>/dev/null || true
e2e_assert_eq "$status" 0 "exit status after SIGINT"
e2e_assert_eq "$(cat "$E2E_TMP/interrupted.txt")" "Do you want color (Y or N) ?" \
  "the question still on the screen, as text"
echo "answers by options: all checks passed"
