#!/usr/bin/python3
"""The screen in a terminal that draws East Asian Ambiguous glyphs two cells
wide, as xterm -cjk_width, VTE's ambiguous-width setting, PuTTY and mintty
do: the real program on a pseudo-terminal of 80x25, its output fed to
pyte (Debian's python3-pyte) with the width of every ambiguous character
made 2, and pyte's own answer to ESC [ 6 n (where is the cursor?) sent back
as the terminal's. The same runs in a pyte of normal width.

The board's callers have names full of PC glyphs, so that the first report
page holds many of them. Checked, each run stopped at the first page's
prompt:
  - normal width: the page shows the report lines worked out here from the
    callers, in the PC's real glyphs; the program asked once;
  - wide: the grid is the normal one cell for cell, with every ambiguous
    glyph replaced by its stand-in (src/terminal/terminal_glyphs.h): no
    cell out of place, no ambiguous glyph, no half of a wide one; asked
    again after a stop and a resume, and still the same grid;
  - --glyphs narrow on a normal terminal: the same stand-ins, nothing asked;
  - --glyphs unicode on a wide terminal: nothing asked, the real glyphs
    sent (which is how many cells end up wrong there);
  - a terminal that does not answer: the real glyphs, the first frame
    sent with the question, not after waiting for the answer;
  - a terminal whose answer comes in two pieces 120 ms apart: no byte of
    it typed into the ratio question, the width it says still taken.

Environment (set by CTest): QUOTAMAN_BINARY, QUOTAMAN_SOURCE_DIR,
QUOTAMAN_TOOLS_DIR.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unicodedata

from pty_run import Run, check, normal_width

BINARY = os.environ["QUOTAMAN_BINARY"]
SOURCE_DIR = os.environ["QUOTAMAN_SOURCE_DIR"]
TOOLS_DIR = os.environ["QUOTAMAN_TOOLS_DIR"]
PAGE_PROMPT = "Press ENTER for page no."
ANSWERS = ["--mono", "--ratio", "10", "--low", "10", "--new", "20", "--output", "screen",
           "--yes", "--report", "1"]

# The PC's glyphs of the control range (IBM's code page 437 as the screen
# draws it); the bytes from 0x80 up are Python's cp437 codec.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(byte):
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


def narrow_stand_ins():
    """The program's table of stand-ins, by the glyph each stands in for."""
    path = os.path.join(SOURCE_DIR, "src/terminal/terminal_glyphs.h")
    text = open(path, encoding="utf-8").read()
    table = text[text.index("narrowStandIns[] = {"):]
    table = table[:table.index("};")]
    stand_ins = {glyph(int(byte, 16)): char
                 for byte, char in re.findall(r"\{0x([0-9A-F]{2}), '(.)'\}", table)}
    assert len(stand_ins) == 112, f"{len(stand_ins)} stand-ins read from {path}"
    return stand_ins


def ambiguous(char):
    return unicodedata.east_asian_width(char) == "A"


# ---- The board -------------------------------------------------------------

# name (bytes, as the USERS maker takes them), level, times on, uploads,
# downloads: every one above the ratio limit of 10, so that page 1 is full.
CALLERS = [
    (b"\xC9\xCD\xCD\xBB BOXED IN \xC8\xCD\xCD\xBC", 10, 12, 1, 45),
    (b"\xDA\xC4\xBF SINGLE \xC0\xC4\xD9 LINES", 30, 640, 3, 45),
    (b"\xB0\xB1\xB2\xDB SHADES \xDB\xB2\xB1\xB0", 30, 17, 0, 12),
    (b"\x18\x19\x1A\x1B ARROW KEYS \x1E\x1F", 20, 5, 2, 40),
    (b"\x01\x02\x03\x04\x05\x06 CARD SHARP", 30, 38, 2, 60),
    (b"CAF\x82 \x85 LA CR\x88ME \x87\x81", 30, 120, 9, 100),
    (b"\xE0\xE1\xE2\xE3\xE4 GREEK \xE5\xE6\xE7", 10, 71, 5, 72),
    (b"\xF1\xF2\xF3 MATH \xF6\xF7\xF8\xFB\xFD", 30, 66, 0, 37),
    (b"\xAB\xAC HALF AND QUARTER", 30, 77, 7, 84),
    (b"\xC6\xCE\xD8\xCB\xCA CROSSINGS", 20, 6, 0, 25),
    (b"\xA8QU\x90 \xADOLE\xA0 \xA4", 10, 52, 8, 91),
    (b"PLAIN ASCII CALLER", 30, 88, 4, 44),
    (b"\xDC\xDF\xDD\xDE HALF BLOCKS \xFE", 10, 40, 0, 14),
    (b"\x0E\x0F\x14\x15 MUSIC SUN", 20, 7, 4, 48),
    (b"\xB3\xBA\xB5\xB6\xB9\xBC\xC7\xCC END", 30, 58, 11, 121),
    (b"ON PAGE TWO \xEC\xEF\xF0", 10, 36, 3, 35),
]


def make_board(directory):
    lines = []
    for name, level, times, up, down in CALLERS:
        escaped = "".join(chr(b) if 0x20 < b < 0x7F and b not in b"\\|" else f"\\x{b:02X}"
                          for b in name)
        lines.append(f"{escaped} | {level} | {times} | {up} | {down}\n")
    listing = os.path.join(directory, "callers.txt")
    with open(listing, "w", encoding="ascii") as out:
        out.writelines(lines)
    subprocess.run([os.path.join(TOOLS_DIR, "quotaman-mkusers"), "-o",
                    os.path.join(directory, "USERS"), listing],
                   check=True, stdout=subprocess.DEVNULL)
    os.remove(listing)


