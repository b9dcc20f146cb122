#!/usr/bin/env python3
"""Checks a browser's screenshot of the HTML bulletin against the ANSI
bulletin's grid of the same report.

usage: bulletin_page_picture.py ANSI_BULLETIN SCREENSHOT.png

The page draws the bulletin as a grid of 79 columns and rows of 16 pixels,
from the top left corner; the width of a column is the font's, measured on
the count line, whose blue runs to column 79. For the title, two detail
lines (the first and the one whose ratio overflows the report's field),
the rule and the count line, every cell must be painted in the ANSI
bulletin's background, and hold ink in its foreground exactly where the
ANSI bulletin's cell holds a character: a blank cell holds none. The PNG and
the ANSI bulletin's lines are read by picture_checks.py.
"""
import sys

from picture_checks import PALETTE, Failures, Picture, bulletin_lines

ROW_HEIGHT = 16
COLUMNS = 79
# The glyphs are smoothed at their edges, and a thin stroke (the rule's
# underscores) is never drawn at full strength: a cell's ink is a mix of its
# background and its foreground, so the pixel that goes furthest from the
# background toward the foreground must go at least STRENGTH of the way,
# and no further than OFF_LINE from the straight way between the two.
STRENGTH = 0.4
OFF_LINE = 40


def toward(pixel, background, foreground):
    """How far the pixel goes from the background toward the foreground (0
    to 1), and how far it lies off the way between them."""
    way = [f - b for f, b in zip(foreground, background)]
    length = sum(w * w for w in way)
    t = sum((p - b) * w for p, b, w in zip(pixel, background, way)) / length
    off = max(abs(p - (b + t * w)) for p, b, w in zip(pixel, background, way))
    return t, off


def main():
    bulletin, picture = sys.argv[1], sys.argv[2]
    lines = bulletin_lines(bulletin)
    image = Picture(picture)
    width, height, pixel = image.width, image.height, image.pixel
    failures = Failures(picture)
    check = failures.check

    blue = PALETTE["blue"]
    count = len(lines) - 1
    check(f"the screenshot holds the {len(lines)} rows", height >= len(lines) * ROW_HEIGHT + 8)
    if failures.failed:
        return failures.report()
    # The columns' width: the count line is blue up to the end of column 79.
    middle = count * ROW_HEIGHT + ROW_HEIGHT // 2
    right = max(x for x in range(width) if pixel(x, middle) == blue)
    cell = (right + 1) / COLUMNS
    check(f"a column {cell:.2f} pixels wide", 6 <= cell <= 12)
    for y in (len(lines) * ROW_HEIGHT + 4,):
        check("black below the list", pixel(2, y) == PALETTE["black"])

    def cell_check(what, row, column, foreground):
        x0, x1 = round(column * cell) + 1, round((column + 1) * cell) - 1
        y0, y1 = row * ROW_HEIGHT, (row + 1) * ROW_HEIGHT
        pixels = [pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]
        background = max(set(pixels), key=pixels.count)
        check(f"{what}: cell {column} of row {row} background {background}", background == blue)
        ink = [p for p in pixels if p != background]
        char = lines[row][column] if column < len(lines[row]) else " "
        if char == " ":
            check(f"{what}: blank cell {column} of row {row} holds ink", not ink)
        else:
            mixes = [toward(p, background, PALETTE[foreground]) for p in ink]
            strongest = max((t for t, off in mixes if off <= OFF_LINE), default=0)
            check(f"{what}: cell {column} of row {row} ({char!r}) has no {foreground} ink"
                  f" (at most {strongest:.2f} of the way)", strongest >= STRENGTH)

    detail = next(i for i, line in enumerate(lines) if line[:4].strip().isdigit())
    overflow = next(i for i, line in enumerate(lines) if "150:1" in line)
    checked = [("the title", 0, "light magenta"), ("the first detail line", detail, "yellow"),
               ("the ratio of 150", overflow, "yellow"), ("the rule", count - 1, "yellow"),
               ("the count line", count, "yellow")]
    for what, row, foreground in checked:
        for column in range(COLUMNS):
            cell_check(what, row, column, foreground)
    return failures.report()


if __name__ == "__main__":
    sys.exit(main())
