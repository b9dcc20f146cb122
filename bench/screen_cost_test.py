#!/usr/bin/env python3
"""Checks the benchmark's terminal model and its pricing of screen changes.

Each expected encoding below is worked out by hand from the cost model in
screen_cost.py's doc; the comment beside it says how.
"""

import os
import random
import sys
import unittest

# The modules beside this file, without leaving compiled copies in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screen_cost  # noqa: E402
from screen_cost import DEFAULT, ReplayError, Terminal  # noqa: E402

ESC = b"\x1b"
BLACK, BLUE, RED, LIGHT_GREY, BRIGHT_WHITE = 0, 4, 1, 7, 15  # ANSI numbering

# The program's usual start: the terminal cleared, light grey on black.
CLEARED = b"\x1b[0;37;40m\x1b[2J\x1b[H"


def replay(*frames):
    terminal = Terminal()
    for frame in frames:
        terminal.feed(frame)
    return terminal.screen()


def cell(screen, row, column):
    return screen_cost.cell(screen_cost.row_cells(screen.rows[row - 1])[column - 1])


def text(screen, row):
    return "".join(cell(screen, row, column)[0] for column in range(1, 81)).rstrip()


def lines(first, count, label="line"):
    """A frame that writes "line NN" at the start of rows first.."""
    return b"".join(
        b"\x1b[%d;1H%s %02d" % (row, label.encode(), row + first - 1) for row in range(1, count + 1)
    )


