#!/usr/bin/env python3
"""The terminal bytes a run needs at the least, computed from the frames it sent.

    screen_cost.py LOG     (the log the preloaded run counter wrote)

Prints JSON: the frames, the bytes the program sent, and the bytes of the
cheapest encoding of the same sequence of screens under the cost model below.

Replaying. Every write() to the terminal is one frame. The frames are fed,
in order, to a model of an 80x25 terminal (the pseudo-terminal's size): each
cell a glyph and its colours, a cursor, the cursor's visibility, the current
colours (the pen), a scroll region. After each frame the model's state is
one screen. The model knows the sequences the program sends and those a
leaner one would use; any other sequence stops the replay with an error, so
that no byte is ever priced on a guess:

    printable UTF-8     one glyph, one column, in the pen's colours; in column
                        80 the cursor waits at the edge, and the next glyph
                        first moves to column 1 of the next row (xterm's
                        autowrap, DECAWM on)
    CR, LF, BS, HT      column 1; next row, scrolling the region at its bottom
                        (the column stays: the program turns OPOST off); back
                        one; next multiple of 8
    SI, BEL, NUL        nothing (SI selects G0, which stays ASCII)
    CAN, SUB            cancel a sequence under way
    ESC ( B             G0 is ASCII
    ESC 7, ESC 8        save, restore cursor and pen
    ESC D, ESC E, ESC M index, next line, reverse index
    CSI r;c H, CSI r;c f            CUP, HVP
    CSI n A/B/C/D, CSI n G, CSI n d CUU CUD CUF CUB, CHA, VPA
    CSI n J, CSI n K, CSI n X       ED, EL (0, 1, 2), ECH
    CSI n S, CSI n T, CSI n L, CSI n M   SU, SD, IL, DL
    CSI t;b r                       DECSTBM (homes the cursor)
    CSI ... m                       SGR 0, 5, 25, 30-37, 39, 40-47, 49, 90-97, 100-107
    CSI ? 25 h/l, CSI ? 7 h/l       DECTCEM, DECAWM

Erasing and scrolling fill with blanks in the pen's background (xterm, VTE,
tmux and the Linux console all do). A blank's foreground and blink cannot be
seen, so a blank is kept as its background alone: painting a blank over a
blank of another foreground is no change.

The cost model. For each pair of consecutive screens, the bytes that bring
a terminal known to show the first to the second, on any terminal of at
least 80x25 (so nothing may rely on the width being exactly 80: after
column 80 only CR or CUP may follow, never autowrap or CUF), with these
moves, each priced at its length in bytes:

    the glyphs of changed cells, UTF-8 (1 byte for ASCII, 2-3 for the rest)
    the unchanged cells in between, rewritten, when that is cheaper than a move
    CUP  ESC[r;cH  (ESC[H, ESC[rH, ESC[;cH where a number is 1)
    CUF  ESC[nC    (ESC[C for 1)
    CR, LF         to the start of the row; down a row (up to 4, none of them
                   scrolling), so CR LF to the next row's start
    EL   ESC[K     for the changes in a row's tail of blanks of one colour
    ED   ESC[J     for the changes in the screen's tail of blanks of one colour
    SGR  only where the colours must change, changing only what must change
         (ESC[97m, ESC[44m, ESC[5m, ESC[25m, or from ESC[0; when that is shorter)
    ED   ESC[2J    the whole screen cleared to the pen's background
    scroll: ESC[1;24r (once; the region is then kept), the cursor to row 24,
         one LF for each row the window, rows 1-24, moves up
    DECTCEM ESC[?25l / ESC[?25h  only where the cursor's visibility changes

For each frame these plans are priced and the cheapest is taken: repaint
the changed cells; scroll the window up by k rows and repaint the rest (the
three k that put the most changed rows in place are tried); clear the screen
and paint every cell that is not blank in the most common background. A
plan paints the rows top to bottom and each row left to right, choosing
greedily at every gap the cheapest of the moves above; where the changes
reach into a tail of blanks (of a row, or of the whole screen) it also
prices EL (or ED) from the tail's start, from the first change in it, or
from the frame's cursor when that is in between, and keeps the cheaper. The
cursor ends each frame where the screen has it. The terminal's state before
the first frame is unknown (any content, any colours), so the first frame
has to paint or clear every cell; after the last one, the scroll region is
reset (ESC[r) and the pen left as the program left it.

This is not a globally optimal encoder (it does not try every order of moves,
nor SGR choices ahead), but every figure is the length of a real byte string
that produces the screen; see screen_cost_test.py for worked cases.
"""

