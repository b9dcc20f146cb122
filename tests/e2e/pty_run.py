"""The real program on a pseudo-terminal of 80x25, its output read by pyte
(Debian's python3-pyte), pyte's answers to the program's questions (ESC [ 6 n)
sent back unless told otherwise. For the end-to-end tests in Python."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import sys
import termios
import time

import pyte
import pyte.screens

ROWS, COLUMNS = 25, 80
PROBE = b"\x1b[6n"
STAMP = re.compile(r"[0-9]{2}-[0-9]{2}-[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}")

# pyte's own width of a character, before a test changes it.
normal_width = pyte.screens.wcwidth


def fail(message, rows=()):
    print(f"FAIL: {message}", file=sys.stderr)
    if rows:
        print("---- screen ----", *rows, "----------------", sep="\n", file=sys.stderr)
    sys.exit(1)


def check(condition, message, rows=()):
    if not condition:
        fail(message, rows)


class AnsweringScreen(pyte.Screen):
    """pyte's screen, whose answers to the program's questions go back: whole,
    or (split_s) their first byte and, that many seconds later, the rest, as
    over a slow link."""

    def __init__(self, answer_to, split_s=None):
        super().__init__(COLUMNS, ROWS)
        self.answer_to = answer_to
        self.split_s = split_s

    def set_margins(self, top=None, bottom=None):
        """CSI r without its numbers makes the whole screen the scroll region
        again, and homes the cursor, as any terminal does. pyte reads the
        missing top as 0 and keeps the bottom of the region set before, so
        that after a frame that scrolled rows 1 to 24 the next whole frame
        of 25 rows would scroll once inside the old region."""
        if not top and not bottom:
            self.margins = None
            self.cursor_position()
            return
        super().set_margins(top, bottom)

    def write_process_input(self, data):
        if self.answer_to is None:
            return
        answer = data.encode("ascii")
        if self.split_s is not None and len(answer) > 1:
            os.write(self.answer_to, answer[:1])
            time.sleep(self.split_s)
            answer = answer[1:]
        os.write(self.answer_to, answer)


class Run:
    """The program started in BOARD with ARGUMENTS, on a terminal whose
    characters are WIDTH cells wide (a function like wcwidth); TERM and the
    locale as ENVIRONMENT says (by default xterm in UTF-8); the answers
    split as AnsweringScreen's split_s says."""

    def __init__(self, binary, board, arguments, width=normal_width, answers=True,
                 environment=None, split_s=None):
        pyte.screens.wcwidth = width
        self.output = b""
        self.probe_at = None
        self.first_frame_at = None
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.chdir(board)
            child = {k: v for k, v in os.environ.items()
                     if not k.startswith("LC_") and k != "LANG"}
            child.update(TERM="xterm-256color", LC_ALL="C.UTF-8", QUOTAMAN_SOUND_DEVICE="null")
            child.update(environment or {})
            os.execve(binary, [binary, *arguments], child)
        self.pid, self.fd = pid, fd
        self.screen = AnsweringScreen(fd if answers else None, split_s)
        self.stream = pyte.ByteStream(self.screen)

    def pump(self, timeout_s):
        """Reads what the program writes for at most timeout_s; False once
        the program has ended."""
        ready, _, _ = select.select([self.fd], [], [], timeout_s)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        now = time.monotonic()
        if self.probe_at is None and PROBE in self.output + data:
            self.probe_at = now
        if self.first_frame_at is None and b"\x1b[2J" in data:
            self.first_frame_at = now
        self.output += data
        self.stream.feed(data)
        return True

    def wait_for(self, text, timeout_s=20, quiet_s=0.3):
        """Until the screen shows text and the program has written nothing
        for quiet_s."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            before = len(self.output)
            if not self.pump(quiet_s):
                break
            if len(self.output) == before and any(text in row for row in self.screen.display):
                return
        fail(f"the screen did not come to [{text}]", self.rows())

    def cells(self):
        """The 25x80 grid, cell by cell: the second half of a wide glyph is ''."""
        return [[self.screen.buffer[y][x].data for x in range(COLUMNS)] for y in range(ROWS)]

    def rows(self):
        """The grid as text, the second half of a wide glyph as ¤ (itself
        ambiguous, so never a cell the checks expect)."""
        return [STAMP.sub("MM-DD-YYYY, HH:MM:SS", "".join(c or "¤" for c in row))
                for row in self.cells()]

    def probes(self):
        return self.output.count(PROBE)

    def end(self):
        os.write(self.fd, b"\x03")  # Ctrl-C
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and self.pump(0.1):
            pass
        ended = 0
        while ended == 0 and time.monotonic() < deadline:
            ended, _ = os.waitpid(self.pid, os.WNOHANG)
            if ended == 0:
                time.sleep(0.05)
        if ended == 0:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            fail("the program did not end at Ctrl-C", self.rows())
        os.close(self.fd)


