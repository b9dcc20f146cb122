#!/usr/bin/env python3
"""Checks ansilove's picture of a bulletin against the bulletin itself.

usage: bulletin_picture.py BULLETIN PICTURE.png [plain]

The picture must be 80 character cells wide and have one text row for each
line of the bulletin, and these cells must have the screen report's
colours: the title's letters light magenta on blue, a detail line's ratio
and the count line yellow on blue; with "plain", the renderer's own light
grey on black, as the plain form has no colours. The PNG is read with the standard
library alone (zlib); ansilove draws cells of 8 x 16 pixels.
"""
import re
import struct
import sys
import zlib

CELL_WIDTH, CELL_HEIGHT = 8, 16
# The PC's text palette as the VGA draws it.
PALETTE = {
    "blue": (0x00, 0x00, 0xAA),
    "light magenta": (0xFF, 0x55, 0xFF),
    "yellow": (0xFF, 0xFF, 0x55),
    "black": (0x00, 0x00, 0x00),
    "light grey": (0xAA, 0xAA, 0xAA),
}


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line

    def pixel(x, y):
        line = rows[y]
        if colour_type == 3:
            per_byte = 8 // depth
            byte = line[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            return palette[(byte >> shift) & ((1 << depth) - 1)]
        return tuple(line[x * channels : x * channels + 3])

    return width, height, pixel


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


def bulletin_lines(path):
    data = open(path, "rb").read()
    text = re.sub(rb"@X[0-9A-F]{2}|\x1b\[[0-9;]*m", b"", data)
    lines = text.split(b"\r\n")
    assert lines[-1] == b"", "the bulletin ends with a line end and its colour reset"
    return [line.decode("cp437") for line in lines[:-1]]


def main():
    bulletin, picture = sys.argv[1], sys.argv[2]
    plain = sys.argv[3:] == ["plain"]
    background = "black" if plain else "blue"
    title_colour = "light grey" if plain else "light magenta"
    text_colour = "light grey" if plain else "yellow"
    lines = bulletin_lines(bulletin)
    width, height, pixel = read_png(picture)
    failures = []

    def check(what, condition):
        if not condition:
            failures.append(what)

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

    for failure in failures[:20]:
        print(f"{picture}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
