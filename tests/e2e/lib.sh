# Helpers for the end-to-end tests. Each tests/e2e/test_*.sh sources this
# file and drives the real program in a real terminal: a detached tmux
# session of 80x25 on a private server socket, so that tests run side by
# side (ctest -j) without seeing each other.
#
# Environment (set by CTest):
#   QUOTAMAN_BINARY      the program under test
#   QUOTAMAN_SOURCE_DIR  the source tree
#   QUOTAMAN_TOOLS_DIR   the build directory of the test tools
#
# The program runs under a small wrapper script in the pane, which records
# the terminal settings before and after it (stty -g), its exit status, and
# then sleeps, so the pane keeps showing the last screen exactly as the
# program left it.

set -euo pipefail

: "${QUOTAMAN_BINARY:?QUOTAMAN_BINARY must name the program under test}"
unset TMUX  # a test started from inside tmux still gets its own server

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-e2e.XXXXXX")
E2E_SOCKET="quotaman-e2e-$$-$RANDOM$RANDOM"
E2E_SESSION=quotaman
E2E_TIMEOUT_S=${E2E_TIMEOUT_S:-10}

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

cat >"$E2E_TMP/tmux.conf" <<'EOF'
set -g status off
set -g escape-time 0
set -g default-size 80x25
set -g history-limit 100
EOF

e2e_tmux() {
  tmux -L "$E2E_SOCKET" -f "$E2E_TMP/tmux.conf" "$@"
}

# ---- Failing ---------------------------------------------------------------

# Prints the message and the pane as it stands, then ends the test.
e2e_fail() {
  {
    echo "FAIL: $*"
    echo "---- pane ----"
    e2e_tmux capture-pane -p -t "$E2E_SESSION" 2>/dev/null || echo "(no pane)"
    echo "--------------"
  } >&2
  exit 1
}

e2e_assert_eq() {  # actual expected what
  [[ "$1" == "$2" ]] || e2e_fail "$3: expected [$2], got [$1]"
}

e2e_assert_contains() {  # haystack needle what
  [[ "$1" == *"$2"* ]] || e2e_fail "$3: [$(printf '%q' "$2")] not in [$(printf '%q' "$1")]"
}

e2e_assert_not_contains() {  # haystack needle what
  [[ "$1" != *"$2"* ]] || e2e_fail "$3: [$2] should not be there"
}

# ---- Starting --------------------------------------------------------------

# A fresh, empty board directory (the program's current directory).
e2e_board_dir() {
  mktemp -d "$E2E_TMP/board.XXXXXX"
}

# e2e_start DIR [INPUT_FILE]: starts the program in DIR in the pane. With
# INPUT_FILE the keys come from that file instead of the terminal.
# A test may start the program again once the last run has ended.
e2e_start() {
  local dir=$1 input=${2:-}
  e2e_tmux kill-server >/dev/null 2>&1 || true
  rm -f "$E2E_TMP"/{status,status.part,stopped,resume,stty.before,stty.after}
  local redirect=""
  [[ -n "$input" ]] && redirect="< $(printf '%q' "$input")"
  local t
  t=$(printf '%q' "$E2E_TMP")
  # Job control on (set -m), as in an interactive shell: the program runs in
  # its own foreground process group, and Ctrl-Z stops it. A stopped program
  # waits for e2e_resume, which continues it in the foreground like fg.
  cat >"$E2E_TMP/run.sh" <<EOF
set -m
ulimit -c 0  # the crash tests want no core files
cd $(printf '%q' "$dir") || exit 1
stty -g >$t/stty.before
$(printf '%q' "$QUOTAMAN_BINARY") $redirect
status=\$?
while [ \$status -eq 148 ]; do
  : >$t/stopped
  until [ -e $t/resume ]; do sleep 0.05; done
  rm -f $t/resume $t/stopped
  fg >/dev/null
  status=\$?
done
echo \$status >$t/status.part
stty -g >$t/stty.after
mv $t/status.part $t/status
exec sleep 3600
EOF
  e2e_tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 "bash $t/run.sh"
}

# ---- Keys ------------------------------------------------------------------

