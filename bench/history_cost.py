#!/usr/bin/env python3
"""The cost of the history of runs (--history) at 9999 listed callers.

    python3 bench/history_cost.py BUILD BOARD

BOARD holds a USERS of 9999 callers, every one above ratio limit 0. The
unattended report runs there with -q, the screen's text to /dev/null and
ALSA's null device, three ways: without --history; with it into a new
file (the first run kept: the schema made, 9999 callers appended); and with
it into a file that holds such a run already (the nightly case: the earlier
run's 9999 callers read and compared, 9999 appended); and, for the memory
that any file of the report costs, with --csv alone, which keeps the same
list of callers. Printed: wall time (the tones take 2.691 s of it), CPU
time and peak resident memory, from quotaman-bench-usage, and the file's
size.
"""

import os
import subprocess
import sys
import tempfile

ANSWERS = ["-q", "--mono", "--ratio", "0", "--low", "10", "--new", "20",
           "--output", "screen", "--yes", "--report", "1"]


def measure(build, board, extra):
    usage = os.path.join(build, "bench", "quotaman-bench-usage")
    program = os.path.join(build, "quotaman")
    with tempfile.NamedTemporaryFile("r") as out:
        env = dict(os.environ, QUOTAMAN_SOUND_DEVICE="null")
        with open(os.devnull, "wb") as null:
            subprocess.run([usage, out.name, program] + ANSWERS + extra, cwd=board,
                           stdin=subprocess.DEVNULL, stdout=null, env=env, check=True)
        wall_ns, user_us, sys_us, rss_kib, status = out.read().split()[:5]
    if int(status) != 0:
        raise SystemExit("history_cost: the run ended with status %s" % status)
    return int(wall_ns) / 1e9, (int(user_us) + int(sys_us)) / 1e6, int(rss_kib)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.split("\n\n")[1])
    build, board = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    history = os.path.join(board, "history-bench.db")
    csv = os.path.join(board, "history-bench.csv")

    def fresh():
        for path in (history, history + "-journal", csv):
            if os.path.exists(path):
                os.remove(path)

    fresh()
    rows = []
    for label, extra in (("without --history", []),
                         ("--csv alone (the listing it keeps)", ["--csv", csv]),
                         ("--history, a new file", ["--history", history]),
                         ("--history, an earlier run in it", ["--history", history])):
        wall, cpu, rss = measure(build, board, extra)
        size = os.path.getsize(history) if "--history" in extra else 0
        rows.append((label, wall, cpu, rss, size))
    fresh()

    print("The history at 9999 listed callers (-q, the text to /dev/null)")
    print("%-36s%9s%9s%11s%11s" % ("", "wall s", "CPU s", "peak KiB", "file KiB"))
    for label, wall, cpu, rss, size in rows:
        print("%-36s%9.3f%9.3f%11d%11s" % (label, wall, cpu, rss,
                                           "%d" % (size // 1024) if size else "-"))
    for label, wall, cpu, rss, _ in rows[2:]:
        print("%s: %+.3f s CPU, %+d KiB peak beside the run without it, %+d KiB beside --csv"
              % (label, cpu - rows[0][2], rss - rows[0][3], rss - rows[1][3]))
    print()


if __name__ == "__main__":
    main()