import array
import collections
import json
import struct
import sys

ROWS, COLUMNS = 25, 80
WINDOW_ROWS = 24  # rows 1 to 24 scroll; row 25 stays

DEFAULT = -1  # the terminal's own colour, as after SGR 0


class ReplayError(Exception):
    pass


# ---- Cells ------------------------------------------------------------------------------

# Cells are kept as small numbers into one table, so that a row is 160 bytes
# that compare and hash at once. Number 0 is a cell of unknown content: the
# terminal before the first frame, equal to nothing that can be written.
UNKNOWN = 0
_cells = [None]
_cell_numbers = {}


def cell_number(glyph, foreground, background, blink):
    if glyph == " ":
        foreground, blink = None, False  # invisible on a blank
    key = (glyph, foreground, background, blink)
    number = _cell_numbers.get(key)
    if number is None:
        number = len(_cells)
        if number > 0xFFFF:
            raise ReplayError("more than 65535 different cells")
        _cells.append(key)
        _cell_numbers[key] = number
    return number


def cell(number):
    """(glyph, foreground or None, background, blink) of a cell number."""
    return _cells[number]


def blank_number(background):
    return cell_number(" ", None, background, False)


def row_bytes(numbers):
    return array.array("H", numbers).tobytes()


def row_cells(row):
    return memoryview(row).cast("H")


# ---- The terminal model ---------------------------------------------------------------------

Screen = collections.namedtuple("Screen", "rows cursor visible pen region")


