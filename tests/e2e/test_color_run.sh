#!/usr/bin/env bash
# One whole run in colour to the screen, on a fixture board of 21 callers of
# whom 18 are above a ratio of 10: every screen checked as it waits for its
# answer, cell by cell as text and by its colours; then the end: exit status
# 0, the terminal put back, the closing screen left in place and its colours
# (13 on 1) still in effect after the program has ended.
source "$(dirname "$0")/lib.sh"

# The callers: name as the USERS maker takes it, the same name as the
# screen shows it (CP437 B0 B1 B2 are the shade blocks, 01 the smiling
# face), level, times on, uploads, downloads.
callers=(
  "SYSOP OF THE FENS|SYSOP OF THE FENS|110|900|200|150"
  '\xB0\xB1\xB2 GLYPH FAN \x01|░▒▓ GLYPH FAN ☺|20|12|1|45'
  "HIRAM LOUDWHISTLE|HIRAM LOUDWHISTLE|30|101|2|30"
  "PRUDENCE KNOTWEED|PRUDENCE KNOTWEED|10|7|0|11"
  "TENNYSON EVENKEEL|TENNYSON EVENKEEL|30|50|3|30"
  "WILHELMINA GADZOOKS|WILHELMINA GADZOOKS|20|3|1|12"
  "ARCHIBALD CRUMPETFIELD|ARCHIBALD CRUMPETFIELD|30|640|4|99"
  "NETTIE BANDWIDTH|NETTIE BANDWIDTH|10|15|0|20"
  "OBADIAH FLUXWORTHY|OBADIAH FLUXWORTHY|30|88|5|60"
  "LUCINDA PARITYBIT|LUCINDA PARITYBIT|20|4|1|14"
  "GRISWOLD HANDSHAKE|GRISWOLD HANDSHAKE|30|33|10|25"
  "MILDRED CARRIERTONE|MILDRED CARRIERTONE|10|19|2|23"
  "PHINEAS XMODEMSON|PHINEAS XMODEMSON|30|77|3|66"
  "ROSALIND ZMODEMLY|ROSALIND ZMODEMLY|20|6|0|33"
  "CORNELIA DIALTONE|CORNELIA DIALTONE|30|250|7|84"
  "BARNABY BAUDWRANGLER|BARNABY BAUDWRANGLER|30|12|1|99"
  "ZENOBIA STOPBITS|ZENOBIA STOPBITS|10|8|6|70"
  "EZEKIEL NULLMODEM|EZEKIEL NULLMODEM|30|1234|12|300"
  "FLORENTINE CHECKSUM|FLORENTINE CHECKSUM|20|2|0|150"
  "AUGUSTINE PACKETLOSS|AUGUSTINE PACKETLOSS|30|45|1|13"
  "MAXIMILIAN QUIRKSBOTTOMLY|MAXIMILIAN QUIRKSBOTTOMLY|30|9999|1|11"
)
ratio_limit=10

# The report lines the screen must show, worked out here from the callers:
# ratio = downloads / uploads rounded down (downloads alone without
# uploads), listed when above the limit; fields right-aligned in 4 places
# ("##", 2 places, for the ratio; 150 does not fit and shows as "%150 ").
report_lines=()
board=$(
  for caller in "${callers[@]}"; do
    IFS='|' read -r list_name _ level times up down <<<"$caller"
    printf '%s | %s | %s | %s | %s\n' "$list_name" "$level" "$times" "$up" "$down"
  done | e2e_fixture_board
)
record=0
for caller in "${callers[@]}"; do
  IFS='|' read -r _ name level times up down <<<"$caller"
  record=$((record + 1))
  ratio=$((up == 0 ? down : down / up))
  ((ratio > ratio_limit)) || continue
  ((ratio <= 99)) && ratio_text=$(printf '%2d' "$ratio") || ratio_text="%$ratio "
  # The name is padded to 25 characters (printf would count bytes).
  padded="$name$(printf '%*s' $((25 - ${#name})) '')"
  report_lines+=("$(printf '%4d  %s%4d    %4d    %4d    %s:1    %4d' \
    "$record" "$padded" "$up" "$down" "$level" "$ratio_text" "$times")")
done
e2e_assert_eq "${#report_lines[@]}" 18 "callers listed (the fixture wants two pages)"

header="                           QUOTAMAN  VERSION 2.12
Users Ratio >  10 :1      AS OF $E2E_STAMP_MASK
                     Download Violators Report Utility
_______________________________________________________________________________

 NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON
"
page1=$(printf '%s\n' "${report_lines[@]:0:15}")
page2=$(printf '%s\n' "${report_lines[@]:15}")

started_at=$(date +%s)
e2e_start "$board"

# ---- The colour question, in the colours the program starts with (7 on 0).
e2e_wait_at color
e2e_assert_screen "colour question" <<<"Do you want color (Y or N) ?"
e2e_assert_text_colors "37;40" "colour question in light grey on black" 1
e2e_answer y

# ---- The title screen: 34 lines of which the first ten have scrolled away.
e2e_wait_at title
e2e_assert_screen "title screen" <<'EOF'


                                    QUOTAMAN

                                    Ver 2.12
                            a LAMPLIGHT presentation




                        For PcBoard (R) - Version 14.0
            Run this program within the directory of your USERS file




                          Conceived by Ozzie Quillfeather

                          Written by Tamsin Wobblestone
                                 and Barnaby Fizzwick



                           Press ENTER to continue
