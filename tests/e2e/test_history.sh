#!/usr/bin/env bash
# The history of runs, from the real program as cron runs it: three nights
# on a board that changes between them (a caller mends the ratio, one is
# renamed, a record is given to a new caller, the file loses its last
# record, and one caller comes back), with the quiet text, the CSV, the
# JSON and a bulletin marking who is new and who left; the README's example
# queries on the file they made; another report's line in the same file;
# and the printer's report and the quiet text the same with a history as
# without. Faults: test_history_faults.sh.
source "$(dirname "$0")/lib.sh"
# shellcheck source=tests/e2e/history_lib.sh
source "$(dirname "$0")/history_lib.sh"

# The sample board's callers, changed as a sed script says.
board_of() {  # board sed-script
  grep -v '^#' "$QUOTAMAN_SOURCE_DIR/sample/callers.txt" | grep . | sed -E "$2" >"$1/callers.txt"
  "$mkusers" -o "$1/USERS" --force "$1/callers.txt" >/dev/null ||
    e2e_fail "quotaman-mkusers could not build the board"
}

board=$(e2e_board_dir)
# Night 2: MAGDA (record 3) uploads, ZEBEDIAH (7) is renamed, record 12 is
# given to a newcomer within the ratio, record 1 starts leeching, and the
# last record (60, EBENEZER) is gone.
night2='3s/\| +0 \| +45$/| 10 | 45/; 7s/^ZEBEDIAH NOODLECRANK /ZEB NOODLECRANK      /; 12s/.*/NEWBIE NOVICE | 10 | 1 | 1 | 1/; 1s/[0-9]+$/5000/; 60d'
# Night 3: as night 2, and MAGDA is back above the limit.
night3='7s/^ZEBEDIAH NOODLECRANK /ZEB NOODLECRANK      /; 12s/.*/NEWBIE NOVICE | 10 | 1 | 1 | 1/; 1s/[0-9]+$/5000/; 60d'

files=(--history quotaman.db --csv callers.csv --json callers.json --bulletin BLT1.txt)

# ---- Night 1: the first run kept, nothing marked.
board_of "$board" ''
night "$board" '2027-01-01 05:30:00' -q "${answers[@]}" "${files[@]}"
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 0 "night 1's status"
e2e_assert_eq "$(cat "$E2E_TMP/night.err")" "" "night 1: nothing on standard error"
e2e_assert_eq "$(tail -2 "$E2E_TMP/night.out")" \
  "$(printf ' 60  USER records scanned.\n\nHISTORY: the first run kept, nothing to compare with' | tail -2)" \
  "night 1's quiet text ends by saying it is the first run kept"
e2e_assert_eq "$(cut -d, -f9- "$board/callers.csv" | tr -d '\r' | sort | uniq -c | sed 's/^ *//')" \
  "$(printf '22 2027-01-01T05:30:00+00:00,1,,\n1 firstListed,runsListed,new,left')" \
  "night 1's CSV: all 22 listed since tonight, nobody new or not"
night1_quiet=$(head -n -2 "$E2E_TMP/night.out")

# Without --history the same night's text is the report alone, byte for
# byte what the run with it printed before its history lines.
night "$board" '2027-01-01 05:30:00' -q "${answers[@]}"
e2e_assert_eq "$(cat "$E2E_TMP/night.out")" "$night1_quiet" "the quiet text without --history"

# ---- Night 2.
board_of "$board" "$night2"
night "$board" '2027-01-02 05:30:00' -q "${answers[@]}" "${files[@]}"
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 0 "night 2's status"
out=$(cat "$E2E_TMP/night.out")
e2e_assert_contains "$out" "HISTORY: compared with the run of 01-01-2027, 05:30:00" "night 2 compares with night 1"
e2e_assert_contains "$out" "   1  SYSOP OF THE MARSHES       NEW                    1" "record 1 is new"
e2e_assert_contains "$out" "   7  ZEB NOODLECRANK            NEW                    1" "the renamed caller is new"
e2e_assert_contains "$out" "  13  TABITHA MUFFINTOP          01-01-2027, 05:30:00   2" "a kept caller, since night 1"
e2e_assert_eq "$(sed -n '/^LEFT THE LIST SINCE THAT RUN/,$p' "$E2E_TMP/night.out")" \
  "LEFT THE LIST SINCE THAT RUN: 4
 NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON
   3  MAGDA FIZZLEWICK            0      45      10    45:1      12
   7  ZEBEDIAH NOODLECRANK        3      45      30    15:1     640    GONE
  12  GUS O'THE GRAVELPIT         0      12      30    12:1      17    GONE
  60  EBENEZER MODEMLY            0     150      30    %150 :1      94 GONE" \
  "night 2: who left, mended (in USERS) or gone"
e2e_assert_eq "$(tr -d '\r' <"$board/callers.csv" | grep -E ',(in USERS|gone)$' | cut -d, -f1,2,12)" \
  "3,MAGDA FIZZLEWICK,in USERS
7,ZEBEDIAH NOODLECRANK,gone
12,GUS O'THE GRAVELPIT,gone
60,EBENEZER MODEMLY,gone" "night 2's CSV rows of who left"
json_summary=$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(d["history"], d["comparedWith"], len(d["callers"]),
      [c["recordNumber"] for c in d["callers"] if c["new"]],
      [(c["recordNumber"], c["inUsers"]) for c in d["left"]])' "$board/callers.json")
