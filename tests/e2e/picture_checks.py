"""What the checks of a bulletin's pictures share: the bulletin's lines as
the screen shows them, the PC's palette, a PNG's pixels, and the list of the
checks that failed."""
import re
import sys

from png_pixels import read_png

# The PC's text palette as the VGA draws it.
PALETTE = {
    "blue": (0x00, 0x00, 0xAA),
    "light magenta": (0xFF, 0x55, 0xFF),
    "yellow": (0xFF, 0xFF, 0x55),
    "black": (0x00, 0x00, 0x00),
    "light grey": (0xAA, 0xAA, 0xAA),
}


def bulletin_lines(path):
    """The bulletin's lines without their colour codes (PCBoard's or ANSI's),
    in the PC's character set."""
    data = open(path, "rb").read()
    text = re.sub(rb"@X[0-9A-F]{2}|\x1b\[[0-9;]*m", b"", data)
    lines = text.split(b"\r\n")
    assert lines[-1] == b"", "the bulletin ends with a line end and its colour reset"
    return [line.decode("cp437") for line in lines[:-1]]


class Picture:
    """A PNG's size and its pixels, each as (red, green, blue)."""

    def __init__(self, path):
        self.width, self.height, self._rows = read_png(path)

    def pixel(self, x, y):
        return tuple(self._rows[y][x].to_bytes(3, "big"))


class Failures:
    """The checks of a picture that failed, each by what it checked."""

    def __init__(self, picture):
        self.picture = picture
        self.failed = []

    def check(self, what, condition):
        if not condition:
            self.failed.append(what)

    def report(self):
        """Prints the first 20 failures; the exit status, 1 for any."""
        for failure in self.failed[:20]:
            print(f"{self.picture}: {failure}", file=sys.stderr)
        return 1 if self.failed else 0