# tmux key names: Enter, Escape, BSpace, Left, C-c, C-z ...
e2e_send_keys() {
  e2e_tmux send-keys -t "$E2E_SESSION" "$@"
}

# Literal text, every character as typed.
e2e_type() {
  e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"
}

# ---- Looking at the pane ---------------------------------------------------

# The pane as text, trailing blanks dropped.
e2e_capture() {
  e2e_tmux capture-pane -p -t "$E2E_SESSION"
}

# The pane with its colours as SGR sequences (tmux writes one sequence per
# change, foreground first: ESC[97m ESC[44m for bright white on blue).
e2e_capture_escapes() {
  e2e_tmux capture-pane -p -e -t "$E2E_SESSION"
}

e2e_row() {  # 1-based
  e2e_capture | sed -n "${1}p"
}

# "row column visible" of the terminal cursor, 1-based; visible is 1 or 0.
e2e_cursor() {
  local x y flag
  read -r x y flag < <(e2e_tmux display -p -t "$E2E_SESSION" \
    '#{cursor_x} #{cursor_y} #{cursor_flag}')
  echo "$((y + 1)) $((x + 1)) $flag"
}

e2e_pane_size() {
  e2e_tmux display -p -t "$E2E_SESSION" '#{pane_width}x#{pane_height}'
}

# The program's process id (the wrapper's child in the pane).
e2e_program_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell_pid" -x "$(basename "$QUOTAMAN_BINARY" | cut -c1-15)"
}

# The pane terminal's settings as stty -a shows them, read from outside.
e2e_stty_now() {
  stty -a -F "$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_tty}')"
}

# ---- Waiting ---------------------------------------------------------------

# Waits (bounded, polling) until the pane shows the text; the capture drops
# trailing blanks, so a text that ends a row must not end in one.
e2e_wait_for() {  # text [timeout_s]
  local text=$1 deadline=$((SECONDS + ${2:-$E2E_TIMEOUT_S}))
  until [[ "$(e2e_capture)" == *"$text"* ]]; do
    ((SECONDS < deadline)) || e2e_fail "timed out waiting for [$text]"
    sleep 0.05
  done
}

# Waits until the pane no longer shows the text.
e2e_wait_gone() {  # text [timeout_s]
  local text=$1 deadline=$((SECONDS + ${2:-$E2E_TIMEOUT_S}))
  while [[ "$(e2e_capture)" == *"$text"* ]]; do
    ((SECONDS < deadline)) || e2e_fail "timed out waiting for [$text] to go"
    sleep 0.05
  done
}

# Waits until a command succeeds.
e2e_wait_until() {  # what command...
  local what=$1 deadline=$((SECONDS + E2E_TIMEOUT_S))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || e2e_fail "timed out waiting until $what"
    sleep 0.05
  done
}

# Waits for the program to end and prints its exit status.
e2e_wait_exit() {  # [timeout_s]
  local deadline=$((SECONDS + ${1:-$E2E_TIMEOUT_S}))
  until [[ -f "$E2E_TMP/status" ]]; do
    ((SECONDS < deadline)) || e2e_fail "the program did not end"
    sleep 0.05
  done
  cat "$E2E_TMP/status"
}

# Waits until Ctrl-Z has stopped the program and its shell has the terminal.
e2e_wait_stopped() {
  e2e_wait_until "the program is stopped" test -e "$E2E_TMP/stopped"
}

# Continues a stopped program in the foreground (the shell's fg).
e2e_resume() {
  : >"$E2E_TMP/resume"
}

# True when the terminal settings after the program are those before it.
e2e_terminal_restored() {
  [[ -s "$E2E_TMP/stty.before" && -s "$E2E_TMP/stty.after" ]] &&
    cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
}

# True when the pane terminal is in the mode a shell expects (echo, lines)
# or in the program's raw mode (neither).
e2e_terminal_cooked() {
  local settings
  settings=" $(e2e_stty_now | tr '\n;' '  ') "
  [[ "$settings" == *" echo "* && "$settings" == *" icanon "* ]]
}
e2e_terminal_raw() {
  local settings
  settings=" $(e2e_stty_now | tr '\n;' '  ') "
  [[ "$settings" == *" -echo "* && "$settings" == *" -icanon "* ]]
}
