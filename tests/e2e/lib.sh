# Helpers for the end-to-end tests. Each tests/e2e/test_*.sh sources this
# file and drives the real program in a real terminal: a detached tmux
# session of 80x25 on a private server socket, so that tests run side by
# side (ctest -j) without seeing each other.
#
# Environment (set by CTest):
#   QUOTAMAN_BINARY      the program under test
#   QUOTAMAN_SOURCE_DIR  the source tree (for the sample board)
#   QUOTAMAN_TOOLS_DIR   the build directory of the test tools (quotaman-mkusers)
#
# The program runs under a small wrapper script in the pane, which records
# the terminal settings before and after it (stty -g) and its exit status,
# then waits: the pane keeps showing the last screen exactly as the program
# left it, until e2e_mark_after_end has the wrapper write a marker in
# whatever colours the program left in effect.
#
# Every board a test builds has its USERS file recorded (bytes and mtime);
# e2e_expect_exit checks after every run that none of them changed.

set -euo pipefail

: "${QUOTAMAN_BINARY:?QUOTAMAN_BINARY must name the program under test}"
unset TMUX  # a test started from inside tmux still gets its own server
# The glyphs of the PC character set reach tmux as UTF-8.
export LC_ALL=C.UTF-8

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quotaman-e2e.XXXXXX")
# Every start gets a server of its own (e2e_start_command): a new session
# on a server that was just told to quit can reach it while it is still
# going away, and tmux then fails with "server exited unexpectedly".
E2E_SOCKET_BASE="quotaman-e2e-$$-$RANDOM$RANDOM"
E2E_SOCKET_RUNS=0
E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_SOCKET_RUNS"
E2E_SESSION=quotaman
E2E_TIMEOUT_S=${E2E_TIMEOUT_S:-10}
# A whole run takes at least the two beeps and the 80 tones of the scan,
# about 2.7 s played in real time; waits across the scan get more room.
E2E_RUN_TIMEOUT_S=${E2E_RUN_TIMEOUT_S:-30}
# What the wrapper writes after the program has ended (e2e_mark_after_end).
E2E_END_MARK="@END@"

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

# ---- Boards ----------------------------------------------------------------

# A fresh, empty board directory (the program's current directory).
e2e_board_dir() {
  mktemp -d "$E2E_TMP/board.XXXXXX"
}

# What must not change about DIR/USERS: kind, size, mtime and contents.
e2e_users_state() {  # dir
  local users=$1/USERS
  if [[ -L "$users" ]]; then
    echo "symlink $(readlink "$users")"
  elif [[ -d "$users" ]]; then
    echo "directory $(stat -c '%Y.%y' "$users") $(find "$users" -mindepth 1 | wc -l) entries"
  elif [[ -f "$users" ]]; then
    echo "file $(stat -c '%s bytes %Y.%y' "$users") $(sha256sum <"$users" | cut -d' ' -f1)"
  else
    echo "absent"
  fi
}

# Records the state of DIR/USERS; e2e_assert_users_unchanged compares.
# Kept in a file, so that a board made inside $(...) is guarded too.
e2e_guard_users() {  # dir
  printf '%s\t%s\n' "$1" "$(e2e_users_state "$1")" >>"$E2E_TMP/users.guard"
}

e2e_assert_users_unchanged() {
  [[ -f "$E2E_TMP/users.guard" ]] || return 0
  local dir before
  while IFS=$'\t' read -r dir before; do
    e2e_assert_eq "$(e2e_users_state "$dir")" "$before" "USERS in $dir must be unchanged"
  done <"$E2E_TMP/users.guard"
}

# A board made by the USERS maker from the caller list on stdin (the list
# form of tools/users_maker.h); prints the board directory.
e2e_fixture_board() {
  : "${QUOTAMAN_TOOLS_DIR:?QUOTAMAN_TOOLS_DIR must name the build directory of quotaman-mkusers}"
  local dir
  dir=$(e2e_board_dir)
  cat >"$dir/callers.txt"
  "$QUOTAMAN_TOOLS_DIR/quotaman-mkusers" -o "$dir/USERS" "$dir/callers.txt" >/dev/null ||
    e2e_fail "quotaman-mkusers could not build the fixture board"
  rm "$dir/callers.txt"
  e2e_guard_users "$dir"
  echo "$dir"
}

