#!/usr/bin/env bash
# The files written beside the report, from the real program in a terminal:
# the bulletin in its three forms for the sample board, each as ansilove
# draws it checked against the screen report's colours; the CSV and JSON
# with the report's callers; LPT1 the same with a bulletin as without; an
# earlier bulletin kept byte for byte by a run killed during its scan and
# by a run that fails to write it; and the refusals that come before the
# screen is touched.
source "$(dirname "$0")/lib.sh"
command -v ansilove >/dev/null || e2e_fail "ansilove is missing (scripts/deps.sh test installs it)"
picture_check=$QUOTAMAN_SOURCE_DIR/tests/e2e/bulletin_picture.py
program=$(printf '%q' "$QUOTAMAN_BINARY")
answers="--mono --ratio 10 --low 10 --new 20 --report 1 --yes"

# A run with every answer given and no keys to come (stdin /dev/null).
run_unattended() {  # dir status what arguments...
  local dir=$1 status=$2 what=$3
  shift 3
  local command="$program $answers"
  local argument
  for argument in "$@"; do command+=" $(printf '%q' "$argument")"; done
  e2e_start_command "$dir" "$command </dev/null 2>$(printf '%q' "$E2E_TMP/stderr")"
  e2e_expect_exit "$status" "$what"
}

# ---- The three forms, drawn by ansilove.
board=$(e2e_sample_board)
run_unattended "$board" 0 "with a PCBoard bulletin, CSV and JSON" \
  --output printer --bulletin BLT1 --csv callers.csv --json callers.json
run_unattended "$board" 0 "with an ANSI bulletin in ratio order" \
  --output printer --bulletin RATIOS.ANS --bulletin-sort ratio
run_unattended "$board" 0 "with a plain bulletin" --output printer --bulletin ratios.txt
e2e_assert_eq "$(cat "$E2E_TMP/stderr")" "" "nothing on standard error"

ansilove -q -t pcb -o "$E2E_TMP/blt1.png" "$board/BLT1" >/dev/null
python3 "$picture_check" "$board/BLT1" "$E2E_TMP/blt1.png" ||
  e2e_fail "the PCBoard bulletin as ansilove draws it"
ansilove -q -t ans -o "$E2E_TMP/ratios.png" "$board/RATIOS.ANS" >/dev/null
python3 "$picture_check" "$board/RATIOS.ANS" "$E2E_TMP/ratios.png" ||
  e2e_fail "the ANSI bulletin as ansilove draws it"
ansilove -q -t ans -o "$E2E_TMP/plain.png" "$board/ratios.txt" >/dev/null
python3 "$picture_check" "$board/ratios.txt" "$E2E_TMP/plain.png" plain ||
  e2e_fail "the plain bulletin as ansilove draws it"

# The bulletin's detail lines are the printed report's, in its order; the
# ratio order has the same callers.
printed=$(tr -d '\r' <"$board/LPT1" | grep -E '^[ 0-9]{3}[0-9]  ' | sort -u)
listed=$(tr -d '\r' <"$board/ratios.txt" | grep -E '^[ 0-9]{3}[0-9]  ')
e2e_assert_eq "$(echo "$listed" | wc -l)" 22 "the sample board's 22 violators"
# The one ratio the report prints in its overflow form (%150 :1) the
# bulletin shows in full, in the same columns.
e2e_assert_eq "$(echo "$listed" | sort)" "$(echo "$printed" | sed -E 's/ %([0-9]+) :1/\1:1/')" \
  "the plain bulletin's lines are the printed ones, the overflowing ratio in full"
e2e_assert_contains "$listed" "  60  EBENEZER MODEMLY            0     150      30   150:1      94" \
  "the ratio of 150 in full"
e2e_assert_eq "$(sed -E 's/@X[0-9A-F]{2}//g; s/ *\r$//' "$board/BLT1" | grep -E '^[ 0-9]{3}[0-9]  ')" \
  "$listed" "the PCBoard bulletin has the same lines in the report's order"
by_ratio=$(sed -E 's/\x1b\[[0-9;]*m//g; s/ *\r$//' "$board/RATIOS.ANS" | grep -E '^[ 0-9]{3}[0-9]  ')
e2e_assert_eq "$(echo "$by_ratio" | head -1 | cut -c1-31)" "  60  EBENEZER MODEMLY         " \
  "the highest ratio (150) first"
