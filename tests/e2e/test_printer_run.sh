#!/usr/bin/env bash
# One whole run to the printer alone (answer P): the file LPT1 that the run
# leaves in the board's directory, byte for byte, against the printout
# built here from the callers. 28 of the 30 callers are listed, one more
# than a sheet of 66 lines holds, so the second sheet starts with its own
# header. Nothing of the report reaches the screen, which ends with the
# closing screen; exit status 0 and the terminal put back.
source "$(dirname "$0")/lib.sh"

# Caller i: ratio 10 + i or so, above the limit of 10, except callers 10
# and 20 (ratio 1); caller 2 has CP437 bytes in the name, which go to the
# printer unchanged; caller 30 has no uploads and 150 downloads, a ratio
# too wide for its field.
list=() names=() levels=() times=() ups=() downs=()
for i in $(seq 1 30); do
  up=$((i % 5 + 1))
  down=$((up * (10 + i) + i % 3))
  ((i == 10 || i == 20)) && down=$up
  ((i == 30)) && up=0 down=150
  name=$(printf 'PRINTER CALLER %02d' "$i") list_name=$name
  ((i == 2)) && name=$'\xB0 GLYPH FAN \x01' list_name='\xB0 GLYPH FAN \x01'
  names+=("$name") levels+=($((10 + i % 3 * 10))) times+=($((i * 7))) ups+=("$up") downs+=("$down")
  list+=("$list_name | ${levels[-1]} | ${times[-1]} | $up | $down")
done
board=$(printf '%s\n' "${list[@]}" | e2e_fixture_board)

# The printout: an empty line and the seven header lines on each sheet;
# per listed caller the line and an empty one; a new sheet when more than
# 60 lines are on this one, filled to its 66th line first; the count line;
# then 132 less the lines on the last sheet, empty, to run the paper out.
# Every line ends in CR LF; the 79-character header lines keep their
# trailing blanks. Byte counts throughout (LC_ALL=C).
header() {
  printf '%s%30s\r\n' "                           QUOTAMAN  VERSION 2.12" ""
  printf '%s\r\n' "Users Ratio >  10 :1      AS OF $E2E_STAMP_MASK"
  printf '%s\r\n' "                     Download Violators Report Utility                         "
  printf '%079d\r\n' 0 | tr 0 _
  printf '\r\n'
  printf '%s\r\n' " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         "
  printf '\r\n'
}
expected_printout() {
  local LC_ALL=C printer_line i ratio ratio_text listed=0
  printf '\r\n'
  header
  printer_line=8
  for i in "${!names[@]}"; do
    ratio=$((ups[i] == 0 ? downs[i] : downs[i] / ups[i]))
    ((ratio > 10)) || continue
    listed=$((listed + 1))
    if ((printer_line > 60)); then
      for ((; printer_line < 66; printer_line++)); do printf '\r\n'; done
      printf '\r\n'
      header
      printer_line=8
    fi
    ((ratio <= 99)) && ratio_text=$(printf '%2d' "$ratio") || ratio_text="%$ratio "
    printf '%4d  %-25s%4d    %4d    %4d    %s:1    %4d\r\n\r\n' \
      $((i + 1)) "${names[i]}" "${ups[i]}" "${downs[i]}" "${levels[i]}" "$ratio_text" "${times[i]}"
    printer_line=$((printer_line + 2))
  done
  printf ' %d  USER records scanned.\r\n' "${#names[@]}"
  printer_line=$((printer_line + 1))
  for ((i = printer_line; i < 132; i++)); do printf '\r\n'; done
  echo "$listed" >"$E2E_TMP/listed"
}
expected_printout >"$E2E_TMP/LPT1.expected"
e2e_assert_eq "$(cat "$E2E_TMP/listed")" 28 "callers listed (the fixture wants two sheets)"

started_at=$(date +%s)
e2e_start "$board"
e2e_walk_to confirm color=n output=P
e2e_assert_contains "$(e2e_capture)" $'B/W mode\nSearch will be for USER\'s who have above a  10 :1 ratio\nSend output to printer' "summary"
e2e_answer Y
e2e_wait_at menu
e2e_assert_not_contains "$(ls -A "$board")" LPT1 "nothing printed before the menu"
e2e_answer 1

# No page, trailer or ENTER pause on the screen: the closing screen follows
# the scan at once, in the colours the program started with (7 on 0).
e2e_expect_exit 0 "after a run to the printer"
ended_at=$(date +%s)
e2e_assert_eq "$(e2e_row 17)" "                          Brought to you by:" "closing screen shown"
e2e_assert_eq "$(e2e_row 21)" "                     Open 24 hours  1200/2400 baud" "closing screen's last line"
e2e_assert_text_colors "37;40" "closing screen in light grey on black" 3 17 21
e2e_assert_eq "$(e2e_cursor)" "22 1 1" "cursor under the closing screen, visible"
e2e_assert_terminal_restored "after the run"

[[ -f "$board/LPT1" ]] || e2e_fail "no LPT1 file in the board directory"
stamps=$(LC_ALL=C grep -a -o -E "$E2E_STAMP_RE" "$board/LPT1" || true)
e2e_assert_eq "$(wc -l <<<"$stamps")" 2 "one header stamp per sheet"
while read -r stamp; do
  e2e_assert_stamp_between "$stamp" "$started_at" "$ended_at" "printed date and time"
done <<<"$stamps"
e2e_mask_stamps <"$board/LPT1" >"$E2E_TMP/LPT1.masked"
cmp -s "$E2E_TMP/LPT1.expected" "$E2E_TMP/LPT1.masked" ||
  e2e_fail "LPT1 differs from the expected printout (cat -A; < expected, > printed):
$(diff <(cat -A "$E2E_TMP/LPT1.expected") <(cat -A "$E2E_TMP/LPT1.masked") | head -40)"
e2e_assert_eq "$(LC_ALL=C grep -c $'\r$' "$board/LPT1")" 198 "printer lines: two sheets of 66 and the feed of 66"
