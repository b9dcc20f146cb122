#!/usr/bin/python3
"""The kind of screen each terminal name gets, on a real pseudo-terminal of
80x25 read by pyte, the program's standard input that terminal too, as at a
login: TERM in any case, terminfo's names of ANSI.SYS, and a dumb terminal.
Each run is stopped at the first question. Checked, by the bytes sent:
  - a dumb terminal (TERM=dumb, DUMB): the plain text, line by line, with
    no escape sequence at all: no cursor addressing, no cursor hiding, no
    question about the glyphs' width; the answer typed as a line, and the
    question written with it once done;
  - ANSI.SYS's names (ansi in capitals, ansi.sys, ansi.sysk, ansi80x25):
    the ANSI-BBS screen: cursor addressing, no cursor hiding, no question;
  - xterm in capitals, as xterm: the Unicode screen, the cursor hidden and
    the glyphs' width asked.

Environment (set by CTest): QUOTAMAN_BINARY, QUOTAMAN_SOURCE_DIR.
"""
import os
import shutil
import tempfile
import time

from pty_run import Run, check

BINARY = os.environ["QUOTAMAN_BINARY"]
SOURCE_DIR = os.environ["QUOTAMAN_SOURCE_DIR"]

QUESTION = b"Do you want color (Y or N) ?"
HIDE_CURSOR = b"\x1b[?25l"
PROBE = b"\x1b[6n"
ADDRESS = b"\x1b[H"


def first_question(board, term, plain):
    """The bytes the program sends until its first question, and a moment
    more, with TERM set to term. Plain text shows a line once it is done,
    so there the question is answered first (N and ENTER, typed as a line
    on the terminal in its usual mode)."""
    run = Run(BINARY, board, [], environment={"TERM": term})
    if plain:
        run.pump(1.0)
        os.write(run.fd, b"N\r")
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and QUESTION not in run.output:
        if not run.pump(0.2):
            break
    run.pump(0.3)
    output = run.output
    run.end()
    check(QUESTION in output, f"TERM={term}: no colour question in {output[-300:]!r}")
    return output


def main():
    board = tempfile.mkdtemp(prefix="quotaman-e2e-terms.")
    try:
        shutil.copy(os.path.join(SOURCE_DIR, "sample", "USERS"), board)
        cases = [
            ("dumb", "plain"), ("DUMB", "plain"), ("Dumb", "plain"),
            ("ANSI", "ansi-bbs"), ("ansi.sys", "ansi-bbs"), ("ansi.sysk", "ansi-bbs"),
            ("ansi80x25", "ansi-bbs"), ("SyncTERM", "ansi-bbs"),
            ("XTERM", "unicode"), ("xterm", "unicode"),
        ]
        for term, kind in cases:
            output = first_question(board, term, kind == "plain")
            if kind == "plain":
                check(b"\x1b" not in output,
                      f"TERM={term}: an escape sequence on a dumb terminal: {output[:200]!r}")
                check(QUESTION + b" N\r\n" in output,
                      f"TERM={term}: the question and its answer not as a line: {output[:200]!r}")
            elif kind == "ansi-bbs":
                check(ADDRESS in output, f"TERM={term}: no cursor addressing")
                check(HIDE_CURSOR not in output, f"TERM={term}: the cursor hidden on ANSI.SYS")
                check(PROBE not in output, f"TERM={term}: an ANSI-BBS terminal was asked")
            else:
                check(HIDE_CURSOR in output, f"TERM={term}: the cursor not hidden on xterm")
                check(PROBE in output, f"TERM={term}: the glyphs' width not asked")
            print(f"TERM={term}: {kind}")
    finally:
        shutil.rmtree(board, ignore_errors=True)


main()
