#!/usr/bin/env bash
# Runs nobody watches, as cron starts them: an empty environment, no
# terminal at all (a session of its own), /dev/null for the keys. One that
# stops at a question it has no answer for says so and fails; one answered
# in full with -q mails the report alone and prints it on LPT1 whole; and
# one whose reader goes away (| head) ends as a filter ends.
source "$(dirname "$0")/lib.sh"

golden_screens=$QUOTAMAN_SOURCE_DIR/tests/e2e/sample_report_1_screens.txt
golden_printer=$QUOTAMAN_SOURCE_DIR/tests/packaging/sample_report_1.txt
answers=(--mono --ratio 10 --low 10 --new 20)

# cron_run board out err options...: the program as cron runs it; prints
# its exit status.
cron_run() {
  local board=$1 out=$2 err=$3 status=0
  shift 3
  (cd / && env -i QUOTAMAN_SOUND_DEVICE=null setsid -w timeout 60 "$QUOTAMAN_BINARY" -C "$board" "$@" \
    </dev/null >"$out" 2>"$err") || status=$?
  echo "$status"
}

# ---- Without --yes: the run stops at the summary's question, unfinished.
board=$(e2e_sample_board)
status=$(cron_run "$board" "$E2E_TMP/no-yes.out" "$E2E_TMP/no-yes.err" \
  "${answers[@]}" --output printer --report 1)
e2e_assert_eq "$status" 1 "exit status of a cron run without --yes"
e2e_assert_eq "$(cat "$E2E_TMP/no-yes.err")" \
  'quotaman: the input ended at "Are these choices correct (Y or N ) ?"; the report is not complete' \
  "the one line that names the wait"
e2e_assert_eq "$(tail -1 "$E2E_TMP/no-yes.out")" "Are these choices correct (Y or N ) ?" \
  "the text ends at the question"
[[ ! -e "$board/LPT1" ]] || e2e_fail "a run that stopped at the summary made an LPT1"

# ---- With --yes -q: status 0, the report alone on standard output, LPT1
# the whole printer report, the same as a run without -q prints.
quiet_board=$(e2e_sample_board)
status=$(cron_run "$quiet_board" "$E2E_TMP/quiet.out" "$E2E_TMP/quiet.err" \
  "${answers[@]}" --output both --yes --report 1 -q)
e2e_assert_eq "$status" 0 "exit status of a cron run with --yes -q"
e2e_assert_eq "$(cat "$E2E_TMP/quiet.err")" "" "nothing on standard error"
# The report's lines of the golden screens: the two page headers with their
# callers, and the count line; not the rule above it nor any prompt.
diff -u <(sed -n -e '75,96p' -e '98,111p' -e '113p' "$golden_screens") \
  <(e2e_mask_stamps <"$E2E_TMP/quiet.out") >&2 ||
  e2e_fail "standard output with -q is not the report alone (- expected, + written)"
diff -u "$golden_printer" <(tr -d '\r' <"$quiet_board/LPT1" | e2e_mask_stamps) >&2 ||
  e2e_fail "LPT1 of the run with -q is not the whole report (- expected, + printed)"
whole_board=$(e2e_sample_board)
status=$(cron_run "$whole_board" "$E2E_TMP/whole.out" "$E2E_TMP/whole.err" \
  "${answers[@]}" --output both --yes --report 1)
e2e_assert_eq "$status" 0 "exit status of the same run without -q"
cmp -s <(e2e_mask_stamps <"$quiet_board/LPT1") <(e2e_mask_stamps <"$whole_board/LPT1") ||
  e2e_fail "-q changed what LPT1 got"
e2e_assert_contains "$(cat "$E2E_TMP/whole.out")" "Are these choices correct" \
  "without -q the dialog is in the text"

# ---- | head -3: the reader goes away; the program ends by SIGPIPE (141 as
# the shell reports it) and says nothing.
head_board=$(e2e_sample_board)
status=0
(cd "$head_board" && env -i QUOTAMAN_SOUND_DEVICE=null setsid -w timeout 60 bash -c \
  '"$0" "$@" </dev/null | head -3 >head.out; exit "${PIPESTATUS[0]}"' \
  "$QUOTAMAN_BINARY" "${answers[@]}" --output screen --yes --report 1 2>"$E2E_TMP/head.err") ||
  status=$?
e2e_assert_eq "$status" 141 "exit status under | head -3"
e2e_assert_eq "$(cat "$E2E_TMP/head.err")" "" "nothing on standard error under | head -3"
e2e_assert_eq "$(wc -l <"$head_board/head.out")" 3 "head had its three lines"

# ---- A Ctrl-C byte among piped keys is Ctrl-Break where it stands: the
# keys before it answer their questions, the run stops at the ratio limit's
# as Ctrl-Break stops it (status 0, nothing said) and never reaches USERS.
break_board=$(e2e_sample_board)
status=0
(cd "$break_board" && printf 'N\n\n1\003\n10\n20\nS\nY\n1\n' |
  env -i SDL_AUDIODRIVER=dummy setsid -w timeout 60 "$QUOTAMAN_BINARY" \
    >"$E2E_TMP/break.out" 2>"$E2E_TMP/break.err") || status=$?
e2e_assert_eq "$status" 0 "exit status of piped keys with a Ctrl-C byte"
e2e_assert_eq "$(cat "$E2E_TMP/break.err")" "" "nothing on standard error after the Ctrl-C byte"
e2e_assert_eq "$(grep -v '^$' "$E2E_TMP/break.out" | tail -1)" \
  "example:  entering a 10 trasnlates to a 10:1 ratio ? 1" "the text ends at the ratio typed"

# ---- --csv - | true: the CSV's reader is gone before the CSV comes; the
# same quiet end by SIGPIPE. Started with SIGPIPE ignored, the program says
# the failed write instead, in one line, with status 1.
pipe_run() {  # board err shell-prelude
  local status=0
  (cd "$1" && env -i SDL_AUDIODRIVER=dummy setsid -w timeout 60 bash -c \
    "$3"'; "$0" "$@" </dev/null | true; exit "${PIPESTATUS[0]}"' \
    "$QUOTAMAN_BINARY" "${answers[@]}" --output screen --yes --report 1 --csv - 2>"$2") ||
    status=$?
  echo "$status"
}
status=$(pipe_run "$head_board" "$E2E_TMP/csv-gone.err" ":")
e2e_assert_eq "$status" 141 "exit status of --csv - | true"
e2e_assert_eq "$(cat "$E2E_TMP/csv-gone.err")" "" "nothing on standard error under --csv - | true"
status=$(pipe_run "$head_board" "$E2E_TMP/csv-ignored.err" "trap '' PIPE")
e2e_assert_eq "$status" 1 "exit status of --csv - | true with SIGPIPE ignored"
e2e_assert_eq "$(cat "$E2E_TMP/csv-ignored.err")" "quotaman: csv standard output: Broken pipe" \
  "the failed write's line with SIGPIPE ignored"
e2e_assert_users_unchanged
echo "unattended runs: all checks passed"
