#!/usr/bin/env bash
# SQLite is opened only for a run that keeps a history: a run without one
# runs when the library cannot be loaded, and a run with one that cannot
# load it ends before its screen with one line naming the history and the
# loader's words, status 1, nothing written. The loader is led to a
# libsqlite3.so.0 that is no library by LD_LIBRARY_PATH.
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/history_lib.sh
source "$(dirname "$0")/history_lib.sh"

board=$(e2e_sample_board)
broken=$E2E_TMP/broken-lib
mkdir -p "$broken"
: >"$broken/libsqlite3.so.0"

run() {  # name options...
  local name=$1 status=0
  shift
  (cd "$board" && env -i QUOTAMAN_SOUND_DEVICE=null LD_LIBRARY_PATH="$broken" timeout 60 \
    "$QUOTAMAN_BINARY" -q "${answers[@]}" "$@" </dev/null >"$E2E_TMP/$name.out" \
    2>"$E2E_TMP/$name.err") || status=$?
  echo "$status" >"$E2E_TMP/$name.status"
}

run plain --csv callers.csv
e2e_assert_eq "$(cat "$E2E_TMP/plain.status")" 0 "a run without a history needs no SQLite"
e2e_assert_eq "$(cat "$E2E_TMP/plain.err")" "" "nothing said on standard error"
e2e_assert_contains "$(cat "$E2E_TMP/plain.out")" "Users Ratio" "the report was written"
[[ -s "$board/callers.csv" ]] || e2e_fail "the CSV was not written"
rm -f "$board/callers.csv"

run kept --history kept.db --csv callers.csv
e2e_assert_eq "$(cat "$E2E_TMP/kept.status")" 1 "a history without SQLite"
err=$(cat "$E2E_TMP/kept.err")
e2e_assert_eq "$(wc -l <"$E2E_TMP/kept.err")" 1 "one line on standard error"
e2e_assert_contains "$err" "quotaman: history 'kept.db': " "the line names the history"
e2e_assert_contains "$err" "libsqlite3.so.0" "and the library the loader could not load"
e2e_assert_eq "$(cat "$E2E_TMP/kept.out")" "" "no report before the failure"
[[ ! -e "$board/kept.db" && ! -e "$board/callers.csv" ]] || e2e_fail "a file was made: $(ls "$board")"
e2e_assert_users_unchanged
echo "history library: a run without a history needs no SQLite; one with it ends before the screen without it"
