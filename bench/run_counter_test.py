#!/usr/bin/env python3
"""Checks the run counter against a program whose writes are known.

    run_counter_test.py COUNTER-LIBRARY CHECK-PROGRAM

The program is quotaman-bench-counter-check; see its source for what it
does, and so where every expected figure below comes from.
"""

import os
import subprocess
import sys
import tempfile
import unittest

# The modules beside this file, without leaving compiled copies in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screen_cost  # noqa: E402

COUNTER = CHECK = None


def counted_run(directory, log=True, stdout=subprocess.DEVNULL):
    printer = os.path.join(directory, "LPT1")
    env = dict(os.environ, LD_PRELOAD=COUNTER, QUOTAMAN_BENCH_PRINTER=printer)
    log_path = os.path.join(directory, "counter.log")
    if log:
        env["QUOTAMAN_BENCH_LOG"] = log_path
    status = subprocess.run([CHECK, printer], env=env, stdout=stdout, timeout=30).returncode
    return status, log_path


class RunCounterTest(unittest.TestCase):
    def test_counts_every_destination_apart(self):
        for name, output_file in (("to a pipe", None), ("to a file", "out")):
            with self.subTest(name), tempfile.TemporaryDirectory() as directory:
                if output_file is None:
                    status, log = counted_run(directory, stdout=subprocess.PIPE)
                else:
                    with open(os.path.join(directory, output_file), "wb") as output:
                        status, log = counted_run(directory, stdout=output)
                self.assertEqual(status, 0)
                header, frames = screen_cost.read_log(log)
                self.assertEqual(header["complete"], 1)
                self.assertEqual(header["overflowed"], 0)
                self.assertEqual((header["terminal_calls"], header["terminal_bytes"]), (4, 22))
                self.assertEqual(frames, [b"hello", b"frame 2", b"", b"foursix ch"])
                self.assertEqual((header["printer_calls"], header["printer_bytes"]), (4, 40))
                self.assertEqual((header["other_calls"], header["other_bytes"]), (1, 3))
                self.assertEqual(os.path.getsize(os.path.join(directory, "LPT1")), 40)

    def test_heap_peak_covers_the_largest_live_blocks(self):
        with tempfile.TemporaryDirectory() as directory:
            status, log = counted_run(directory)
            self.assertEqual(status, 0)
            header, _ = screen_cost.read_log(log)
            self.assertGreaterEqual(header["heap_peak_bytes"], 1024 * 1024 + 64 * 1024)
            # Both blocks were freed again; what is left is the libraries'.
            self.assertLess(header["heap_live_bytes_at_end"], 1024 * 1024)
            self.assertLess(header["heap_peak_bytes"], 2 * 1024 * 1024)

    def test_a_log_that_is_there_already_is_left_alone(self):
        # As it is for a program that the counted one starts.
        with tempfile.TemporaryDirectory() as directory:
            log = os.path.join(directory, "counter.log")
            with open(log, "wb") as earlier:
                earlier.write(b"an earlier process's log")
            status, _ = counted_run(directory)
            self.assertEqual(status, 0)
            with open(log, "rb") as earlier:
                self.assertEqual(earlier.read(), b"an earlier process's log")

    def test_without_a_log_it_only_passes_calls_on(self):
        with tempfile.TemporaryDirectory() as directory:
            status, log = counted_run(directory, log=False)
            self.assertEqual(status, 0)
            self.assertFalse(os.path.exists(log))
            self.assertEqual(os.path.getsize(os.path.join(directory, "LPT1")), 40)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        sys.exit(2)
    COUNTER, CHECK = (os.path.abspath(path) for path in sys.argv[1:3])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