class Terminal:
    """An 80x25 terminal that the program's bytes are replayed onto."""

    def __init__(self):
        self.rows = [array.array("H", [UNKNOWN] * COLUMNS) for _ in range(ROWS)]
        self.row_snapshots = [row_bytes(row) for row in self.rows]
        self.dirty = set()
        self.row, self.column = 1, 1
        self.pending_wrap = False
        self.autowrap = True
        self.visible = True
        self.pen = (DEFAULT, DEFAULT, False)  # foreground, background, blink
        self.top, self.bottom = 1, ROWS
        self.saved = (1, 1, self.pen)
        self.state = "ground"
        self.utf8 = b""
        self.parameters = b""

    # -- state -------------------------------------------------------------------------------

    def screen(self):
        for index in self.dirty:
            self.row_snapshots[index] = row_bytes(self.rows[index])
        self.dirty.clear()
        return Screen(
            tuple(self.row_snapshots),
            (self.row, self.column),
            self.visible,
            self.pen,
            (self.top, self.bottom),
        )

    def blank(self):
        return blank_number(self.pen[1])

    def set_cell(self, row, column, number):
        self.rows[row - 1][column - 1] = number
        self.dirty.add(row - 1)

    # -- bytes -------------------------------------------------------------------------------

    def feed(self, data):
        for byte in data:
            state = self.state
            if state == "ground":
                if self.utf8 or byte >= 0x80:
                    self.utf8_byte(byte)
                elif byte >= 0x20 and byte != 0x7F:
                    self.put(chr(byte))
                else:
                    self.control(byte)
            elif byte in (0x18, 0x1A):  # CAN, SUB
                self.state = "ground"
            elif byte == 0x1B:
                self.state = "escape"
            elif state == "escape":
                self.escape(byte)
            elif state == "csi":
                if 0x30 <= byte <= 0x3F:
                    self.parameters += bytes((byte,))
                elif 0x40 <= byte <= 0x7E:
                    self.state = "ground"
                    self.csi(chr(byte))
                else:
                    raise ReplayError("unknown CSI byte 0x%02x" % byte)
            elif state == "charset":
                self.state = "ground"
                if byte != ord("B"):
                    raise ReplayError("unknown character set ESC ( %c" % byte)

    def utf8_byte(self, byte):
        self.utf8 += bytes((byte,))
        lead = self.utf8[0]
        length = 2 if lead >> 5 == 0b110 else 3 if lead >> 4 == 0b1110 else 4 if lead >> 3 == 0b11110 else 0
        if length == 0:
            raise ReplayError("not UTF-8: 0x%02x" % lead)
        if len(self.utf8) == length:
            try:
                glyph = self.utf8.decode("utf-8")
            except UnicodeDecodeError as failure:
                raise ReplayError("not UTF-8: %r" % self.utf8) from failure
            self.utf8 = b""
            self.put(glyph)

    def control(self, byte):
        if byte == 0x1B:
            self.state = "escape"
        elif byte == 0x0D:
            self.column, self.pending_wrap = 1, False
        elif byte == 0x0A:
            self.index()
        elif byte == 0x08:
            self.column, self.pending_wrap = max(1, self.column - 1), False
        elif byte == 0x09:
            self.column, self.pending_wrap = min(COLUMNS, (self.column - 1) // 8 * 8 + 9), False
        elif byte in (0x00, 0x07, 0x0F, 0x18, 0x1A):
            pass
        else:
            raise ReplayError("unknown control character 0x%02x" % byte)

    def escape(self, byte):
        self.state = "ground"
        code = chr(byte)
        if code == "[":
            self.state, self.parameters = "csi", b""
        elif code == "(":
            self.state = "charset"
        elif code == "7":
            self.saved = (self.row, self.column, self.pen)
        elif code == "8":
            self.row, self.column, self.pen = self.saved
            self.pending_wrap = False
        elif code == "D":
            self.index()
        elif code == "E":
            self.index()
            self.column = 1
        elif code == "M":
            self.reverse_index()
        else:
            raise ReplayError("unknown sequence ESC %c" % code)

    # -- what the bytes do ----------------------------------------------------------------------

    def put(self, glyph):
        if self.pending_wrap:
            self.pending_wrap = False
            self.column = 1
            self.index()
        foreground, background, blink = self.pen
        self.set_cell(self.row, self.column, cell_number(glyph, foreground, background, blink))
        if self.column < COLUMNS:
            self.column += 1
        else:
            self.pending_wrap = self.autowrap

    def index(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self.scroll_up(1)
        elif self.row < ROWS:
            self.row += 1

    def reverse_index(self):
        self.pending_wrap = False
        if self.row == self.top:
            self.scroll_down(1)
        elif self.row > 1:
            self.row -= 1

    def scroll_up(self, count):
        self.move_rows(self.top, self.bottom, count)

    def scroll_down(self, count):
        self.move_rows(self.top, self.bottom, -count)

    def move_rows(self, top, bottom, count):
        """Rows top..bottom move up by count (down when negative), blanks in."""
        span = bottom - top + 1
        count = max(-span, min(span, count))
        old = [self.rows[index][:] for index in range(top - 1, bottom)]
        blank = array.array("H", [self.blank()] * COLUMNS)
        for offset in range(span):
            source = offset + count
            self.rows[top - 1 + offset] = old[source][:] if 0 <= source < span else blank[:]
            self.dirty.add(top - 1 + offset)

    def erase(self, row, first, last):
        blank = self.blank()
        for column in range(first, last + 1):
            self.set_cell(row, column, blank)

    def numbers(self):
        """The parameters of a CSI sequence; None for one left out."""
        text = self.parameters.decode()
        if text.startswith("?"):
            text = text[1:]
        try:
            values = [int(part) if part else None for part in text.split(";")]
        except ValueError as failure:
            raise ReplayError("unknown CSI parameters %r" % text) from failure
        return values

    def csi(self, final):
        private = self.parameters.startswith(b"?")
        values = self.numbers()
        first = values[0]
        count = first if first else 1  # a missing or zero count is 1
        if private:
            for value in values:
                if value == 25 and final in "hl":
                    self.visible = final == "h"
                elif value == 7 and final in "hl":
                    self.autowrap = final == "h"
                    self.pending_wrap = self.pending_wrap and self.autowrap
                else:
                    raise ReplayError("unknown private mode CSI ? %s %s" % (value, final))
            return
        if final != "m":
            self.pending_wrap = False
        if final in "Hf":
            row = values[0] or 1
            column = (values[1] if len(values) > 1 else None) or 1
            self.row, self.column = min(ROWS, row), min(COLUMNS, column)
        elif final == "A":
            self.row = max(1, self.row - count)
        elif final == "B":
            self.row = min(ROWS, self.row + count)
        elif final == "C":
            self.column = min(COLUMNS, self.column + count)
        elif final == "D":
            self.column = max(1, self.column - count)
        elif final == "G":
            self.column = min(COLUMNS, count)
        elif final == "d":
            self.row = min(ROWS, count)
        elif final == "J":
            mode = first or 0
            if mode == 0:
                self.erase(self.row, self.column, COLUMNS)
                for row in range(self.row + 1, ROWS + 1):
                    self.erase(row, 1, COLUMNS)
            elif mode == 1:
                for row in range(1, self.row):
                    self.erase(row, 1, COLUMNS)
                self.erase(self.row, 1, self.column)
            elif mode == 2:
                for row in range(1, ROWS + 1):
                    self.erase(row, 1, COLUMNS)
            else:
                raise ReplayError("unknown ED mode %d" % mode)
        elif final == "K":
            mode = first or 0
            if mode not in (0, 1, 2):
                raise ReplayError("unknown EL mode %d" % mode)
            self.erase(
                self.row, 1 if mode else self.column, self.column if mode == 1 else COLUMNS
            )
        elif final == "X":
            self.erase(self.row, self.column, min(COLUMNS, self.column + count - 1))
        elif final == "S":
            self.scroll_up(count)
        elif final == "T":
            self.scroll_down(count)
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                self.move_rows(self.row, self.bottom, count if final == "M" else -count)
                self.column = 1
        elif final == "r":
            top = values[0] or 1
            bottom = (values[1] if len(values) > 1 else None) or ROWS
            if top < bottom <= ROWS:
                self.top, self.bottom = top, bottom
                self.row, self.column = 1, 1
        elif final == "m":
            self.sgr(values)
        else:
            raise ReplayError("unknown sequence CSI %s %s" % (self.parameters.decode(), final))

    def sgr(self, values):
        foreground, background, blink = self.pen
        for value in values:
            value = value or 0
            if value == 0:
                foreground, background, blink = DEFAULT, DEFAULT, False
            elif value == 5:
                blink = True
            elif value == 25:
                blink = False
            elif 30 <= value <= 37:
                foreground = value - 30
            elif value == 39:
                foreground = DEFAULT
            elif 40 <= value <= 47:
                background = value - 40
            elif value == 49:
                background = DEFAULT
            elif 90 <= value <= 97:
                foreground = value - 90 + 8
            elif 100 <= value <= 107:
                background = value - 100 + 8
            else:
                raise ReplayError("unknown SGR parameter %d" % value)
        self.pen = (foreground, background, blink)


# ---- The moves and their bytes ----------------------------------------------------------------


def cup(row, column):
    if row == 1 and column == 1:
        return b"\x1b[H"
    if column == 1:
        return b"\x1b[%dH" % row
    if row == 1:
        return b"\x1b[;%dH" % column
    return b"\x1b[%d;%dH" % (row, column)


def cuf(count):
    return b"\x1b[C" if count == 1 else b"\x1b[%dC" % count


def foreground_code(colour):
    return "39" if colour == DEFAULT else str(30 + colour if colour < 8 else 90 + colour - 8)


def background_code(colour):
    return "49" if colour == DEFAULT else str(40 + colour if colour < 8 else 100 + colour - 8)


def sgr(parts):
    """ESC[...m; the reset alone is ESC[m."""
    if parts == ["0"]:
        parts = []
    return ("\x1b[" + ";".join(parts) + "m").encode()


def pen_change(pen, wanted, foreground_matters=True):
    """(bytes, pen after) of the shortest SGR from pen to `wanted`, a
    (foreground, background, blink) whose foreground and blink only count
    when foreground_matters. An unknown pen (None) may carry anything, bold
    or underline too, so it is reset first."""
    foreground, background, blink = wanted
    options = []
    if pen is not None:
        parts = []
        if foreground_matters and foreground != pen[0]:
            parts.append(foreground_code(foreground))
        if background != pen[1]:
            parts.append(background_code(background))
        if foreground_matters and blink != pen[2]:
            parts.append("5" if blink else "25")
        if not parts:
            return b"", pen
        after = (foreground, background, blink) if foreground_matters else (pen[0], background, pen[2])
        options.append((sgr(parts), after))
    if not foreground_matters:
        foreground, blink = DEFAULT, False
    parts = ["0"]
    if foreground != DEFAULT:
        parts.append(foreground_code(foreground))
    if background != DEFAULT:
        parts.append(background_code(background))
    if blink:
        parts.append("5")
    options.append((sgr(parts), (foreground, background, blink)))
    return min(options, key=lambda option: len(option[0]))


_paint_cache = {}


def paint_cell(pen, number):
    """(bytes, pen after) that write one cell from pen: an SGR where the pen
    cannot draw it, then its glyph."""
    key = (pen, number)
    found = _paint_cache.get(key)
    if found is None:
        glyph, foreground, background, blink = cell(number)
        blank = foreground is None
        change, after = pen_change(pen, (foreground, background, blink), not blank)
        found = _paint_cache[key] = (change + glyph.encode("utf-8"), after)
    return found


def paint(numbers, pen):
    """(bytes, pen after) of writing these cells in order from pen."""
    pieces = []
    for number in numbers:
        piece, pen = paint_cell(pen, number)
        pieces.append(piece)
    return b"".join(pieces), pen


# ---- The encoder ------------------------------------------------------------------------------

# Where the encoder's terminal stands: cursor (row, column) or None when
# unknown, whether it waits past column 80 (then only CR or CUP may follow),
# the pen (None: unknown), and the scroll region's bottom row.
Stand = collections.namedtuple("Stand", "cursor past_edge pen bottom")


def after_writing(row, column_after_last):
    """Cursor after writing up to a column: past the edge after column 80."""
    if column_after_last > COLUMNS:
        return (row, COLUMNS), True
    return (row, column_after_last), False


class Encoder:
    """Builds, frame by frame, the cheapest bytes (see the module's doc)."""

    def __init__(self):
        self.stand = Stand(None, False, None, ROWS)

    # -- moving -------------------------------------------------------------------------------

    def approaches(self, stand, row, column, target_row):
        """Ways to get the cursor to (row, column): a list of (move bytes,
        cells rewritten after them). Rewritten cells are target_row's that
        are unchanged, so rewriting them is always correct."""
        ways = [(cup(row, column), ())]
        if stand.cursor is None:
            return ways
        # Every glyph is at least a byte: rewriting more cells than a CUP
        # has bytes is never cheaper, and is not tried.
        most = len(ways[0][0])
        at_row, at_column = stand.cursor
        down = row - at_row
        # Down by LFs (none may scroll: they stay above the region's bottom
        # or start below it), then along the row.
        if 0 <= down <= 4 and not (at_row <= stand.bottom < row):
            lines = b"\n" * down
            if not stand.past_edge:
                if column == at_column:
                    ways.append((lines, ()))
                elif column > at_column:
                    ways.append((lines + cuf(column - at_column), ()))
                    if column - at_column <= most:
                        ways.append((lines, tuple(target_row[at_column - 1 : column - 1])))
            # CR, the LFs, then along the row from column 1.
            if column == 1:
                ways.append((b"\r" + lines, ()))
            else:
                ways.append((b"\r" + lines + cuf(column - 1), ()))
                if column - 1 <= most:
                    ways.append((b"\r" + lines, tuple(target_row[0 : column - 1])))
        return ways

    def move_then_paint(self, stand, row, column, target_row, numbers):
        """The cheapest bytes that get to (row, column) and paint `numbers`
        there: (bytes, pen after)."""
        best = None
        run_from = {}
        for move, rewritten in self.approaches(stand, row, column, target_row):
            prefix, pen = paint(rewritten, stand.pen)
            if pen not in run_from:
                run_from[pen] = paint(numbers, pen)
            run, after = run_from[pen]
            length = len(move) + len(prefix) + len(run)
            if best is None or length < best[0]:
                best = (length, move + prefix + run, after)
        return best[1], best[2]

    # -- one row --------------------------------------------------------------------------------

    @staticmethod
    def row_runs(base_row, target_row):
        """The changed columns of a row as runs [first, last] (1-based)."""
        runs = []
        for index in range(COLUMNS):
            if base_row[index] != target_row[index]:
                if runs and runs[-1][1] == index:
                    runs[-1][1] = index + 1
                else:
                    runs.append([index + 1, index + 1])
        return runs

    def paint_runs(self, stand, row, target_row, runs):
        """Paints runs of a row in order: (bytes, stand after)."""
        pieces = []
        for first, last in runs:
            piece, pen = self.move_then_paint(
                stand, row, first, target_row, target_row[first - 1 : last]
            )
            pieces.append(piece)
            cursor, past_edge = after_writing(row, last + 1)
            stand = Stand(cursor, past_edge, pen, stand.bottom)
        return b"".join(pieces), stand

    def paint_row(self, stand, row, base_row, target_row, cursor):
        """Paints a row's changes, or the ones before a tail of blanks of one
        colour and then EL for those in it. EL may start anywhere from the
        tail's start to the first change in it; where the frame's cursor is
        in that stretch, starting there saves moving back."""
        runs = self.row_runs(base_row, target_row)
        if not runs:
            return b"", stand
        best = self.paint_runs(stand, row, target_row, runs)
        blank = target_row[COLUMNS - 1]
        if cell(blank)[0] != " ":
            return best
        tail = COLUMNS
        while tail > 1 and target_row[tail - 2] == blank:
            tail -= 1
        first_change = next((max(first, tail) for first, last in runs if last >= tail), None)
        if first_change is None:
            return best
        starts = {first_change, tail}
        if cursor[0] == row and tail <= cursor[1] <= first_change:
            starts.add(cursor[1])
        before = [[first, min(last, first_change - 1)] for first, last in runs if first < first_change]
        head, after = self.paint_runs(stand, row, target_row, before)
        choices = []
        for start in sorted(starts):
            move, pen = self.move_then_paint(after, row, start, target_row, ())
            change, pen = pen_change(pen, cell(blank)[1:], foreground_matters=False)
            erase = head + move + change + b"\x1b[K"
            choices.append(((len(erase), start != cursor[1] or row != cursor[0]), erase, start, pen))
        _, erase, start, pen = min(choices, key=lambda choice: choice[0])
        if len(erase) < len(best[0]):
            best = (erase, Stand((row, start), False, pen, after.bottom))
        return best

    def paint(self, stand, base_rows, target, screen_tail):
        """Paints every changed row, or, where the screen ends in blanks of
        one colour, the rows above that tail and then ED from the first
        change in it. Then the cursor where the screen has it."""
        pieces = []
        tail_start = self.first_change_in_tail(base_rows, target, screen_tail)
        for index in range(ROWS):
            if tail_start is not None and index + 1 >= tail_start[0]:
                break
            if base_rows[index] != target.rows[index]:
                piece, stand = self.paint_row(
                    stand,
                    index + 1,
                    row_cells(base_rows[index]),
                    row_cells(target.rows[index]),
                    target.cursor,
                )
                pieces.append(piece)
        if tail_start is not None:
            # Painting on row by row, or ED from the first change in the tail.
            rows_on, stand_on = self.paint_rows_from(stand, base_rows, target, tail_start[0])
            row, column = tail_start
            target_row = row_cells(target.rows[row - 1])
            runs = [
                [first, min(last, column - 1)]
                for first, last in self.row_runs(row_cells(base_rows[row - 1]), target_row)
                if first < column
            ]
            head, after = self.paint_runs(stand, row, target_row, runs)
            # ED from the first change, or from anywhere before it in the
            # tail: its start, or the frame's cursor.
            starts = {(row, column), screen_tail[:2]}
            if screen_tail[:2] <= target.cursor <= (row, column):
                starts.add(target.cursor)
            choices = []
            for start in sorted(starts):
                head_here = head if start[0] == row else b""
                from_here = after if start[0] == row else stand
                move, pen = self.move_then_paint(
                    from_here, start[0], start[1], row_cells(target.rows[start[0] - 1]), ()
                )
                change, pen = pen_change(pen, cell(screen_tail[2])[1:], foreground_matters=False)
                erase = head_here + move + change + b"\x1b[J"
                choices.append(((len(erase), start != target.cursor), erase, start, pen))
            _, erase, (row, column), pen = min(choices, key=lambda choice: choice[0])
            if len(erase) < len(rows_on):
                pieces.append(erase)
                stand = Stand((row, column), False, pen, after.bottom)
            else:
                pieces.append(rows_on)
                stand = stand_on
        row, column = target.cursor
        piece, pen = self.move_then_paint(stand, row, column, row_cells(target.rows[row - 1]), ())
        pieces.append(piece)
        return b"".join(pieces), Stand((row, column), False, pen, stand.bottom)

    def paint_rows_from(self, stand, base_rows, target, first_row):
        pieces = []
        for index in range(first_row - 1, ROWS):
            if base_rows[index] != target.rows[index]:
                piece, stand = self.paint_row(
                    stand,
                    index + 1,
                    row_cells(base_rows[index]),
                    row_cells(target.rows[index]),
                    target.cursor,
                )
                pieces.append(piece)
        return b"".join(pieces), stand

    @staticmethod
    def screen_tail(target):
        """(row, column, blank) from which on the screen holds only `blank`,
        a blank of one colour, to its end; None when it ends in a glyph."""
        blank = row_cells(target.rows[ROWS - 1])[COLUMNS - 1]
        if cell(blank)[0] != " ":
            return None
        blank_row = row_bytes([blank] * COLUMNS)
        partial = ROWS  # the row in which the tail starts
        if target.rows[ROWS - 1] == blank_row:
            row = ROWS
            while row > 1 and target.rows[row - 2] == blank_row:
                row -= 1
            if row == 1:
                return 1, 1, blank
            partial = row - 1
        cells = row_cells(target.rows[partial - 1])
        if cells[COLUMNS - 1] != blank:
            return partial + 1, 1, blank
        column = COLUMNS
        while column > 1 and cells[column - 2] == blank:
            column -= 1
        return partial, column, blank

    @staticmethod
    def first_change_in_tail(base_rows, target, screen_tail):
        """The first changed (row, column) at or after the tail's start."""
        if screen_tail is None or screen_tail[0] > ROWS:
            return None
        tail_row, tail_column, _ = screen_tail
        for index in range(tail_row - 1, ROWS):
            if base_rows[index] == target.rows[index]:
                continue
            base, wanted = row_cells(base_rows[index]), row_cells(target.rows[index])
            start = tail_column if index == tail_row - 1 else 1
            for column in range(start, COLUMNS + 1):
                if base[column - 1] != wanted[column - 1]:
                    return index + 1, column
        return None

    # -- the plans ----------------------------------------------------------------------------------

    def scroll_plans(self, base_rows, target, stand):
        """(prefix bytes, rows after, stand after) for the scrolls of the
        window that would put the most changed rows in place (three at most)."""
        matches = []
        for shift in range(1, WINDOW_ROWS):
            in_place = sum(
                1
                for index in range(WINDOW_ROWS - shift)
                if target.rows[index] == base_rows[index + shift]
                and target.rows[index] != base_rows[index]
            )
            if in_place:
                matches.append((in_place, shift))
        plans = []
        for _, shift in sorted(matches, reverse=True)[:3]:
            prefix = b""
            cursor, bottom = stand.cursor, stand.bottom
            if bottom != WINDOW_ROWS:
                prefix += b"\x1b[1;%dr" % WINDOW_ROWS  # it homes the cursor
                bottom, cursor = WINDOW_ROWS, (1, 1)
            if cursor is None or cursor[0] != WINDOW_ROWS:
                prefix += cup(WINDOW_ROWS, 1)
                cursor = (WINDOW_ROWS, 1)
            # An LF also ends a wait past column 80.
            prefix += b"\n" * shift
            blank = blank_number(stand.pen[1]) if stand.pen is not None else UNKNOWN
            blank_row = row_bytes([blank] * COLUMNS)
            rows = list(base_rows[shift:WINDOW_ROWS]) + [blank_row] * shift
            rows += list(base_rows[WINDOW_ROWS:])
            plans.append((prefix, rows, Stand(cursor, False, stand.pen, bottom)))
        return plans

    def clear_plan(self, target, stand):
        """(prefix bytes, rows after, stand after) of clearing the screen in
        the background most of the target's blanks have."""
        counts = collections.Counter()
        for row in target.rows:
            for number in row_cells(row):
                glyph, _, background, _ = cell(number) if number != UNKNOWN else (None,) * 4
                if glyph == " ":
                    counts[background] += 1
        background = counts.most_common(1)[0][0] if counts else DEFAULT
        change, pen = pen_change(stand.pen, (DEFAULT, background, False), foreground_matters=False)
        rows = [row_bytes([blank_number(background)] * COLUMNS)] * ROWS
        return change + b"\x1b[2J", rows, Stand(stand.cursor, stand.past_edge, pen, stand.bottom)

    def frame(self, previous, target, last=False):
        """The bytes that bring a terminal from the screen `previous` to
        `target`."""
        base_rows = previous.rows
        stand = self.stand
        changed_rows = sum(1 for index in range(ROWS) if base_rows[index] != target.rows[index])
        plans = [(b"", base_rows, stand)]
        if changed_rows >= 2:
            plans += self.scroll_plans(base_rows, target, stand)
        if changed_rows >= ROWS // 2:
            plans.append(self.clear_plan(target, stand))
        best = None
        screen_tail = self.screen_tail(target)
        for prefix, rows, start in plans:
            body, after = self.paint(start, rows, target, screen_tail)
            if best is None or len(prefix) + len(body) < len(best[0]):
                best = (prefix + body, after)
        out, after = best
        if target.visible != previous.visible:
            out += b"\x1b[?25h" if target.visible else b"\x1b[?25l"
        if last:
            if after.bottom != ROWS:
                out += b"\x1b[r"  # it homes the cursor
                if target.cursor != (1, 1):
                    out += cup(*target.cursor)
                after = Stand(target.cursor, False, after.pen, ROWS)
            change, pen = pen_change(after.pen, target.pen)
            out += change
            after = Stand(after.cursor, after.past_edge, pen, after.bottom)
        self.stand = after
        return out


# ---- Reading a log and pricing it ---------------------------------------------------------------

LOG_HEADER_BYTES = 4096
HEADER_FIELDS = (
    "complete record_bytes overflowed terminal_calls terminal_bytes printer_calls "
    "printer_bytes other_calls other_bytes heap_peak_bytes heap_live_bytes_at_end "
    "allocation_calls"
).split()


def read_log(path):
    """(header dict, list of frames as bytes) from the run counter's log."""
    with open(path, "rb") as log:
        head = log.read(LOG_HEADER_BYTES)
        if head[:8] != b"QMBENCH1":
            raise ReplayError("%s is no run counter log" % path)
        values = struct.unpack_from("<%dQ" % len(HEADER_FIELDS), head, 8)
        header = dict(zip(HEADER_FIELDS, values))
        records = log.read(header["record_bytes"])
    frames = []
    offset = 0
    while offset + 16 <= len(records):
        length, _, _ = struct.unpack_from("<IIQ", records, offset)
        frames.append(records[offset + 16 : offset + 16 + length])
        offset += 16 + length
    return header, frames


def same_screen(shown, target, with_pen):
    return (
        shown.rows == target.rows
        and shown.cursor == target.cursor
        and shown.visible == target.visible
        and (not with_pen or shown.pen == target.pen)
    )


def cheapest(frames):
    """Per frame, the cheapest bytes for its change. Each is replayed onto a
    terminal of its own that must then show exactly the program's screen:
    the figures are lengths of byte strings that work, not estimates."""
    program = Terminal()
    check = Terminal()
    encoder = Encoder()
    previous = program.screen()
    encoded = []
    for number, frame in enumerate(frames, 1):
        try:
            program.feed(frame)
        except ReplayError as failure:
            raise ReplayError("frame %d: %s" % (number, failure)) from failure
        screen = program.screen()
        out = encoder.frame(previous, screen, last=number == len(frames))
        check.feed(out)
        if not same_screen(check.screen(), screen, with_pen=number == len(frames)):
            raise ReplayError("frame %d: the cheapest encoding %r does not give the screen" % (number, out))
        encoded.append(out)
        previous = screen
    return encoded


def main():
    if len(sys.argv) != 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        header, frames = read_log(sys.argv[1])
        if any(b"\x1b" in frame for frame in frames):
            encoded = cheapest(frames)
        else:
            # Plain text, written when the output is no terminal: there is
            # no screen to replay, and the lines are their own cheapest form.
            encoded = frames
    except (OSError, ReplayError) as failure:
        print("screen_cost.py: %s" % failure, file=sys.stderr)
        return 1
    json.dump(
        {
            "frames": len(frames),
            "sent_bytes": sum(len(frame) for frame in frames),
            "cheapest_bytes": sum(len(out) for out in encoded),
            "frames_with_change": sum(1 for out in encoded if out),
            "header": header,
        },
        sys.stdout,
        indent=1,
    )
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
