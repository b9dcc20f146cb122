#!/usr/bin/env python3
"""Checks ansilove's picture of a bulletin against the bulletin itself.

usage: bulletin_picture.py BULLETIN PICTURE.png [plain]

The picture must be 80 character cells wide and have one text row for each
line of the bulletin, and these cells must have the screen report's
colours: the title's letters light magenta on blue, a detail line's ratio
and the count line yellow on blue; with "plain", the renderer's own light
grey on black, as the plain form has no colours. The PNG and the bulletin
are read by picture_checks.py; ansilove draws cells of 8 x 16 pixels.
"""
import re
import sys

from picture_checks import PALETTE, Failures, Picture, bulletin_lines

CELL_WIDTH, CELL_HEIGHT = 8, 16



def cell_colours(pixel, column, row):
    """The background (the commonest colour) and the foreground (the other
    one, or None for a blank cell) of a character cell."""
    counts = {}
    for y in range(row * CELL_HEIGHT, (row + 1) * CELL_HEIGHT):
        for x in range(column * CELL_WIDTH, (column + 1) * CELL_WIDTH):
            colour = pixel(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    ranked = sorted(counts, key=counts.get, reverse=True)
    assert len(ranked) <= 2, f"cell {column},{row} has {len(ranked)} colours"
    return ranked[0], (ranked[1] if len(ranked) > 1 else None)


def main():
    bulletin, picture = sys.argv[1], sys.argv[2]
    plain = sys.argv[3:] == ["plain"]
    background = "black" if plain else "blue"
    title_colour = "light grey" if plain else "light magenta"
    text_colour = "light grey" if plain else "yellow"
    lines = bulletin_lines(bulletin)
    image = Picture(picture)
    width, height, pixel = image.width, image.height, image.pixel
    failures = Failures(picture)
    check = failures.check

    check(f"80 cells wide, not {width / CELL_WIDTH}", width == 80 * CELL_WIDTH)
    check(f"{len(lines)} text rows, not {height / CELL_HEIGHT}", height == len(lines) * CELL_HEIGHT)

    def check_cells(what, row, columns, foreground):
        for column in columns:
            if lines[row][column] == " ":
                continue
            back, fore = cell_colours(pixel, column, row)
            check(f"{what}: cell {column} of row {row} background {back}",
                  back == PALETTE[background])
            check(f"{what}: cell {column} of row {row} foreground {fore}",
                  fore == PALETTE[foreground])

    title = lines[0]
    check_cells("the title", 0, range(len(title) - len(title.lstrip()), len(title.rstrip())),
                title_colour)
    detail = next(i for i, line in enumerate(lines) if re.match(r"[ 0-9]{3}[0-9]  ", line))
    ratio_end = lines[detail].index(":1", 55)
    check_cells("a detail line's ratio", detail, range(55, ratio_end + 2), text_colour)
    count = len(lines) - 1
    check(f"the last line is the count line: {lines[count]!r}",
          lines[count].rstrip().endswith("USER records scanned."))
    check_cells("the count line", count, range(len(lines[count].rstrip())), text_colour)
    # A blank cell of the painted line is blue too.
    back, fore = cell_colours(pixel, 78, count)
    check(f"the count line painted to column 79: {back} {fore}",
          back == PALETTE[background] and fore is None)

    return failures.report()


if __name__ == "__main__":
    sys.exit(main())
