#!/usr/bin/env bash
# The manual pages: groff and man-db render them without a single warning,
# they carry the usual sections and the project's version, and their NAME
# lines are what whatis and apropos will index.
# shellcheck source=tests/packaging/lib.sh
source "$(dirname "$0")/lib.sh"

check_page() {  # page, then the sections it must have
  local page=$QUOTAMAN_SOURCE_DIR/man/$1.1 name=$1
  shift
  [[ -f "$page" ]] || fail "no manual page $page"

  # -ww turns on every groff warning; -z renders without output.
  groff -ww -man -Tutf8 -z "$page" 2>"$PACKAGING_TMP/groff.err" || fail "groff failed on $name.1"
  [[ ! -s "$PACKAGING_TMP/groff.err" ]] ||
    fail "groff warns on $name.1: $(cat "$PACKAGING_TMP/groff.err")"
  # The way a reader looks at it, at a terminal's usual width.
  MANWIDTH=80 man --warnings -l "$page" >"$PACKAGING_TMP/page.txt" 2>"$PACKAGING_TMP/man.err" ||
    fail "man -l failed on $name.1"
  [[ ! -s "$PACKAGING_TMP/man.err" ]] || fail "man warns on $name.1: $(cat "$PACKAGING_TMP/man.err")"
  [[ $(LC_ALL=C.UTF-8 wc -L <"$PACKAGING_TMP/page.txt") -le 80 ]] || fail "$name.1 renders wider than 80 columns"

  local section
  for section in NAME SYNOPSIS DESCRIPTION "$@" "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$name.1 has no $section section"
  done
  grep -q "^\.TH [^ ]* 1 \"[^\"]*\" \"QUOTAMAN $QUOTAMAN_VERSION\"" "$page" ||
    fail "$name.1: .TH does not give section 1 and QUOTAMAN $QUOTAMAN_VERSION"

  lexgrog "$page" >"$PACKAGING_TMP/whatis" 2>&1 || fail "lexgrog cannot read the NAME of $name.1"
  grep -q "\"$name - " "$PACKAGING_TMP/whatis" ||
    fail "$name.1: whatis entry is $(cat "$PACKAGING_TMP/whatis")"
}

check_page quotaman FILES ENVIRONMENT
check_page quotaman-mkusers OPTIONS FILES

# What the sysop most needs to find in the program's page.
page=$QUOTAMAN_SOURCE_DIR/man/quotaman.1
for word in QUOTAMAN_SOUND_DEVICE asoundrc LPT1 USERS Ctrl\\-C Backspace Esc "Left arrow" mkfifo \
  "Cannot be executed while shelled to DOS" "Error 19  at pgm\\-ctr: 5196"; do
  grep -qF -- "$word" "$page" || fail "quotaman.1 does not mention $word"
done
echo "manual pages render cleanly"