class ReplayTest(unittest.TestCase):
    def test_sequences_change_the_screen(self):
        cases = [
            {
                "name": "CUP, colours and glyphs",
                "frames": [CLEARED, b"\x1b[0;97;44m\x1b[2;3HAB"],
                "cells": {(2, 3): ("A", BRIGHT_WHITE, BLUE, False), (2, 4): ("B", BRIGHT_WHITE, BLUE, False)},
                "cursor": (2, 5),
            },
            {
                "name": "a code page 437 glyph in UTF-8 takes one column",
                "frames": [CLEARED, "\x1b[1;1H\u263a!".encode()],
                "cells": {(1, 1): ("\u263a", LIGHT_GREY, BLACK, False), (1, 2): ("!", LIGHT_GREY, BLACK, False)},
                "cursor": (1, 3),
            },
            {
                "name": "after column 80 the cursor waits, the next glyph wraps",
                "frames": [CLEARED, b"\x1b[1;80HX", b"Y"],
                "cells": {(1, 80): ("X", LIGHT_GREY, BLACK, False), (2, 1): ("Y", LIGHT_GREY, BLACK, False)},
                "cursor": (2, 2),
            },
            {
                "name": "CR LF to the start of the next row",
                "frames": [CLEARED, b"\x1b[3;5Ha\r\nb"],
                "cells": {(4, 1): ("b", LIGHT_GREY, BLACK, False)},
                "cursor": (4, 2),
            },
            {
                "name": "LF keeps the column",
                "frames": [CLEARED, b"\x1b[3;5Ha\nb"],
                "cells": {(4, 6): ("b", LIGHT_GREY, BLACK, False)},
                "cursor": (4, 7),
            },
            {
                "name": "EL blanks to the end in the pen's background",
                "frames": [CLEARED, b"\x1b[1;1HABCD\x1b[1;2H\x1b[44m\x1b[K"],
                "cells": {(1, 1): ("A", LIGHT_GREY, BLACK, False), (1, 2): (" ", None, BLUE, False), (1, 80): (" ", None, BLUE, False)},
                "cursor": (1, 2),
            },
            {
                "name": "ED 2 blanks everything and leaves the cursor",
                "frames": [CLEARED, b"\x1b[5;5Hx\x1b[0;31;44m\x1b[2J"],
                "cells": {(5, 5): (" ", None, BLUE, False), (25, 80): (" ", None, BLUE, False)},
                "cursor": (5, 6),
            },
            {
                "name": "ED 0 blanks from the cursor on",
                "frames": [CLEARED, b"\x1b[2;1Hab\x1b[3;1Hcd\x1b[2;2H\x1b[J"],
                "cells": {(2, 1): ("a", LIGHT_GREY, BLACK, False), (2, 2): (" ", None, BLACK, False), (3, 1): (" ", None, BLACK, False)},
                "cursor": (2, 2),
            },
            {
                "name": "CUF moves without writing",
                "frames": [CLEARED, b"\x1b[1;1Hab\x1b[1;1H\x1b[C\x1b[3Cz"],
                "cells": {(1, 1): ("a", LIGHT_GREY, BLACK, False), (1, 2): ("b", LIGHT_GREY, BLACK, False), (1, 5): ("z", LIGHT_GREY, BLACK, False)},
                "cursor": (1, 6),
            },
            {
                "name": "DECSTBM homes the cursor, LF at its bottom scrolls only the region",
                "frames": [CLEARED, lines(1, 25), b"\x1b[1;24r\x1b[24;1H\n"],
                "texts": {1: "line 02", 23: "line 24", 24: "", 25: "line 25"},
                "cursor": (24, 1),
            },
            {
                "name": "SGR 5 and 25 set and clear blink; 39 and 49 are the terminal's colours",
                "frames": [CLEARED, b"\x1b[1;1H\x1b[5mA\x1b[25mB\x1b[39;49mC"],
                "cells": {(1, 1): ("A", LIGHT_GREY, BLACK, True), (1, 2): ("B", LIGHT_GREY, BLACK, False), (1, 3): ("C", DEFAULT, DEFAULT, False)},
                "cursor": (1, 4),
            },
            {
                "name": "a blank's foreground and blink do not count",
                "frames": [CLEARED, b"\x1b[1;1H\x1b[5;31m \x1b[0;37;40m"],
                "cells": {(1, 1): (" ", None, BLACK, False), (1, 2): (" ", None, BLACK, False)},
                "cursor": (1, 2),
            },
            {
                "name": "SI and ESC ( B change nothing",
                "frames": [CLEARED, b"\x1b(B\x0f\x1b[2;2Hq"],
                "cells": {(2, 2): ("q", LIGHT_GREY, BLACK, False)},
                "cursor": (2, 3),
            },
            {
                "name": "a sequence split between two frames",
                "frames": [CLEARED, b"\x1b[7;", b"9Hk\xe2\x98", b"\xba"],
                "cells": {(7, 9): ("k", LIGHT_GREY, BLACK, False), (7, 10): ("\u263a", LIGHT_GREY, BLACK, False)},
                "cursor": (7, 11),
            },
        ]
        for case in cases:
            with self.subTest(case["name"]):
                screen = replay(*case["frames"])
                for (row, column), expected in case.get("cells", {}).items():
                    self.assertEqual(cell(screen, row, column), expected, (row, column))
                for row, expected in case.get("texts", {}).items():
                    self.assertEqual(text(screen, row), expected, row)
                self.assertEqual(screen.cursor, case["cursor"])

    def test_cursor_visibility(self):
        self.assertFalse(replay(CLEARED, b"\x1b[?25l").visible)
        self.assertTrue(replay(CLEARED, b"\x1b[?25l\x1b[?25h").visible)

    def test_an_unknown_sequence_stops_the_replay(self):
        cases = [
            ("the alternate screen", b"\x1b[?1049h"),
            ("bold", b"\x1b[1m"),
            ("a window title", b"\x1b]0;title\x07"),
            ("the line drawing set", b"\x1b(0"),
            ("shift out", b"\x0e"),
            ("a byte that is no UTF-8", b"\xff"),
            ("a UTF-8 sequence broken by a control", b"\xe2\x98\n"),
        ]
        for name, data in cases:
            with self.subTest(name), self.assertRaises(ReplayError):
                replay(CLEARED, data)


def encodings(frames, last=False):
    """The encoder's bytes for each frame after the first (the set-up)."""
    terminal = Terminal()
    encoder = screen_cost.Encoder()
    previous = terminal.screen()
    out = []
    for number, frame in enumerate(frames):
        terminal.feed(frame)
        screen = terminal.screen()
        out.append(encoder.frame(previous, screen, last=last and number == len(frames) - 1))
        previous = screen
    return out


