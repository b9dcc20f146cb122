#!/usr/bin/env python3
"""Runs a quotaman binary through a fixed set of whole runs on the sample
board and keeps every byte it puts out, so that two builds can be compared
byte for byte (scripts/compare-runs.sh).

    bench/sample_runs.py BINARY OUTDIR

Each run starts on a fresh copy of sample/USERS in OUTDIR/NAME/, with the
clock frozen by libfaketime (Debian's faketime) where it is installed, so
that the time stamps on the screens and the printer are the same every run.
What is kept, per run, in OUTDIR/NAME/: the bytes the program wrote to its
terminal or standard output (out), its standard error where it is a pipe
(err), its exit status (status), and every file it left in the board's
directory (LPT1 and the report files).

The runs on a pseudo-terminal of 80x25 type each answer, with its ENTER,
once the output has been quiet for a while, as a sysop would; one kind
answers the terminal's cursor question (ESC [ 6 n) as a narrow-glyph
terminal does, the other never answers it. The piped runs give the same
keys all at once; the unattended runs answer everything by options."""
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import fcntl
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(ROOT, "sample", "USERS")
FAKETIME_LIBS = [
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
    "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
]
PROBE = b"\x1b[6n"
QUIET_S = 0.4
RUN_LIMIT_S = 60

# colour, output and report of each dialog run; every run answers a ratio
# limit of 10, a LOW level of 10 and a NEW level of 20.
DIALOGS = {
    "color-screen-1": ("y", "S", "1"),
    "mono-printer-2": ("n", "P", "2"),
    "color-both-3": ("y", "B", "3"),
}
UNATTENDED = {
    "quiet-1": ["-q", "--mono", "--ratio", "10", "--low", "10", "--new", "20", "--output",
                "screen", "--report", "1", "--yes", "--pages"],
    "files-1": ["-q", "--mono", "--ratio", "10", "--low", "10", "--new", "20", "--output",
                "both", "--report", "1", "--yes", "--pages", "--csv", "callers.csv",
                "--json", "callers.json", "--bulletin", "BLT-PCB", "--bulletin-format",
                "pcboard"],
    "files-ansi-3": ["-q", "--color", "--ratio", "5", "--low", "10", "--new", "20", "--output",
                     "screen", "--report", "3", "--yes", "--pages", "--bulletin", "BLT-ANSI",
                     "--bulletin-format", "ansi", "--bulletin-sort", "ratio"],
    "files-plain-2": ["-q", "--mono", "--ratio", "10", "--low", "30", "--new", "20", "--output",
                      "screen", "--report", "2", "--yes", "--pages", "--bulletin", "BLT-TXT",
                      "--bulletin-format", "plain"],
}


def dialog_keys(color, output, report):
    return [color, "", "10", "10", "20", output, "Y", report]


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8", QUOTAMAN_SOUND_DEVICE="null")
    for lib in FAKETIME_LIBS:
        if os.path.exists(lib):
            env.update(LD_PRELOAD=lib, FAKETIME="2026-12-25 12:00:00", DONT_FAKE_MONOTONIC="1")
            break
    return env


def fresh_board(outdir, name):
    board = os.path.join(outdir, name)
    shutil.rmtree(board, ignore_errors=True)
    os.makedirs(board)
    shutil.copy(SAMPLE, os.path.join(board, "USERS"))
    return board


def keep(board, out, err, status):
    with open(os.path.join(board, "out"), "wb") as f:
        f.write(out)
    if err is not None:
        with open(os.path.join(board, "err"), "wb") as f:
            f.write(err)
    with open(os.path.join(board, "status"), "w") as f:
        f.write(f"{status}\n")


def on_terminal(binary, board, keys, answers):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(board)
        os.execve(binary, [binary, "--sound", "off"], environment())
    output = b""
    answered = 0
    pending = list(keys)
    deadline = time.monotonic() + RUN_LIMIT_S
    quiet_since = time.monotonic()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            output += data
            quiet_since = time.monotonic()
            if answers:
                while output.count(PROBE) > answered:
                    os.write(fd, b"\x1b[1;2R")
                    answered += 1
            continue
        if time.monotonic() - quiet_since >= QUIET_S:
            key = pending.pop(0) if pending else ""
            os.write(fd, key.encode() + b"\r")
            quiet_since = time.monotonic()
    else:
        os.kill(pid, signal.SIGKILL)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return output, os.waitstatus_to_exitcode(status)


def piped(binary, board, arguments, keys):
    run = subprocess.run([binary, "--sound", "off", *arguments], cwd=board, env=environment(),
                         input=keys, capture_output=True, timeout=RUN_LIMIT_S)
    return run.stdout, run.stderr, run.returncode


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: bench/sample_runs.py BINARY OUTDIR")
    binary, outdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    for name, answers in DIALOGS.items():
        keys = dialog_keys(*answers)
        for kind, answering in (("answering", True), ("silent", False)):
            board = fresh_board(outdir, f"{name}-{kind}")
            out, status = on_terminal(binary, board, keys, answering)
            keep(board, out, None, status)
        board = fresh_board(outdir, f"{name}-piped")
        typed = ("\n".join(keys) + "\n" * 12).encode()
        keep(board, *piped(binary, board, [], typed))
    for name, arguments in UNATTENDED.items():
        board = fresh_board(outdir, name)
        keep(board, *piped(binary, board, arguments, b""))


if __name__ == "__main__":
    main()
