#!/usr/bin/env bash
# A board directory that can be entered and written but not listed (mode
# -wx): the case-blind lookup of USERS cannot read the names, so it opens
# the common variants by name. The board's "users" is found and reported;
# a variant no name reaches is an error ending that says why, and in no
# case is an empty USERS made beside the real file. Root reads every
# directory, so as root the program runs as nobody; the test is skipped
# (77) where neither works.
source "$(dirname "$0")/lib.sh"

as_user=()
if (($(id -u) == 0)); then
  if ! command -v setpriv >/dev/null ||
    ! setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    echo "unlisted board: skipped, root cannot run the program as nobody here"
    exit 77
  fi
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 711 "$E2E_TMP"  # nobody must reach the board
fi

unlisted_board() {  # name of the board's file
  local dir
  dir=$(e2e_board_dir)
  cp "$QUOTAMAN_SOURCE_DIR/sample/USERS" "$dir/$1"
  chmod 666 "$dir/$1"
  if ((${#as_user[@]} > 0)); then chmod 733 "$dir"; else chmod 300 "$dir"; fi
  echo "$dir"
}

run_on() {  # dir: a screen run written as text; sets status
  status=0
  (cd "$1" && QUOTAMAN_SOUND_DEVICE=null exec timeout 60 ${as_user[@]+"${as_user[@]}"} \
    "$QUOTAMAN_BINARY" --mono --ratio 10 --low 10 --new 20 --output screen --yes --report 1 \
    </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err") || status=$?
}

names_in() {  # dir, listed by its owner
  chmod u+r "$1"
  ls -A "$1"
}

# ---- The board's "users", not seen in any list, is found by its name.
board=$(unlisted_board users)
if ((${#as_user[@]} > 0)) && "${as_user[@]}" ls "$board" >/dev/null 2>&1; then
  e2e_fail "nobody can list the board: the test would show nothing"
fi
before=$(sha256sum <"$board/users")
run_on "$board"
e2e_assert_eq "$status" 0 "exit status with the board's users not listed"
e2e_assert_eq "$(cat "$E2E_TMP/err")" "" "nothing on standard error"
e2e_assert_contains "$(cat "$E2E_TMP/out")" "MAGDA FIZZLEWICK" "the report lists the board's callers"
e2e_assert_eq "$(names_in "$board")" "users" "no USERS made beside users"
e2e_assert_eq "$(sha256sum <"$board/users")" "$before" "users unchanged"

# ---- A variant no name reaches: the error ending, with the reason.
board=$(unlisted_board uSeRs)
before=$(sha256sum <"$board/uSeRs")
run_on "$board"
e2e_assert_eq "$status" 1 "exit status when USERS cannot be found"
e2e_assert_eq "$(cat "$E2E_TMP/err")" \
  "quotaman: error 19 at 5196: USERS: cannot list the directory: Permission denied" \
  "the cause on standard error"
e2e_assert_contains "$(cat "$E2E_TMP/out")" "Error 19  at pgm-ctr: 5196" "the error ending on the screen"
e2e_assert_eq "$(names_in "$board")" "uSeRs" "no USERS made beside uSeRs"
e2e_assert_eq "$(sha256sum <"$board/uSeRs")" "$before" "uSeRs unchanged"
echo "unlisted board: all checks passed"
