#!/usr/bin/env bash
# Draws the pictures the README shows, with ansilove, the renderer that
# draws ANSI and PCBoard files the way board software shows them:
#
#   doc/title-screen.png  the sample board's title screen
#   doc/report-page.png   the first page of its report 1 on the screen
#   doc/bulletin.png      the bulletin of the same report (--bulletin BLT1)
#   doc/bulletin-page.png the same as a web page (--bulletin ratios.html),
#                         as headless Chromium draws it
#
# The screens are the program's own terminal output: it runs in an 80x25
# tmux pane, and what the pane shows, with its colours, is written as an
# ANSI file of 80x25 cells in the PC's character set for ansilove.
# Needs a build (scripts/test.sh or scripts/run-sample.sh makes one) and
# the test packages (scripts/deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$PWD/build/quotaman
[[ -x $program ]] || {
  echo "pictures: no build/quotaman; build first (scripts/run-sample.sh)" >&2
  exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-pictures.XXXXXX")
socket="quotaman-pictures-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp sample/USERS "$work/USERS"
export LC_ALL=C.UTF-8

wait_for() {  # text
  local deadline=$((SECONDS + 30))
  until tmux -L "$socket" capture-pane -p -t pictures | grep -qF -- "$1"; do
    ((SECONDS < deadline)) || {
      echo "pictures: the screen never showed [$1]" >&2
      exit 1
    }
    sleep 0.1
  done
  sleep 0.3  # the rest of the frame
}

# The pane as an ANSI file: its cells with their colours, 80 to a row and
# no line ends (ansilove goes on to the next row after column 80), in the
# SGR codes of the PC's ANSI driver and the PC's character set.
pane_to_ans() {  # output
  tmux -L "$socket" capture-pane -e -p -t pictures | python3 -c '
import re, sys
pc_of_ansi = [0, 4, 2, 6, 1, 5, 3, 7]
rows = sys.stdin.read().split("\n")[:25]
out = bytearray()
for row in rows + [""] * (25 - len(rows)):
    fg, bg, bold, cells = 7, 0, False, []
    for piece in re.split(r"(\x1b\[[0-9;]*m)", row):
        if piece.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in piece[2:-1].split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0: fg, bg, bold = 7, 0, False
                elif c == 1: bold = True
                elif c == 22: bold = False
                elif 30 <= c <= 37: fg = c - 30
                elif c == 39: fg = 7
                elif 40 <= c <= 47: bg = c - 40
                elif c == 49: bg = 0
                elif 90 <= c <= 97: fg, bold = c - 90, True
                elif c in (38, 48): i += 2 if codes[i + 1] == 5 else 4
                i += 1
            continue
        for ch in piece:
            cells.append((ch, fg, bg, bold))
    cells = (cells + [(" ", 7, 0, False)] * 80)[:80]
    for ch, f, b, brt in cells:
        out += b"\x1b[0;%s3%d;4%dm" % (b"1;" if brt else b"", f, b)
        try:
            out += ch.encode("cp437")
        except UnicodeEncodeError:
            out += b"?"
out += b"\x1b[0m"
sys.stdout.buffer.write(out)
' >"$1"
}

tmux -L "$socket" new-session -d -s pictures -x 80 -y 25 \
  "cd $(printf '%q' "$work") && $(printf '%q' "$program") --ratio 10 --low 10 --new 20 --output screen --yes --report 1 --bulletin BLT1; sleep 30"
wait_for "Do you want color"
tmux -L "$socket" send-keys -t pictures Y Enter
wait_for "Press ENTER"
pane_to_ans "$work/title.ans"
tmux -L "$socket" send-keys -t pictures Enter
wait_for "Press ENTER for page no."
pane_to_ans "$work/page.ans"
tmux -L "$socket" send-keys -t pictures Enter
wait_for "press ENTER to continue"
tmux -L "$socket" send-keys -t pictures Enter

mkdir -p doc
ansilove -q -t ans -o doc/title-screen.png "$work/title.ans" >/dev/null
ansilove -q -t ans -o doc/report-page.png "$work/page.ans" >/dev/null
ansilove -q -t pcb -o doc/bulletin.png "$work/BLT1" >/dev/null
(cd "$work" && "$program" --mono --ratio 10 --low 10 --new 20 --output screen --yes --report 1 \
  --bulletin ratios.html </dev/null >/dev/null)
sandbox=()
[[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox)
mkdir "$work/profile"
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$work/profile" \
  --hide-scrollbars --screenshot="$PWD/doc/bulletin-page.png" --window-size=618,464 \
  "file://$work/ratios.html" >/dev/null 2>&1
ls -l doc/title-screen.png doc/report-page.png doc/bulletin.png doc/bulletin-page.png