e2e_assert_eq "$(echo "$by_ratio" | sort)" "$(echo "$listed" | sort)" "the same callers by ratio"

# CSV and JSON: the same callers, order and ratios as the report.
check_listing=$(
  cat <<'PY'
import csv, json, sys
lines = open(sys.argv[3], encoding="cp437").read().splitlines()
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
report = json.load(open(sys.argv[2], encoding="utf-8"))
assert report["recordsScanned"] == 60 and report["report"] == "violators", report
assert len(rows) == len(lines) == len(report["callers"]), (len(rows), len(lines))
for line, row, caller in zip(lines, rows, report["callers"]):
    ratio = line[55:line.index(":1", 55)]
    assert int(line[:4]) == int(row["recordNumber"]) == caller["recordNumber"], line
    assert line[6:31].rstrip() == row["userName"] == caller["userName"], line
    assert ratio == row["ratioPrinted"] == caller["ratioPrinted"], line
    number = int(ratio.lstrip("%"))
    assert caller["userRatio"] == number, line
    assert row["userRatio"] == str(number), line
    assert caller["timesOn"] == int(line[-4:]) and row["timesOn"] == str(int(line[-4:])), line
PY
)
# The printed lines, in the report's order (by record number).
echo "$printed" >"$E2E_TMP/listed.txt"
python3 -c "$check_listing" "$board/callers.csv" "$board/callers.json" "$E2E_TMP/listed.txt" ||
  e2e_fail "the CSV and JSON hold the report's callers"

# ---- LPT1 with a bulletin is LPT1 without one (the header stamps apart).
plain_board=$(e2e_sample_board)
run_unattended "$plain_board" 0 "to the printer alone" --output printer
with_board=$(e2e_sample_board)
run_unattended "$with_board" 0 "to the printer with a bulletin" --output printer --bulletin BLT1
e2e_assert_eq "$(e2e_mask_stamps <"$with_board/LPT1" | od -c)" \
  "$(e2e_mask_stamps <"$plain_board/LPT1" | od -c)" "LPT1 the same with --bulletin BLT1"

# ---- CSV on standard output: the CSV alone, the same as the file's.
e2e_start_command "$board" "$program $answers --output printer --csv - </dev/null >stdout.csv"
e2e_expect_exit 0 "with the CSV on standard output"
e2e_assert_eq "$(od -c <"$board/stdout.csv")" "$(od -c <"$board/callers.csv")" \
  "standard output carries the CSV and nothing else"
# Standard output that is the screen's terminal cannot take it.
E2E_BANNER="before the run"
e2e_start_command "$board" "$program $answers --output printer --csv - 2>$(printf '%q' "$E2E_TMP/stderr")"
e2e_expect_exit 2 "csv - on the terminal"
e2e_assert_eq "$(cat "$E2E_TMP/stderr")" \
  "quotaman: csv standard output is the terminal the screen is drawn on; give a file name, or send standard output into a file or a pipe" \
  "the refusal's one line"
e2e_assert_contains "$(e2e_capture)" "before the run" "the screen was not touched"

# ---- Refused before the screen is touched: status 2, one line.
refusal() {  # line what arguments...
  local line=$1 what=$2
  shift 2
  local command="$program $answers --output printer" argument
  for argument in "$@"; do command+=" $(printf '%q' "$argument")"; done
  e2e_start_command "$board" "$command 2>$(printf '%q' "$E2E_TMP/stderr")"
  e2e_expect_exit 2 "$what"
  e2e_assert_eq "$(cat "$E2E_TMP/stderr")" "$line" "$what: the line"
  e2e_assert_contains "$(e2e_capture)" "before the run" "$what: the screen was not touched"
}
before_lpt1=$(od -c <"$board/LPT1")
refusal "quotaman: bulletin 'news/BLT1': the directory 'news' does not exist" \
  "a directory that does not exist" --bulletin news/BLT1
mkdir "$board/locked" && chmod 555 "$board/locked"
if [[ $(id -u) -ne 0 ]]; then
  refusal "quotaman: csv 'locked/c.csv': the directory 'locked' cannot be written: Permission denied" \
    "a directory that cannot be written" --csv locked/c.csv