class CheapestTest(unittest.TestCase):
    def test_golden_encodings(self):
        cases = [
            {
                # Nothing is known of the terminal: home, the pen reset to
                # black's background, ED 0 (3 + 7 + 3 bytes; ED 2 would need
                # the cursor homed after it, one byte more).
                "name": "the first frame clears",
                "frames": [CLEARED],
                "expected": b"\x1b[H\x1b[0;40m\x1b[J",
                "index": 0,
            },
            {
                # CUP (7) beats 4 LFs + CUF 9 (8); the pen has black's
                # background from the clear and needs only the foreground
                # and background set, not a reset (8 rather than 10).
                "name": "one glyph far away",
                "frames": [CLEARED, b"\x1b[5;10H\x1b[0;97;44mX"],
                "expected": b"\x1b[5;10H\x1b[97;44mX",
            },
            {
                # The one-cell gap is rewritten (1 byte, not CUF's 3), the
                # 16-cell gap skipped with CUF 16 (5 bytes).
                "name": "a short gap rewritten, a long one skipped",
                "frames": [CLEARED, b"\x1b[1;1Hx\x1b[1;3Hy\x1b[1;20Hz"],
                "expected": b"\x1b[37mx y\x1b[16Cz",
            },
            {
                # The cursor goes back to column 6 (CR, CUF 5), where the
                # tail of blanks starts and the frame leaves the cursor,
                # and EL blanks " WORLD" from there: 8 bytes, where
                # painting five blanks and coming back would take 15.
                "name": "a blank tail made with EL",
                "frames": [CLEARED, b"\x1b[3;1HHELLO WORLD", b"\x1b[3;7H     \x1b[3;6H"],
                "expected": b"\r\x1b[5C\x1b[K",
                "index": 2,
            },
            {
                # Rows 1-23 move up one: scroll region (7), to row 24 (5),
                # one LF (1), then the new bottom line (7).
                "name": "the window scrolled by one row",
                "frames": [CLEARED, lines(1, 24), lines(2, 24)],
                "expected": b"\x1b[1;24r\x1b[24H\nline 25",
                "index": 2,
            },
            {
                # LF keeps column 1, then CUF 4: 5 bytes, one fewer than CUP.
                "name": "only the cursor moved",
                "frames": [CLEARED, b"\x1b[?25l\x1b[2;5H\x1b[?25h"],
                "expected": b"\n\x1b[4C",
            },
            {
                "name": "nothing changed",
                "frames": [CLEARED, b"\x1b[?25l\x1b[?25h"],
                "expected": b"",
            },
            {
                "name": "the cursor hidden",
                "frames": [CLEARED, b"\x1b[?25l"],
                "expected": b"\x1b[?25l",
            },
            {
                # A blank needs only the background: SGR 44.
                "name": "a blank in another colour",
                "frames": [CLEARED, b"\x1b[0;31;44m\x1b[1;1H "],
                "expected": b"\x1b[44m ",
            },
        ]
        for case in cases:
            with self.subTest(case["name"]):
                out = encodings(case["frames"])
                self.assertEqual(out[case.get("index", 1)], case["expected"])

    def test_the_end_leaves_the_pen_and_the_whole_screen_scrolling(self):
        cases = [
            {
                # The colours the program leaves in effect are part of the
                # end: SGR 97;44 (8 bytes) from the pen the clear left.
                "name": "the pen as the program left it",
                "frames": [CLEARED, b"\x1b[0;97;44m"],
                "expected": b"\x1b[97;44m",
            },
            {
                # After the scroll the region goes back to the whole
                # screen (ESC[r, which homes the cursor) and the cursor to
                # where the screen has it.
                "name": "the scroll region given back",
                "frames": [CLEARED, lines(1, 24), lines(2, 24)],
                "expected": b"\x1b[1;24r\x1b[24H\nline 25\x1b[r\x1b[24;8H",
            },
        ]
        for case in cases:
            with self.subTest(case["name"]):
                self.assertEqual(screen_cost.cheapest(case["frames"])[-1], case["expected"])

    def test_never_worse_than_a_hand_encoding(self):
        header = b"\x1b[1;28HQUOTAMAN\x1b[4;1H" + b"_" * 79
        page = b"".join(b"\x1b[%d;3H%d  CALLER %d" % (8 + n, 10 + n, 10 + n) for n in range(15))
        prompt = b"\x1b[23;1HPress ENTER for page no.     2\x1b[24;2H"
        cases = [
            {
                # The page's rows blanked from row 8 on and the first line
                # of the next page written: CUP, the line, ED 0, and the
                # cursor back under it.
                "name": "a page flip",
                "frames": [CLEARED, header + page + prompt, b"\x1b[8;1H\x1b[J\x1b[8;3H31  CALLER 31\x1b[9;1H"],
                "hand": b"\x1b[8;3H31  CALLER 31\x1b[J\r\n",
            },
            {
                # A row repainted in a new colour: CUP, SGR, the row's text.
                "name": "a row in another colour",
                "frames": [CLEARED, b"\x1b[2;1Hsome text", b"\x1b[2;1H\x1b[0;31;40msome text"],
                "hand": b"\x1b[2H\x1b[31msome text",
            },
            {
                # The window scrolled by 3 rows: region, row 24, 3 LFs, the
                # three new rows, each after CR LF.
                "name": "a scroll by three",
                "frames": [CLEARED, lines(1, 24), lines(4, 24)],
                "hand": b"\x1b[1;24r\x1b[24H\n\n\n\x1b[22Hline 25\r\nline 26\r\nline 27",
            },
        ]
        for case in cases:
            with self.subTest(case["name"]):
                # The hand encoding itself must give the program's screen.
                wanted = replay(*case["frames"])
                by_hand = replay(*case["frames"][:-1], case["hand"])
                self.assertTrue(screen_cost.same_screen(by_hand, wanted, with_pen=False))
                out = encodings(case["frames"])[-1]
                self.assertLessEqual(len(out), len(case["hand"]), out)

    def test_every_encoding_gives_the_program_screen(self):
        # A made-up program that draws at random with everything the model
        # knows; cheapest() replays each encoding and fails on a mismatch.
        generator = random.Random(14)
        glyphs = ["a", "Z", " ", "\u263a", "\u2591", "\u00a0", "|"]
        frames = [CLEARED]
        for _ in range(400):
            parts = [b"\x1b[?25l"]
            for _ in range(generator.randint(0, 6)):
                action = generator.randrange(8)
                if action <= 3:
                    row, column = generator.randint(1, 25), generator.randint(1, 80)
                    colours = b"\x1b[0;%s%d;%dm" % (
                        b"5;" if generator.random() < 0.2 else b"",
                        generator.choice([30, 31, 37, 92, 97]),
                        generator.choice([40, 41, 44]),
                    )
                    run = "".join(generator.choice(glyphs) for _ in range(generator.randint(1, 30)))
                    parts.append(b"\x1b[%d;%dH" % (row, column) + colours + run.encode())
                elif action == 4:
                    parts.append(b"\x1b[%d;%dH\x1b[K" % (generator.randint(1, 25), generator.randint(1, 80)))
                elif action == 5:
                    parts.append(b"\x1b[1;24r\x1b[24;1H" + b"\n" * generator.randint(1, 5) + b"\x1b[r")
                elif action == 6:
                    parts.append(b"\x1b[%dH\x1b[J" % generator.randint(1, 25))
                else:
                    parts.append(b"\x1b[0;37;40m\x1b[2J")
            parts.append(b"\x1b[%d;%dH" % (generator.randint(1, 25), generator.randint(1, 80)))
            parts.append(b"\x1b[?25h" if generator.random() < 0.9 else b"")
            frames.append(b"".join(parts))
        encoded = screen_cost.cheapest(frames)
        self.assertEqual(len(encoded), len(frames))
        self.assertLess(sum(map(len, encoded)), sum(map(len, frames)))


if __name__ == "__main__":
    unittest.main()
