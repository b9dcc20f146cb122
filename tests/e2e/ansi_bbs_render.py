#!/usr/bin/python3
"""The ANSI-BBS screen as a renderer made for BBS files draws it: the bytes
the program sends with --terminal ansi-bbs, up to the first report page of
the sample board in colour, saved as an .ans file and rendered by Debian's
ansilove into a PNG. Each cell of the picture (8x16 pixels of the PC's
80x25 font) is compared with the same page drawn on a Unicode terminal
(--terminal unicode, read by pyte): a blank cell is its background colour
alone, a glyph shows its foreground colour on its background and nothing
else. The stream holds only ANSI.SYS's sequences and no control byte but
ESC, and TERM=syncterm chooses the same encoding without the option.

The PNG is read by png_pixels.py. Blinking
cannot show in a picture; ansilove draws blinking text like steady text,
and the picture is compared so. ansilove knows no CSI K, with which the
last cell is erased: that cell must only be blank.

Environment (set by CTest): QUOTAMAN_BINARY, QUOTAMAN_SOURCE_DIR.
"""
import os
import re
import shutil
import subprocess
import tempfile

from png_pixels import read_png
from pty_run import COLUMNS, ROWS, Run, check

BINARY = os.environ["QUOTAMAN_BINARY"]
SOURCE_DIR = os.environ["QUOTAMAN_SOURCE_DIR"]
PAGE_PROMPT = "Press ENTER for page no."
ANSWERS = ["--color", "--ratio", "10", "--low", "10", "--new", "20", "--output", "screen",
           "--yes", "--report", "1"]
CELL_WIDTH, CELL_HEIGHT = 8, 16  # ansilove's 80x25 font at 8 bits

# The PC's 16 colours as a VGA card shows them, by the PC's numbers (blue is
# 1, red 4, brown 6).
VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# pyte's colour names (ANSI's order, red first) as the PC's numbers.
PC_COLOUR = {"black": 0, "red": 4, "green": 2, "brown": 6, "blue": 1, "magenta": 5,
             "cyan": 3, "white": 7}

# ANSI.SYS's sequences, the only ones a BBS terminal is sent.
SEQUENCE = re.compile(rb"\x1b\[([0-9;]*)([A-Za-z])")
SGR_CODES = {0, 1, 5, *range(30, 38), *range(40, 48)}


def ansi_sys_mistakes(stream):
    """What in the stream is not ANSI.SYS's: other sequences, control bytes."""
    mistakes = []
    rest = SEQUENCE.sub(b"", stream)
    for byte in set(rest):
        if byte < 0x20 or byte == 0x7F:
            mistakes.append(f"control byte 0x{byte:02X}")
    for parameters, final in SEQUENCE.findall(stream):
        final = final.decode()
        codes = [int(p) for p in parameters.split(b";") if p] if parameters else []
        if final == "m" and set(codes) <= SGR_CODES:
            continue
        if final == "H" and len(codes) <= 2 and b"?" not in parameters:
            continue
        if final == "C" and len(codes) <= 1:
            continue
        if (final, parameters) in (("J", b"2"), ("K", b"")):
            continue
        mistakes.append(f"CSI {parameters.decode()} {final}")
    return sorted(set(mistakes))


def expected_cells(run):
    """Each cell of the Unicode terminal's page: glyph or blank, and its
    colours as VGA shows them (a bright foreground is pyte's bold)."""
    cells = []
    for y in range(ROWS):
        row = []
        for x in range(COLUMNS):
            cell = run.screen.buffer[y][x]
            foreground = PC_COLOUR.get(cell.fg, 7) + (8 if cell.bold else 0)
            background = PC_COLOUR.get(cell.bg, 0)
            row.append((cell.data not in (" ", "\u00a0", ""), VGA[foreground], VGA[background]))
        cells.append(row)
    return cells


def picture_mistakes(rows, cells):
    mistakes = []
    for y in range(ROWS):
        for x in range(COLUMNS):
            glyph, foreground, background = cells[y][x]
            seen = {rows[y * CELL_HEIGHT + dy][x * CELL_WIDTH + dx]
                    for dy in range(CELL_HEIGHT) for dx in range(CELL_WIDTH)}
            if (y, x) == (ROWS - 1, COLUMNS - 1):
                # The last cell is erased (CSI K), never written: a glyph
                # there would make a PC's console scroll. ansilove knows no
                # CSI K and leaves the cell as its canvas; blank all the same.
                right = not glyph and len(seen) == 1
            elif glyph and foreground != background:
                right = foreground in seen and seen <= {foreground, background}
            else:
                right = seen == {background}
            if not right:
                colours = ", ".join(f"{c:06X}" for c in sorted(seen))
                mistakes.append(f"row {y + 1} column {x + 1}: "
                                f"{'glyph' if glyph else 'blank'} {foreground:06X} on "
                                f"{background:06X} expected, the picture has {colours}")
    return mistakes


def run_to_first_page(board, arguments, environment=None):
    run = Run(BINARY, board, [*arguments, *ANSWERS], environment=environment)
    run.wait_for(PAGE_PROMPT)
    run.end()
    return run


def main():
    directory = tempfile.mkdtemp(prefix="quotaman-ansi.")
    try:
        board = os.path.join(directory, "board")
        os.mkdir(board)
        shutil.copy(os.path.join(SOURCE_DIR, "sample/USERS"), board)

        unicode_run = run_to_first_page(board, ["--terminal", "unicode"])
        cells = expected_cells(unicode_run)
        bbs_run = run_to_first_page(board, ["--terminal", "ansi-bbs"])
        stream = bbs_run.output
        mistakes = ansi_sys_mistakes(stream)
        check(not mistakes, "sent to an ANSI-BBS terminal: " + "; ".join(mistakes))
        check(b"\x1b[K" in stream, "the last cell erased")
        by_name = run_to_first_page(board, [], environment={"TERM": "syncterm"})
        check(not ansi_sys_mistakes(by_name.output) and by_name.probes() == 0,
              "TERM=syncterm chooses the ANSI-BBS encoding")

        page = os.path.join(directory, "page.ans")
        picture = os.path.join(directory, "page.png")
        with open(page, "wb") as out:
            out.write(stream)
        subprocess.run(["ansilove", "-q", "-o", picture, page], check=True,
                       stdout=subprocess.DEVNULL)
        width, height, rows = read_png(picture)
        check(width == COLUMNS * CELL_WIDTH and height >= ROWS * CELL_HEIGHT,
              f"a picture of {width}x{height} pixels")
        mistakes = picture_mistakes(rows, cells)
        check(not mistakes, f"{len(mistakes)} cells of {ROWS * COLUMNS} wrong in the picture:\n"
              + "\n".join(mistakes[:40]), unicode_run.rows())
        glyphs = sum(glyph for row in cells for glyph, _, _ in row)
        colours = len({(f, b) for row in cells for _, f, b in row})
        print(f"ok: {ROWS * COLUMNS} cells as the screen shows them ({glyphs} glyphs, "
              f"{colours} colour pairs), {len(stream)} bytes of ANSI.SYS")
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()