def report_lines():
    """The first page's lines, worked out from the callers: the ratio is the
    downloads over the uploads, rounded down (the downloads alone without
    uploads), fields right-aligned as the report prints them."""
    lines = []
    for record, (name, level, times, up, down) in enumerate(CALLERS, start=1):
        ratio = down if up == 0 else down // up
        ratio_text = f"{ratio:2d}" if ratio <= 99 else f"%{ratio} "
        shown = "".join(glyph(b) for b in name).ljust(25)
        lines.append(f"{record:4d}  {shown}{up:4d}    {down:4d}    {level:4d}    "
                     f"{ratio_text}:1    {times:4d}")
    return lines[:15]


# ---- Checks ----------------------------------------------------------------

def wide_width(char):
    return 2 if ambiguous(char) else normal_width(char)


def first_page(board, wide, answers=True, options=()):
    run = Run(BINARY, board, [*options, *ANSWERS], wide_width if wide else normal_width,
              answers=answers)
    run.wait_for(PAGE_PROMPT)
    return run


def out_of_place(rows, expected):
    return sum(a != b for row, want in zip(rows, expected) for a, b in zip(row, want))


def main():
    stand_ins = narrow_stand_ins()
    board = tempfile.mkdtemp(prefix="quotaman-wide.")
    try:
        make_board(board)
        lines = report_lines()

        # Normal width: the real glyphs, the report lines as worked out.
        run = first_page(board, wide=False)
        normal = run.rows()
        run.end()
        check(run.probes() == 1, f"asked {run.probes()} times where to find the cursor", normal)
        check([r.rstrip() for r in normal if r.rstrip() in lines] == lines,
              "the page shows the report lines in the real glyphs", normal + ["expected:"] + lines)
        glyphs = sum(ambiguous(c) for row in normal for c in row)
        check(glyphs >= 60, f"only {glyphs} ambiguous glyphs on the page", normal)

        expected = ["".join(stand_ins.get(c, c) for c in row) for row in normal]
        check(all(not ambiguous(c) for row in expected for c in row),
              "every ambiguous glyph of the page has a stand-in", expected)

        # Wide: the same grid with the stand-ins, also after a resume.
        run = first_page(board, wide=True)
        wide = run.rows()
        check(run.probes() == 1, f"asked {run.probes()} times at the start", wide)
        check(wide == expected,
              f"{out_of_place(wide, expected)} cells out of place", wide + ["expected:"] + expected)
        os.kill(run.pid, signal.SIGTSTP)  # no job control here: stopped and continued at once
        deadline = time.monotonic() + 10
        while run.probes() < 2 and time.monotonic() < deadline:
            run.pump(0.1)
        run.wait_for(PAGE_PROMPT)
        resumed = run.rows()
        run.end()
        check(run.probes() == 2, f"asked {run.probes()} times after a resume", resumed)
        check(resumed == expected, f"after the resume {out_of_place(resumed, expected)} cells "
              "out of place", resumed + ["expected:"] + expected)

        # Forced either way: nothing asked.
        run = first_page(board, wide=False, options=["--glyphs", "narrow"])
        forced = run.rows()
        run.end()
        check(run.probes() == 0, "--glyphs narrow asks nothing", forced)
        check(forced == expected, f"--glyphs narrow: {out_of_place(forced, expected)} cells "
              "out of place", forced + ["expected:"] + expected)

        run = first_page(board, wide=True, options=["--glyphs", "unicode"])
        debris = run.rows()
        run.end()
        check(run.probes() == 0, "--glyphs unicode asks nothing", debris)
        wrong = out_of_place(debris, expected)
        check(wrong > 0, "the real glyphs on a wide terminal push the rows out of place", debris)

        # No answer: one cell, and the first frame at once, not after the
        # answer's time.
        run = first_page(board, wide=False, answers=False)
        unanswered = run.rows()
        run.end()
        check(unanswered == normal, "without an answer the real glyphs",
              unanswered + ["expected:"] + normal)
        waited = run.first_frame_at - run.probe_at
        check(waited < 0.1, f"the first frame came {waited:.3f} s after the question")

        # An answer split over a slow link, its first byte 120 ms before the
        # rest: none of it is typed into the first answer.
        for wide in (False, True):
            ratio = ANSWERS.index("--ratio")
            run = Run(BINARY, board, ANSWERS[:ratio] + ANSWERS[ratio + 2:],
                      wide_width if wide else normal_width, split_s=0.12)
            run.wait_for("10:1 ratio")
            os.write(run.fd, b"12\r")
            run.wait_for("USER records scanned")
            split = run.rows()
            run.end()
            check(split[1].startswith("Users Ratio >  12 :1 "),
                  "the split answer was typed as keys into the ratio", split)
            if wide:
                check(all(not ambiguous(c) for row in split for c in row),
                      "a split answer of two cells: the stand-ins", split)

        print(f"ok: {glyphs} ambiguous glyphs on the page; on a wide terminal 0 cells out of "
              f"place with the stand-ins, {wrong} with the real glyphs; no answer: the first "
              f"frame {waited * 1000:.0f} ms after the question")
    finally:
        shutil.rmtree(board, ignore_errors=True)


if __name__ == "__main__":
    main()
