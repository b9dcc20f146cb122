#!/usr/bin/env bash
# Two reports printed at once to one LPT1, a plain file both append to, as
# two runs from cron at the same minute do: every byte of both is kept, and
# they interleave by whole lines, never inside one. Each line of the shared
# LPT1 must be a line of the report a run prints alone, and the lines must
# be those of two such reports.
source "$(dirname "$0")/lib.sh"

mkusers=${QUOTAMAN_TOOLS_DIR:?}/quotaman-mkusers
board=$(e2e_board_dir)
# 9999 invented callers, every one listed by --ratio 0: a report of about
# 800 KiB, some two hundred batches of a pipe's page from each run, so
# that the two runs write at the same time for a while.
"$mkusers" --random 9999 --seed 18 -o "$board/USERS" >/dev/null ||
  e2e_fail "quotaman-mkusers could not build the board"
e2e_guard_users "$board"

report() {  # the printer run, in the board's directory
  (cd "$board" && QUOTAMAN_SOUND_DEVICE=null exec timeout 120 "$QUOTAMAN_BINARY" --mono --ratio 0 \
    --low 10 --new 20 --output printer --yes --report 1 </dev/null >/dev/null 2>&1)
}

# The report alone, once.
report || e2e_fail "the run alone failed"
mv "$board/LPT1" "$E2E_TMP/alone"
lines=$(grep -c $'\r$' "$E2E_TMP/alone")
((lines > 9999)) || e2e_fail "the report alone has only $lines lines"

# Two at once, started together, both appending to the same LPT1.
report &
first=$!
report &
second=$!
status=0
wait "$first" || status=$?
e2e_assert_eq "$status" 0 "exit status of the first of the two runs"
wait "$second" || status=$?
e2e_assert_eq "$status" 0 "exit status of the second of the two runs"
e2e_assert_users_unchanged

# Lines as they stand in the file, stamps masked, counted.
line_counts() {  # file
  e2e_mask_stamps <"$1" | LC_ALL=C sort | LC_ALL=C uniq -c
}
e2e_assert_eq "$(stat -c %s "$board/LPT1")" $((2 * $(stat -c %s "$E2E_TMP/alone"))) \
  "bytes in the shared LPT1"
line_counts "$E2E_TMP/alone" | awk '{ $1 = 2 * $1; print }' >"$E2E_TMP/expected.counts"
line_counts "$board/LPT1" | awk '{ $1 = $1; print }' >"$E2E_TMP/shared.counts"
LC_ALL=C comm -13 <(LC_ALL=C sort "$E2E_TMP/expected.counts") \
  <(LC_ALL=C sort "$E2E_TMP/shared.counts") >"$E2E_TMP/torn"
[[ ! -s "$E2E_TMP/torn" ]] || e2e_fail "$(wc -l <"$E2E_TMP/torn") lines of the shared LPT1 \
are no line of the report, or come more often than twice (count and line, cat -A):
$(head -5 "$E2E_TMP/torn" | cat -A)"
echo "shared printer: all checks passed"