# A copy of the bundled sample board (sample/USERS, 60 callers).
e2e_sample_board() {
  : "${QUOTAMAN_SOURCE_DIR:?QUOTAMAN_SOURCE_DIR must name the source tree}"
  local dir
  dir=$(e2e_board_dir)
  cp -p "$QUOTAMAN_SOURCE_DIR/sample/USERS" "$dir/USERS"
  e2e_guard_users "$dir"
  echo "$dir"
}

# ---- Starting --------------------------------------------------------------

# e2e_start DIR [INPUT_FILE [pipe]]: starts the program in DIR in the pane.
# With INPUT_FILE the keys come from that file instead of the terminal, and
# with "pipe" from a pipe that cat feeds from it. A test may start the
# program again once the last run has ended. The program gets the arguments
# in the array E2E_ARGS (none unless a test sets it), and the wrapper prints
# the line E2E_BANNER (when set) before it starts the program, to show
# whether the program clears the screen.
E2E_ARGS=()
E2E_BANNER=
e2e_start() {
  local dir=$1 input=${2:-} how=${3:-file}
  local command argument
  command=$(printf '%q' "$QUOTAMAN_BINARY")
  for argument in ${E2E_ARGS[@]+"${E2E_ARGS[@]}"}; do
    command+=" $(printf '%q' "$argument")"
  done
  if [[ -n "$input" && $how == pipe ]]; then
    command="cat $(printf '%q' "$input") | $command"
  elif [[ -n "$input" ]]; then
    command="$command < $(printf '%q' "$input")"
  fi
  e2e_start_command "$dir" "$command"
}