EOF
e2e_assert_colors 1 1 80 "97;44" "screen cleared in bright white on blue"
e2e_assert_colors 25 1 80 "97;44" "row 25 blank and blue"
e2e_assert_text_colors "97;44" "name in bright white on blue" 3
e2e_assert_text_colors "93;44" "version in yellow on blue" 5
e2e_assert_text_colors "91;44" "presentation in light red on blue" 6
e2e_assert_text_colors "95;44" "board software and directory in light magenta on blue" 11 12
e2e_assert_text_colors "92;44" "credits and prompt in light green on blue" 17 19 20 24
e2e_answer

# ---- The settings questions, in the light green the title screen left.
e2e_wait_at ratio
e2e_answer $ratio_limit
e2e_wait_at low
e2e_answer 10
e2e_wait_at new
e2e_answer 20
e2e_wait_at output
e2e_assert_screen "settings questions" <<'EOF'
USER's maximum downloads allowed for 1 upload
example:  entering a 10 trasnlates to a 10:1 ratio ? 10


You have entered  10   On your BBS you have a  10 :1 ratio required



What SECURITY level represents a LOW USER
example: this user level is restricted from downloading ? 10

What SECURITY level represents a NEW USER
example: this user level has limited access until they upload? 20


Do you want output to Printer, Screen, or Both (P,S,B) ?
EOF
e2e_assert_text_colors "92;44" "settings questions in light green on blue" 1 2 5 9 10 12 13 16
e2e_answer S

# ---- The summary and its confirmation.
e2e_wait_at confirm
e2e_assert_screen "summary" <<'EOF'


You have entered the following:
COLOR mode
Search will be for USER's who have above a  10 :1 ratio
Send output to screen
a LOW user - restricted from downloading = LEVEL 10
a NEW user - which has limited access    = LEVEL 20

Are these choices correct (Y or N ) ?
EOF
e2e_assert_text_colors "92;44" "summary in light green on blue" 3 4 5 6 7 8 10
e2e_answer Y

# ---- The report menu.
e2e_wait_at menu
e2e_assert_screen "report menu" <<'EOF'


ENTER REPORT FORMAT:


    1.  SEARCH FOR USERS BELOW  10 :1 RATIO
    2.  LOW USERS  who now meet required ratio
    3.  NEW USERS  who have upload a least 1 file



ENTER YOUR SELECTION  (1,2,3) ?
EOF
e2e_assert_text_colors "92;44" "menu in light green on blue" 3 6 7 8 12
e2e_answer 1

# ---- Report page 1: the header and 15 lines, then the prompt for page 2.
e2e_wait_prompt "Press ENTER for page no.     2" 24 2 "$E2E_RUN_TIMEOUT_S"
e2e_assert_screen "report page 1" <<EOF
$header
$page1
Press ENTER for page no.     2
EOF
stamp1=$(e2e_row 2 | sed -E "s/.*AS OF //")
e2e_assert_text_colors "95;44" "report title in light magenta on blue" 1
e2e_assert_text_colors "93;44" "header and report lines in yellow on blue" 2 3 4 6 {8..23}
e2e_assert_contains "$(e2e_row 8)" "   2  ░▒▓ GLYPH FAN ☺   " "CP437 B0 B1 B2 and 01 drawn as their glyphs"
e2e_assert_colors 8 7 9 "93;44" "the glyphs in the colours of their line"
e2e_answer

# ---- Report page 2: the last three lines and the trailer.
e2e_wait_prompt "press ENTER to continue?" 14 26
e2e_assert_screen "report page 2 with the trailer" <<EOF
$header
$page2
_______________________________________________________________________________
 21  USER records scanned.

press ENTER to continue?
EOF
stamp2=$(e2e_row 2 | sed -E "s/.*AS OF //")
e2e_assert_text_colors "95;44" "report title in light magenta on blue" 1
e2e_assert_text_colors "93;44" "page 2 and trailer in yellow on blue" 2 3 4 6 8 9 10 11 12 14
e2e_answer

# ---- The closing screen, and the end.
e2e_expect_exit 0 "after a complete run"
ended_at=$(date +%s)
e2e_assert_stamp_between "$stamp1" "$started_at" "$ended_at" "date and time of page 1"
e2e_assert_stamp_between "$stamp2" "$started_at" "$ended_at" "date and time of page 2"
e2e_assert_screen "closing screen" <<'EOF'


This software represents LAMPLIGHT.  If you find it useful, let
us know.  Specific tailored revisions for your system can be
arranged.  Donations or exchange programs ok too!


Inquiry or donations can be sent to:

                          Ozzie Quillfeather
                          17 Imaginary Lane
                          Nowhereville, ZZ 00000




                          Brought to you by:

                          The Make-Believe Lamplight BBS
                           (555) 555-0147
                     Open 24 hours  1200/2400 baud
EOF
# A screen page was shown, so the first lines are in its yellow.
e2e_assert_text_colors "93;44" "closing lines in yellow on blue" 3 4 5 8 10 11 12
e2e_assert_text_colors "95;44" "board lines in light magenta on blue" 17 19 20 21
e2e_assert_eq "$(e2e_cursor)" "22 1 1" "cursor under the closing screen, visible"
e2e_assert_terminal_restored "after the run"
e2e_assert_eq "$(ls -A "$board")" "USERS" "a run on the screen alone prints nothing (no LPT1)"

# What is written after the end comes in the closing screen's last colours.
e2e_mark_after_end
e2e_assert_eq "$(e2e_row 22)" "$E2E_END_MARK" "written where the cursor was left"
e2e_assert_colors 22 1 ${#E2E_END_MARK} "95;44" "colours 13 on 1 still in effect after the end"
