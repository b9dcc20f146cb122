# shellcheck shell=bash
# The printer tests' boards and printouts, for test_printer_faults.sh and
# test_printer_slow.sh; sourced after lib.sh.

# Caller i of a board of N: every one above the ratio limit of 10, with a
# ratio of 11 + i, so the printout is known line for line.
callers() {  # count
  local i up
  for ((i = 1; i <= $1; i++)); do
    up=$((1 + i % 4))
    printf 'FAULT CALLER %02d | %d | %d | %d | %d\n' "$i" $((10 + i % 3 * 10)) $((i * 3)) "$up" \
      $((up * (11 + i)))
  done
}

# The printout of a run to the printer over that board, header stamps
# masked: per sheet an empty line and the header, 27 callers each followed
# by an empty line, the sheet filled to 66 lines; the count line; the feed
# to the top of the sheet after next.
expected_printout() {  # count
  local LC_ALL=C i up line=8
  header() {
    printf '\r\n%s%30s\r\n' "                           QUOTAMAN  VERSION 2.12" ""
    printf '%s\r\n' "Users Ratio >  10 :1      AS OF $E2E_STAMP_MASK"
    printf '%s\r\n' "                     Download Violators Report Utility                         "
    printf '%079d\r\n' 0 | tr 0 _
    printf '\r\n%s\r\n\r\n' " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         "
  }
  header
  for ((i = 1; i <= $1; i++)); do
    if ((line > 60)); then
      for (( ; line < 66; line++)); do printf '\r\n'; done
      header
      line=8
    fi
    up=$((1 + i % 4))
    printf '%4d  %-25s%4d    %4d    %4d    %2d:1    %4d\r\n\r\n' "$i" \
      "$(printf 'FAULT CALLER %02d' "$i")" "$up" $((up * (11 + i))) $((10 + i % 3 * 10)) \
      $((11 + i)) $((i * 3))
    line=$((line + 2))
  done
  printf ' %d  USER records scanned.\r\n' "$1"
  for ((i = line + 1; i < 132; i++)); do printf '\r\n'; done
}

# Fails unless FILE (stamps masked) is the first bytes of the expected
# printout of COUNT callers, exactly BYTES of them when given.
assert_printout_prefix() {  # file count what [bytes]
  local LC_ALL=C size
  size=$(stat -c %s "$1")
  [[ -z "${4:-}" ]] || e2e_assert_eq "$size" "$4" "bytes printed $3"
  expected_printout "$2" >"$E2E_TMP/expected.whole"
  head -c "$size" "$E2E_TMP/expected.whole" >"$E2E_TMP/expected.part"
  e2e_mask_stamps <"$1" >"$E2E_TMP/printed.masked"
  cmp -s "$E2E_TMP/expected.part" "$E2E_TMP/printed.masked" ||
    e2e_fail "$3: the printout is not the start of the report (cat -A; < expected, > printed):
$(diff <(cat -A "$E2E_TMP/expected.part") <(cat -A "$E2E_TMP/printed.masked") | head -20)"
}
