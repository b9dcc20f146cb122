#!/usr/bin/env bash
# The sound as the session wants it: --sound bell puts exactly two BEL
# bytes on the terminal (the beeps), auto does so over SSH, off and auto on
# a local terminal put none, and a plain-text run never gets one; the tones
# keep their time in every case. tmux swallows BEL, so these runs are on a
# pseudo-terminal of a small python driver that keeps every byte.
source "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null || e2e_fail "python3 is missing"

# Every answer given and no key to come: the whole report, 2.69 s of tones.
answers=(--mono --ratio 0 --low 10 --new 20 --yes --report 1)
# ---- The terminal's bell.
cat >"$E2E_TMP/pty_run.py" <<'PY'
# Runs the command on a pseudo-terminal of 80x25, standard input /dev/null,
# and keeps every byte it writes; prints the exit status. Bounded: a run
# past 20 s is killed.
import os, pty, signal, struct, sys, termios, fcntl, select, time
out_path, argv = sys.argv[1], sys.argv[2:]
pid, fd = pty.fork()
if pid == 0:
    null = os.open("/dev/null", os.O_RDONLY)
    os.dup2(null, 0)
    os.execvp(argv[0], argv)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
data = b""
deadline = time.time() + 20
while time.time() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.1)
    if ready:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
else:
    os.kill(pid, signal.SIGKILL)
_, status = os.waitpid(pid, 0)
open(out_path, "wb").write(data)
print(os.waitstatus_to_exitcode(status))
PY

# The BEL bytes a run on the pseudo-terminal wrote, with the environment
# given; checks status 0 and the tones' time.
bells_of() {  # what env-assignments... -- arguments...
  local what=$1
  shift
  local environment=()
  while [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  shift
  local started status took
  started=$(e2e_now_ms)
  status=$(cd "$board" && env -u SSH_CONNECTION -u SSH_TTY QUOTAMAN_SOUND_DEVICE=null \
    ${environment[@]+"${environment[@]}"} \
    python3 "$E2E_TMP/pty_run.py" "$E2E_TMP/pty.out" "$QUOTAMAN_BINARY" "$@")
  took=$(($(e2e_now_ms) - started))
  e2e_assert_eq "$status" 0 "exit status $what"
  ((took >= 2600)) || e2e_fail "$what: the run took $took ms, less than its 2.69 s of tones"
  e2e_assert_users_unchanged
  tr -cd '\007' <"$E2E_TMP/pty.out" | wc -c
}

board=$(e2e_sample_board)
e2e_assert_eq "$(bells_of "--sound bell" -- --sound bell "${answers[@]}" --output screen)" 2 \
  "BEL bytes with --sound bell"
e2e_assert_eq "$(bells_of "auto over SSH" SSH_CONNECTION="10.0.0.2 50000 10.0.0.1 22" -- \
  "${answers[@]}" --output screen)" 2 "BEL bytes with auto over SSH"
e2e_assert_eq "$(bells_of "auto locally" -- "${answers[@]}" --output screen)" 0 \
  "BEL bytes with auto on a local terminal"
e2e_assert_eq "$(bells_of "--sound off" SSH_TTY=/dev/pts/9 -- --sound off "${answers[@]}" \
  --output screen)" 0 "BEL bytes with --sound off"

# Plain text never holds a BEL, asked for or not.
(cd "$board" && "$QUOTAMAN_BINARY" --sound bell "${answers[@]}" --output screen \
  </dev/null >"$E2E_TMP/plain.txt") || e2e_fail "the plain-text run failed"
e2e_assert_users_unchanged
[[ -s "$E2E_TMP/plain.txt" ]] || e2e_fail "no plain text"
e2e_assert_eq "$(tr -cd '\007' <"$E2E_TMP/plain.txt" | wc -c)" 0 "BEL bytes in plain text"
echo "ok"