fi
refusal "quotaman: bulletin 'users': is the board's USERS file" "USERS in another case" \
  --bulletin users
ln -s USERS "$board/BLT2"
refusal "quotaman: bulletin 'BLT2': is the board's USERS file" "a link to USERS" --bulletin BLT2
refusal "quotaman: json 'lpt1': is the printer's file LPT1" "LPT1 in another case" --json lpt1
refusal "quotaman: csv './BLT1' is the same file as bulletin 'BLT1'" "two names of one file" \
  --bulletin BLT1 --csv ./BLT1
refusal "quotaman: csv '/dev/stderr': is the run's standard error, which it would replace; give - for standard output" \
  "the file standard error goes to" --csv /dev/stderr
mkdir "$board/node2" && : >"$board/node2/USERS"
refusal "quotaman: json 'node2/USERS': is named as a board's USERS file" "another board's USERS" \
  --json node2/USERS
refusal "quotaman: bulletin 'node2/lpt1': is named as a board's printer file LPT1" \
  "another board's LPT1, not there" --bulletin node2/lpt1
e2e_assert_eq "$(stat -c %s "$board/node2/USERS")" 0 "the other board's USERS untouched"
refusal "quotaman: --bulletin and --json 'X': one file cannot take two of them
Try 'quotaman --help' for more information." "one name for two files" --bulletin X --json X
E2E_BANNER=
e2e_assert_eq "$(od -c <"$board/LPT1")" "$before_lpt1" "no refused run printed"

# ---- Standard output's own file by its other names: refused, the text
# standard output has already taken kept.
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
  printf 'earlier text\n' >"$E2E_TMP/out.txt"
  status=0
  (cd "$board" && "$QUOTAMAN_BINARY" $answers --output printer --csv "$name" </dev/null \
    >>"$E2E_TMP/out.txt" 2>"$E2E_TMP/stderr") || status=$?
  e2e_assert_eq "$status" 2 "--csv $name into a file: refused"
  e2e_assert_eq "$(cat "$E2E_TMP/stderr")" \
    "quotaman: csv '$name': is the run's standard output, which it would replace; give - for standard output" \
    "--csv $name: the line"
  e2e_assert_eq "$(cat "$E2E_TMP/out.txt")" "earlier text" "--csv $name: standard output's file kept"
done

# ---- Killed during its scan: the earlier bulletin stays byte for byte.
cp "$board/BLT1" "$E2E_TMP/BLT1.before"
E2E_ARGS=(--mono --ratio 10 --low 10 --new 20 --output screen --report 1 --yes --bulletin BLT1)
e2e_start "$board"
e2e_wait_prompt "Press ENTER for page no.     2" 24 2 "$E2E_RUN_TIMEOUT_S"
kill -KILL "$(e2e_program_pid)"
e2e_wait_exit >/dev/null
e2e_assert_users_unchanged
E2E_ARGS=()
cmp "$board/BLT1" "$E2E_TMP/BLT1.before" || e2e_fail "the earlier bulletin changed"
e2e_assert_eq "$(ls -A "$board" | grep -c '^\.BLT1\.' || true)" 0 "no temporary file left"

# ---- A bulletin that cannot be written: its own line, status 1, the run
# finished on paper as always, the earlier bulletin kept. A file size limit
# of 2 KiB stands in for a full disk (the bulletin is larger, LPT1 is not
# touched by it: screen output).
e2e_start_command "$board" \
  "$program $answers --output screen --bulletin BLT1 </dev/null 2>$(printf '%q' "$E2E_TMP/stderr")" \
  "trap '' XFSZ; ulimit -f 2"
e2e_expect_exit 1 "a bulletin that cannot be written"
e2e_assert_eq "$(cat "$E2E_TMP/stderr")" "quotaman: bulletin 'BLT1': File too large" "the failure's line"
e2e_assert_contains "$(e2e_capture)" "Brought to you by:" "the run went on to its closing screen"
cmp "$board/BLT1" "$E2E_TMP/BLT1.before" || e2e_fail "the earlier bulletin changed"
e2e_assert_eq "$(ls -A "$board" | grep -c '^\.BLT1\.' || true)" 0 "no temporary file left"