e2e_assert_eq "$json_summary" \
  "compared 2027-01-01T05:30:00+00:00 20 [1, 7] [(3, True), (7, False), (12, False), (60, False)]" \
  "night 2's JSON"
e2e_assert_contains "$(tr -d '\r' <"$board/BLT1.txt")" \
  "   1  SYSOP OF THE MARSHES      412    5000     110    12:1    2210    NEW" "the bulletin's NEW mark"
e2e_assert_eq "$(tr -d '\r' <"$board/BLT1.txt" | awk 'length($0) > 79' | wc -l)" 0 \
  "every bulletin line within 79 columns"

# ---- Night 3: MAGDA is back, new again; the others on for a third night.
board_of "$board" "$night3"
night "$board" '2027-01-03 05:30:00' -q "${answers[@]}" "${files[@]}"
e2e_assert_eq "$(cat "$E2E_TMP/night.status")" 0 "night 3's status"
out=$(cat "$E2E_TMP/night.out")
e2e_assert_contains "$out" "   3  MAGDA FIZZLEWICK           NEW                    1" "MAGDA is new again"
e2e_assert_contains "$out" "   1  SYSOP OF THE MARSHES       01-02-2027, 05:30:00   2" "record 1 since night 2"
e2e_assert_contains "$out" "  13  TABITHA MUFFINTOP          01-01-2027, 05:30:00   3" "on for three nights"
e2e_assert_contains "$out" "LEFT THE LIST SINCE THAT RUN: nobody" "nobody left on night 3"
e2e_assert_contains "$(tr -d '\r' <"$board/BLT1.txt")" \
  "  13  TABITHA MUFFINTOP           2      40      20    20:1       5    01-01-27" \
  "the bulletin's mark: since night 1"

# ---- The README's example queries, as written, on the three nights' file.
queries=$(sed -n '/<!-- recipe: history-queries -->/,/^```$/p' "$QUOTAMAN_SOURCE_DIR/README.md" |
  grep '^sqlite3 ')
e2e_assert_eq "$(echo "$queries" | wc -l)" 3 "the README has three example queries"
results=()
while IFS= read -r query; do
  results+=("$(cd "$board" && bash -c "$query")") || e2e_fail "the README's query failed: $query"
done <<<"$queries"
e2e_assert_eq "$(echo "${results[0]}" | wc -l)" 18 "18 callers on the list for three nights"
e2e_assert_contains "${results[0]}" "13|TABITHA MUFFINTOP|2027-01-01T05:30:00+00:00|3" "TABITHA among them"
e2e_assert_eq "${results[1]}" "1|2027-01-01T05:30:00+00:00|22|
2|2027-01-02T05:30:00+00:00|20|2
3|2027-01-03T05:30:00+00:00|21|1" "each night: how many listed, how many new"
e2e_assert_eq "${results[2]}" "2027-01-01T05:30:00+00:00|1|99|99
2027-01-02T05:30:00+00:00|1|99|99
2027-01-03T05:30:00+00:00|1|99|99" "one caller through the nights"

# The manual's two, as they stand there.
man_queries=$(python3 -c '
import re, sys
page = open(sys.argv[1]).read().replace("\\(aq", "\x27")
for query in re.findall(r"^sqlite3 quotaman\.db \"(.*?)\"$", page, re.S | re.M):
    print(" ".join(query.split()))' "$QUOTAMAN_SOURCE_DIR/man/quotaman.1")
e2e_assert_eq "$(echo "$man_queries" | wc -l)" 2 "the manual has two example queries"
e2e_assert_eq "$(sqlite3 "$board/quotaman.db" "$(echo "$man_queries" | sed -n 1p)" | wc -l)" 18 \
  "the manual's first query: 18 callers on for three nights"
e2e_assert_eq "$(sqlite3 "$board/quotaman.db" "$(echo "$man_queries" | sed -n 2p)")" "${results[1]}" \
  "the manual's second query: the README's second"

# ---- Another report's settings have their own line in the same file.
night "$board" '2027-01-03 06:00:00' -q --mono --ratio 20 --low 10 --new 20 --output screen --yes \
  --report 1 --history quotaman.db
e2e_assert_eq "$(tail -1 "$E2E_TMP/night.out")" \
  "HISTORY: the first run kept, nothing to compare with" "a new ratio limit starts its own line"

# ---- The screen and the printer are the same with a history as without.
printer_board=$(e2e_board_dir)
board_of "$printer_board" ''
night "$printer_board" '2027-01-01 05:30:00' -q --mono --ratio 10 --low 10 --new 20 --output printer \
  --yes --report 1 --history quotaman.db
e2e_assert_eq "$(cat "$E2E_TMP/night.out")" "" "a printer run with -q writes nothing, history or not"
mv "$printer_board/LPT1" "$E2E_TMP/LPT1.with"
night "$printer_board" '2027-01-01 05:30:00' -q --mono --ratio 10 --low 10 --new 20 --output printer \
  --yes --report 1
cmp -s "$printer_board/LPT1" "$E2E_TMP/LPT1.with" || e2e_fail "LPT1 differs with --history"

e2e_assert_users_unchanged
echo "history: all checks passed"
