#!/usr/bin/env bash
# A standard output that is closed or full: one line on standard error names
# the failure, and the status is 1, for a run and for --help and --version
# alike. A reader that goes away ends the run as it ends a filter: by
# SIGPIPE, without a word; started with SIGPIPE ignored, the program says
# the failed write instead.
source "$(dirname "$0")/lib.sh"

board=$(e2e_sample_board)
answers=(--mono --ratio 10 --low 10 --new 20 --output screen --yes --report 1)

# expect_failure what expected-line shell-command: the command runs in the
# board with the program as "$q" and its answers as "${answers[@]}".
expect_failure() {
  local what=$1 line=$2 command=$3 status=0
  (cd "$board" && q=$QUOTAMAN_BINARY QUOTAMAN_SOUND_DEVICE=null timeout 60 bash -c "$command" \
    _ "${answers[@]}" </dev/null 2>"$E2E_TMP/err") || status=$?
  e2e_assert_eq "$status" 1 "exit status $what"
  e2e_assert_eq "$(cat "$E2E_TMP/err")" "$line" "the one line $what"
}

closed="quotaman: standard output: Bad file descriptor"
full="quotaman: standard output: No space left on device"
expect_failure "with standard output closed" "$closed" '"$q" "$@" >&-'
expect_failure "with standard output closed, no options" "$closed" '"$q" >&-'
expect_failure "with standard output full" "$full" '"$q" "$@" >/dev/full'
expect_failure "with standard output full, no options" "$full" '"$q" >/dev/full'
# The reader goes away: status 141 (128 + SIGPIPE) as the shell sees it,
# nothing on standard error.
status=0
(cd "$board" && q=$QUOTAMAN_BINARY QUOTAMAN_SOUND_DEVICE=null timeout 60 bash -c \
  '"$q" "$@" | head -c 100 >"$0.head"; exit "${PIPESTATUS[0]}"' _ "${answers[@]}" \
  </dev/null 2>"$E2E_TMP/err") || status=$?
e2e_assert_eq "$status" 141 "exit status when the reader goes away"
e2e_assert_eq "$(cat "$E2E_TMP/err")" "" "nothing on standard error when the reader goes away"
e2e_assert_eq "$(wc -c <"$board/_.head")" 100 "the reader had its 100 bytes"
rm "$board/_.head"
expect_failure "when the reader goes away, SIGPIPE ignored from the start" \
  "quotaman: standard output: Broken pipe" \
  'trap "" PIPE; "$q" "$@" | head -c 100 >/dev/null; exit "${PIPESTATUS[0]}"'
expect_failure "of --help with standard output closed" "$closed" '"$q" --help >&-'
expect_failure "of --version with standard output full" "$full" '"$q" --version >/dev/full'
# The USERS maker, writing to standard output.
mkusers=${QUOTAMAN_TOOLS_DIR:?}/quotaman-mkusers
for case in "--version >/dev/full|No space left on device" "--random 3 -o - >&-|Bad file descriptor"; do
  status=0
  bash -c "\"\$0\" ${case%|*}" "$mkusers" 2>"$E2E_TMP/err" || status=$?
  e2e_assert_eq "$status" 1 "exit status of quotaman-mkusers ${case%|*}"
  e2e_assert_eq "$(cat "$E2E_TMP/err")" "quotaman-mkusers: standard output: ${case#*|}" \
    "the one line of quotaman-mkusers ${case%|*}"
done
[[ ! -e "$board/LPT1" ]] || e2e_fail "a screen run made an LPT1"
e2e_assert_users_unchanged
echo "standard output failures: all checks passed"