# e2e_start_command DIR COMMAND [SETUP]: starts the shell command COMMAND,
# which runs the program, in DIR in the pane. SETUP is shell code run on
# the pane's terminal before its settings are recorded (stty intr undef,
# say), so that those are the settings the program must leave behind. A
# COMMAND ending in " &" starts the program as a background job, which the
# test may then bring to the foreground (e2e_resume) or kill (e2e_kill_job).
e2e_start_command() {
  local dir=$1 command=$2 setup=${3:-:}
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_SOCKET_RUNS=$((E2E_SOCKET_RUNS + 1))
  E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_SOCKET_RUNS"
  rm -f "$E2E_TMP"/{status,status.part,stopped,resume,background,backgrounded,kill,stty.before,stty.after,mark}
  local t launch
  t=$(printf '%q' "$E2E_TMP")
  if [[ $command == *" &" ]]; then
    launch="$command
follow_background"
  else
    launch="$command
status=\$?"
  fi
  # Job control on (set -m), as in an interactive shell: the program runs in
  # its own foreground process group, and Ctrl-Z stops it. A stopped program
  # waits for e2e_resume, which continues it in the foreground like fg, or
  # for e2e_background, which continues it in the background like bg.
  cat >"$E2E_TMP/run.sh" <<EOF
set -m
ulimit -c 0  # the crash tests want no core files
export QUOTAMAN_SOUND_DEVICE=null  # should the tones ever find a sound card: stay silent
cd $(printf '%q' "$dir") || exit 1
$setup
${E2E_BANNER:+printf '%s\\n' $(printf '%q' "$E2E_BANNER")}
stty -g >$t/stty.before
# The job in the background until the test brings it to the foreground
# (fg) or has it killed (kill %1), or it ends; sets status as the shell
# reports the job's end or its next stop. The shell's notes on the job
# ("Terminated") stay off the screen.
# The job's pid comes as the argument where the job may have ended already
# (a kill): jobs -p no longer names an ended job.
follow_background() {
  local pid=\${1:-\$(jobs -p %+)}
  : >$t/backgrounded
  while kill -0 "\$pid" 2>/dev/null; do
    if [ -e $t/resume ]; then
      rm -f $t/resume $t/backgrounded
      fg >/dev/null
      status=\$?
      return
    fi
    if [ -e $t/kill ]; then
      rm -f $t/kill
      kill %+ 2>/dev/null
    fi
    sleep 0.05
  done
  rm -f $t/backgrounded
  wait "\$pid" 2>/dev/null
  status=\$?
}
$launch
while [ \$status -eq 148 ]; do
  : >$t/stopped
  until [ -e $t/resume ] || [ -e $t/background ] || [ -e $t/kill ]; do sleep 0.05; done
  rm -f $t/stopped
  if [ -e $t/resume ]; then
    rm -f $t/resume
    fg >/dev/null
    status=\$?
  elif [ -e $t/background ]; then
    rm -f $t/background
    job=\$(jobs -p %+)
    bg >/dev/null
    follow_background "\$job"
  else
    rm -f $t/kill
    job=\$(jobs -p %+)
    kill %+ 2>/dev/null
    follow_background "\$job"
  fi
done
echo \$status >$t/status.part
stty -g >$t/stty.after
mv $t/status.part $t/status
until [ -e $t/mark ]; do sleep 0.05; done
printf '%s' '$E2E_END_MARK'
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

# An answer: the text (possibly none) and Enter.
e2e_answer() {
  [[ -z "${1:-}" ]] || e2e_type "$1"
  e2e_send_keys Enter
}

# ---- The dialog -------------------------------------------------------------

# The questions of a run in the order they come, each by a short name: the
# text the pane shows and where the cursor waits for the answer, for the
# answers e2e_walk_to gives by default (ratio limit 10, levels 10 and 20).
E2E_DIALOG=(color title ratio low new output confirm menu)
declare -gA E2E_PROMPT_TEXT=(
  [color]="Do you want color (Y or N) ?"
  [title]="Press ENTER to continue"
  [ratio]="a 10:1 ratio ?"
  [low]="restricted from downloading ?"
  [new]="until they upload?"
  [output]="(P,S,B) ?"
  [confirm]="Are these choices correct (Y or N ) ?"
  [menu]="ENTER YOUR SELECTION  (1,2,3) ?"
)
declare -gA E2E_PROMPT_AT=(
  [color]="1 30" [title]="24 51" [ratio]="2 54" [low]="10 59"
  [new]="13 64" [output]="16 58" [confirm]="10 39" [menu]="12 33"
)
declare -gA E2E_DEFAULT_ANSWER=(
  [color]=y [title]="" [ratio]=10 [low]=10 [new]=20 [output]=S [confirm]=Y [menu]=1
)

# Waits until the program waits at the named question.
e2e_wait_at() {  # name [timeout_s]
  local name=$1
  [[ -n "${E2E_PROMPT_TEXT[$name]:-}" ]] || e2e_fail "no question named [$name]"
  # shellcheck disable=SC2086  # the position is "row column"
  e2e_wait_prompt "${E2E_PROMPT_TEXT[$name]}" ${E2E_PROMPT_AT[$name]} "${2:-$E2E_TIMEOUT_S}"
}

# From the colour question on, answers every question before the named one
# (name=answer overrides a default answer; the defaults keep every prompt
# where E2E_PROMPT_AT has it) and waits at the named one, unanswered.
e2e_walk_to() {  # name [question=answer ...]
  local target=$1 name
  shift
  [[ -n "${E2E_PROMPT_TEXT[$target]:-}" ]] || e2e_fail "no question named [$target]"
  declare -A answers=()
  for name in "${!E2E_DEFAULT_ANSWER[@]}"; do answers[$name]=${E2E_DEFAULT_ANSWER[$name]}; done
  local override
  for override in "$@"; do answers[${override%%=*}]=${override#*=}; done
  for name in "${E2E_DIALOG[@]}"; do
    e2e_wait_at "$name"
    [[ $name == "$target" ]] && return 0
    e2e_answer "${answers[$name]}"
  done
}

# A run started on BOARD and answered up to the report menu: colour COLOUR
# (y or n), the limits 10, 10 and 20, output OUTPUT (P, S or B), the summary
# confirmed; then report 1 chosen, so the scan begins.
e2e_run_report_1() {  # board colour output
  e2e_start "$1"
  e2e_walk_to menu color="$2" output="$3"
  e2e_answer 1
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

# The colours of the cells FIRST to LAST of ROW (1-based; LAST "text" is the
# last non-blank cell of the row), each as the SGR codes in effect there,
# "flags;foreground;background" (97;44 is bright white on blue, 5;93;44
# blinking yellow on blue), the distinct ones in order, blank-separated.
e2e_colors() {  # row first last
  e2e_tmux capture-pane -p -e -N -t "$E2E_SESSION" | perl -CSA -e '
    my ($row, $first, $last) = @ARGV;
    my ($fg, $bg, %flags) = (39, 49);
    my (@cells, $n);
    while (my $line = <STDIN>) {
      chomp $line;
      ++$n;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @codes = length $1 ? split(/;/, $1) : (0);
          while (@codes) {
            my $c = shift @codes;
            if ($c == 0) { ($fg, $bg, %flags) = (39, 49) }
            elsif ($c == 38 || $c == 48) {
              my $kind = shift @codes;
              my $v = "$c;$kind;" . join(";", splice(@codes, 0, $kind == 5 ? 1 : 3));
              if ($c == 38) { $fg = $v } else { $bg = $v }
            }
            elsif ($c == 39 || ($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97)) { $fg = $c }
            elsif ($c == 49 || ($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107)) { $bg = $c }
            elsif ($c >= 1 && $c <= 9) { $flags{$c} = 1 }
            elsif ($c == 22) { delete @flags{1, 2} }
            elsif ($c >= 23 && $c <= 29) { delete $flags{$c - 20} }
          }
          next;
        }
        next if $line =~ s/^\e[^A-Za-z]*[A-Za-z]//;
        $line =~ s/^(.)//s;
        push @cells, [$1, join(";", (sort keys %flags), $fg, $bg)] if $n == $row;
      }
    }
    if ($last eq "text") {
      $last = 0;
      for my $i (0 .. $#cells) { $last = $i + 1 if $cells[$i][0] ne " " }
    }
    my (@seen, %have);
    for my $i ($first - 1 .. $last - 1) {
      next if $i > $#cells;
      my $c = $cells[$i][1];
      push @seen, $c unless $have{$c}++;
    }
    print join(" ", @seen), "\n";
  ' "$@"
}

# The colours of a row's text, from column 1 to its last non-blank cell.
e2e_text_colors() {  # row
  e2e_colors "$1" 1 text
}

e2e_assert_colors() {  # row first last expected what
  e2e_assert_eq "$(e2e_colors "$1" "$2" "$3")" "$4" "$5 (row $1, columns $2-$3)"
}

# Each of the rows has its text in the one colour given.
e2e_assert_text_colors() {  # expected what row...
  local expected=$1 what=$2 row
  shift 2
  for row in "$@"; do
    e2e_assert_eq "$(e2e_text_colors "$row")" "$expected" "$what (text of row $row)"
  done
}

# The date and time of a report header ("AS OF 12-22-2026, 05:07:55") as a
# fixed mask, so that whole screens and printouts can be compared.
E2E_STAMP_RE='[0-9]{2}-[0-9]{2}-[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}'
E2E_STAMP_MASK='MM-DD-YYYY, HH:MM:SS'
e2e_mask_stamps() {
  LC_ALL=C sed -E "s/$E2E_STAMP_RE/$E2E_STAMP_MASK/g"
}

# Fails unless the header stamp lies between the two times (seconds since
# the epoch, local time as the program reads its clock).
e2e_assert_stamp_between() {  # stamp earliest latest what
  local stamp=$1 at
  [[ "$stamp" =~ ^([0-9]{2})-([0-9]{2})-([0-9]{4}),\ ([0-9:]{8})$ ]] ||
    e2e_fail "$4: [$stamp] is no date and time"
  at=$(date -d "${BASH_REMATCH[3]}-${BASH_REMATCH[1]}-${BASH_REMATCH[2]} ${BASH_REMATCH[4]}" +%s)
  ((at >= $2 && at <= $3)) || e2e_fail "$4: [$stamp] not within the run ($(date -d "@$2") to $(date -d "@$3"))"
}

# The whole pane against the expected screen on stdin, header stamps
# masked. The capture drops trailing blanks, so neither may have any.
e2e_assert_screen() {  # what
  local expected actual
  expected=$(cat)
  actual=$(e2e_capture | e2e_mask_stamps)
  [[ "$actual" == "$expected" ]] ||
    e2e_fail "$1: the screen differs (< expected, > shown):
$(diff <(echo "$expected") <(echo "$actual") || true)"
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

# The program's process id (the wrapper's child in the pane). A test that
# starts it through a script of its own that execs the real binary names
# that binary.
e2e_program_pid() {  # [binary]
  local shell_pid binary=${1:-$QUOTAMAN_BINARY}
  shell_pid=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
  pgrep -P "$shell_pid" -x "$(basename "$binary" | cut -c1-15)"
}

# The pane terminal's settings as stty -a shows them, read from outside.
e2e_stty_now() {
  stty -a -F "$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_tty}')"
}

# ---- Waiting ---------------------------------------------------------------

# The wall clock in milliseconds, for a run's time.
e2e_now_ms() { date +%s%3N; }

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

# Waits until the pane shows the text with the cursor at ROW, COLUMN: the
# program waits for a key there (it draws the whole screen before any wait).
e2e_wait_prompt() {  # text row column [timeout_s]
  local text=$1 at="$2 $3" deadline=$((SECONDS + ${4:-$E2E_TIMEOUT_S}))
  until [[ "$(e2e_capture)" == *"$text"* && "$(e2e_cursor)" == "$at "* ]]; do
    ((SECONDS < deadline)) || e2e_fail "timed out waiting for [$text] with the cursor at $at (it is at $(e2e_cursor))"
    sleep 0.05
  done
}

# Waits for the program to end and prints its exit status.
e2e_wait_exit() {  # [timeout_s]
  local deadline=$((SECONDS + ${1:-$E2E_RUN_TIMEOUT_S}))
  until [[ -f "$E2E_TMP/status" ]]; do
    ((SECONDS < deadline)) || e2e_fail "the program did not end"
    sleep 0.05
  done
  cat "$E2E_TMP/status"
}

# Waits for the end of the run and checks its exit status, and that no
# board's USERS changed.
e2e_expect_exit() {  # status what [timeout_s]
  local status
  status=$(e2e_wait_exit "${3:-$E2E_RUN_TIMEOUT_S}") || exit 1
  e2e_assert_eq "$status" "$1" "exit status $2"
  e2e_assert_users_unchanged
}

# After the end: has the wrapper write E2E_END_MARK where the cursor was
# left, in the colours in effect, and waits until it shows.
e2e_mark_after_end() {
  [[ -f "$E2E_TMP/status" ]] || e2e_fail "the program has not ended yet"
  : >"$E2E_TMP/mark"
  e2e_wait_for "$E2E_END_MARK"
}

# Waits until Ctrl-Z has stopped the program and its shell has the terminal.
e2e_wait_stopped() {
  e2e_wait_until "the program is stopped" test -e "$E2E_TMP/stopped"
}

# Continues a stopped or background program in the foreground (the
# shell's fg).
e2e_resume() {
  : >"$E2E_TMP/resume"
}

# Another program writes on the terminal while this one is stopped or in
# the background; continued in the foreground (fg), the program must have
# raw mode back and redraw its whole screen over the junk, with the cursor
# where it waits for a key at ROW, COLUMN.
e2e_resume_over_junk() {  # text row column
  printf 'JUNK LEFT BY ANOTHER PROGRAM' >"$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_tty}')"
  e2e_wait_for "JUNK LEFT"
  e2e_resume
  e2e_wait_gone "JUNK LEFT"
  e2e_wait_until "raw mode is back" e2e_terminal_raw
  e2e_wait_prompt "$@"
}

# Continues a stopped program in the background (the shell's bg) and waits
# until the shell has done so.
e2e_background() {
  : >"$E2E_TMP/background"
  e2e_wait_until "the program runs in the background" test -e "$E2E_TMP/backgrounded"
}

# Has the shell kill the stopped or background job (kill %1: SIGTERM, then
# SIGCONT when the job is stopped).
e2e_kill_job() {
  : >"$E2E_TMP/kill"
}

# The first letter of the program's state as ps gives it: R or S running or
# sleeping, T stopped.
e2e_program_state() {  # pid
  ps -o stat= -p "$1" | cut -c1
}

# True when the terminal settings after the program are those before it.
e2e_terminal_restored() {
  [[ -s "$E2E_TMP/stty.before" && -s "$E2E_TMP/stty.after" ]] &&
    cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
}

# The terminal is as the program found it: settings and a visible cursor.
e2e_assert_terminal_restored() {  # what
  e2e_terminal_restored || e2e_fail "terminal settings not restored $1"
  e2e_assert_eq "$(e2e_cursor | cut -d' ' -f3)" 1 "cursor visible $1"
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
