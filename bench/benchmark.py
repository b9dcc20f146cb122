#!/usr/bin/env python3
"""The benchmark of the whole program; scripts/benchmark.sh runs it.

    benchmark.py BUILD-DIR BOARD-DIR [EARLIER-BUILD-DIR]

BOARD-DIR holds the board's USERS and the keys of the run, one answer a
line (scripts/benchmark.sh makes both). Prints the figures; see the README's
Benchmarks section for what each one means and how it is measured. With an
earlier build, the run's figures of both stand side by side, measured in
turn, each on a terminal that answers the question where its cursor is and
on one that stays silent, and piped.

Runs, in this order, so that the measurements do not overlap:

 1. The whole run on an 80x25 pseudo-terminal and piped, each under
    quotaman-bench-usage: wall time, CPU time, peak memory, the bytes the
    terminal received. Nothing else is in the process. Then once more on
    the pseudo-terminal with ALSA's null device.
 2. The same two runs with the run counter preloaded: write calls by
    destination, the terminal's frames, the heap's peak. Its own cost shows
    in the difference between their wall and CPU times and those of 1.
 3. The frames of 2 replayed and priced (screen_cost.py), both at once.
 4. Start-up to the first frame, and 5. wake-ups at the first prompt, each
    with ALSA's default device, with ALSA's null device, and with a device
    name ALSA does not know (no device, whatever the machine has).
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys

# The modules beside this file, without leaving compiled copies in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_program  # noqa: E402

# Two beeps of 144 units and 80 tones of 16, a unit being 1/32 of the PC
# timer's tick of 65536 / 1193182 s.
TONES_S = (2 * 144 + 80 * 16) * 2048 / 1193182

SOUND_SETTINGS = (
    ("ALSA's default", {}),
    ("ALSA null device", {"QUOTAMAN_SOUND_DEVICE": "null"}),
    ("no ALSA device", {"QUOTAMAN_SOUND_DEVICE": "quotaman-no-such-device"}),
)

STARTUP_SAMPLES = 5
IDLE_SECONDS = 10.0
# The start beeps take 288 units, 0.49 s; the prompt is measured after this.
IDLE_SETTLE_S = 1.0


# The benchmark's pseudo-terminal answers no question. The glyphs' width is
# therefore given: the program neither asks for it (a write that is no
# frame) nor waits 200 ms for an answer that a real terminal gives at once.
PROGRAM_OPTIONS = ["--glyphs", "unicode"]


def environment(changes=None):
    env = dict(os.environ)
    env.update(changes or {})
    return env


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


class Benchmark:
    def __init__(self, build, board):
        self.program = os.path.join(build, "quotaman")
        self.command = [self.program, *PROGRAM_OPTIONS]
        self.usage = os.path.join(build, "bench", "quotaman-bench-usage")
        self.counter = os.path.join(build, "bench", "libquotaman-bench-counter.so")
        self.board = board
        self.keys = os.path.join(board, "keys")
        self.printer = os.path.join(board, "LPT1")
        self.pricer = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_cost.py")

    def in_board(self, action):
        here = os.getcwd()
        os.chdir(self.board)
        try:
            return action()
        finally:
            os.chdir(here)

    # -- 1. timed -----------------------------------------------------------------------------

    def timed_run(self, on_terminal, changes=None):
        remove(self.printer)
        usage_file = os.path.join(self.board, "usage.txt")
        run = self.in_board(
            lambda: run_program.whole_run(
                [self.usage, usage_file, *self.command],
                environment(changes),
                self.keys,
                on_terminal,
            )
        )
        with open(usage_file) as usage:
            wall_ns, user_us, system_us, maxrss_kib, exit_status = map(int, usage.read().split())
        return {
            "wall_s": wall_ns / 1e9,
            "user_s": user_us / 1e6,
            "system_s": system_us / 1e6,
            "maxrss_kib": maxrss_kib,
            "exit_status": exit_status,
            "terminal_bytes_received": run["output_bytes"],
            "printer_bytes": os.path.getsize(self.printer) if os.path.exists(self.printer) else 0,
        }

    # -- 2. counted -----------------------------------------------------------------------------

    def counted_run(self, on_terminal):
        remove(self.printer)
        log = os.path.join(self.board, "counter-%s.log" % ("tty" if on_terminal else "pipe"))
        remove(log)  # the counter only starts a log of its own
        env = environment(
            {
                "LD_PRELOAD": self.counter,
                "QUOTAMAN_BENCH_LOG": log,
                "QUOTAMAN_BENCH_PRINTER": self.printer,
            }
        )
        run = self.in_board(
            lambda: run_program.whole_run(self.command, env, self.keys, on_terminal)
        )
        return {
            "log": log,
            "wall_s": run["wall_s"],
            "cpu_s": run["cpu_s"],
            "exit_status": run["exit_status"],
            "kernel_write_calls": run["io"].get("syscw"),
            "terminal_bytes_received": run["output_bytes"],
            "printer_bytes": os.path.getsize(self.printer) if os.path.exists(self.printer) else 0,
        }

    # -- 3. priced --------------------------------------------------------------------------------

    def price(self, logs):
        pricers = [
            subprocess.Popen(
                [sys.executable, self.pricer, log], stdout=subprocess.PIPE, stderr=subprocess.PIPE
            )
            for log in logs
        ]
        results = []
        try:
            for pricer in pricers:
                out, error = pricer.communicate(timeout=600)
                if pricer.returncode != 0:
                    raise run_program.RunError(error.decode().strip() or "screen_cost.py failed")
                results.append(json.loads(out))
        finally:
            for pricer in pricers:
                if pricer.poll() is None:
                    pricer.kill()
                    pricer.wait()
        return results

    # -- 4. and 5. ---------------------------------------------------------------------------------

    def startups(self, changes):
        return [
            self.in_board(lambda: run_program.startup(self.command, environment(changes)))
            for _ in range(STARTUP_SAMPLES)
        ]

    def idle(self, changes):
        return self.in_board(
            lambda: run_program.idle(
                self.command, environment(changes), IDLE_SECONDS, IDLE_SETTLE_S
            )
        )


# ---- Two builds side by side ----------------------------------------------------------------------

# The whole run three ways: on a pseudo-terminal that answers the question
# where its cursor is, on one that never answers, and piped. No --glyphs:
# each build asks as it would on a real terminal.
SIDE_MODES = (("answering", True, True), ("silent", True, False), ("piped", False, False))
# Runs of each build and mode: QUOTAMAN_BENCH_RUNS=N for a longer series,
# since peak memory drifts from run to run by the 64 KiB stretches the
# kernel maps around each page of a library touched.
SIDE_SAMPLES = int(os.environ.get("QUOTAMAN_BENCH_RUNS", "3"))
# Every answer given, a report file of each kind beside the report.
FILES_OPTIONS = ["--mono", "--ratio", "0", "--low", "10", "--new", "20", "--output", "both",
                 "--yes", "--pages", "--report", "1", "--sound", "off", "-q",
                 "--csv", "callers.csv", "--json", "callers.json", "--bulletin", "BLT1"]


def side_run(benchmark, on_terminal, answer):
    """One whole run without --glyphs under quotaman-bench-usage."""
    remove(benchmark.printer)
    usage_file = os.path.join(benchmark.board, "usage.txt")
    run = benchmark.in_board(
        lambda: run_program.whole_run(
            [benchmark.usage, usage_file, benchmark.program], environment(), benchmark.keys,
            on_terminal, answer=answer,
        )
    )
    with open(usage_file) as usage:
        wall_ns, user_us, system_us, maxrss_kib, exit_status = map(int, usage.read().split())
    if exit_status:
        raise run_program.RunError("a run ended with status %d" % exit_status)
    return {
        "wall_s": wall_ns / 1e9,
        "cpu_s": (user_us + system_us) / 1e6,
        "maxrss_kib": maxrss_kib,
        "first_frame_s": run["first_frame_s"],
        "terminal_bytes": run["output_bytes"],
    }


def traced_calls(benchmark, on_terminal, answer):
    """The read calls on USERS and the write calls to LPT1 of one whole run,
    as strace -f -y sees them; none without strace."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    remove(benchmark.printer)
    log = os.path.join(benchmark.board, "strace.log")
    remove(log)
    benchmark.in_board(
        lambda: run_program.whole_run(
            [strace, "-f", "-y", "-qq", "-e", "trace=read,pread64,readv,preadv,write,writev,pwrite64",
             "-o", log, benchmark.program], environment(), benchmark.keys, on_terminal,
            answer=answer,
        )
    )
    reads = writes = 0
    pattern = re.compile(r"^(?:\d+\s+)?(\w+)\(\d+<([^>]*)>")
    with open(log, errors="replace") as lines:
        for line in lines:
            match = pattern.match(line)
            if not match:
                continue
            call, path = match.groups()
            if os.path.basename(path) == "USERS" and "read" in call:
                reads += 1
            elif os.path.basename(path) == "LPT1" and "write" in call:
                writes += 1
    remove(log)
    return {"users_reads": reads, "printer_writes": writes}


def files_rss(benchmark):
    """Peak memory of an unattended run that writes every report file."""
    usage_file = os.path.join(benchmark.board, "usage.txt")
    remove(benchmark.printer)
    benchmark.in_board(
        lambda: subprocess.run(
            [benchmark.usage, usage_file, benchmark.program, *FILES_OPTIONS],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=environment(), timeout=120, check=False,
        )
    )
    with open(usage_file) as usage:
        return int(usage.read().split()[3])


def side_figures(build, board):
    benchmark = Benchmark(build, board)
    figures = {}
    for name, on_terminal, answer in SIDE_MODES:
        runs = [side_run(benchmark, on_terminal, answer) for _ in range(SIDE_SAMPLES)]
        figures[name] = {
            key: statistics.median(run[key] for run in runs if run[key] is not None)
            if any(run[key] is not None for run in runs) else None
            for key in runs[0]
        }
        figures[name]["traced"] = traced_calls(benchmark, on_terminal, answer)
    figures["files_rss_runs"] = [files_rss(benchmark) for _ in range(SIDE_SAMPLES)]
    figures["files_rss_kib"] = statistics.median(figures["files_rss_runs"])
    return figures


def print_side_by_side(builds):
    labels = [label for label, _ in builds]
    columns = ["%s, %s" % (mode, label) for label in labels for mode, _, _ in SIDE_MODES]
    rows = []

    def row(label, make):
        values = []
        for _, figures in builds:
            for mode, _, _ in SIDE_MODES:
                values.append(make(figures[mode]))
        rows.append((label, values))

    row("wall time", lambda f: "%.3f s" % f["wall_s"])
    row("  of the tones' floor", lambda f: "%.4f" % (f["wall_s"] / TONES_S))
    row("CPU time", lambda f: "%.3f s" % f["cpu_s"])
    row("peak memory (max RSS)", lambda f: "%s KiB" % thousands(f["maxrss_kib"]))
    row("first whole frame", lambda f: "-" if f["first_frame_s"] is None
        else "%.1f ms" % (1000 * f["first_frame_s"]))
    row("terminal bytes", lambda f: thousands(f["terminal_bytes"]))
    row("read calls on USERS", lambda f: "-" if f["traced"] is None
        else thousands(f["traced"]["users_reads"]))
    row("write calls to LPT1", lambda f: "-" if f["traced"] is None
        else thousands(f["traced"]["printer_writes"]))
    print_table("The whole run, medians of %d (read and write calls by strace -f -y)"
                % SIDE_SAMPLES, columns, rows)
    print("Peak memory of an unattended run writing a CSV, a JSON and a bulletin, median of %d:"
          % SIDE_SAMPLES)
    for label, figures in builds:
        runs = figures["files_rss_runs"]
        print("  %s: %s KiB (%s-%s)" % (label, thousands(figures["files_rss_kib"]),
                                       thousands(min(runs)), thousands(max(runs))))
    print()


# ---- Printing -----------------------------------------------------------------------------------


def thousands(number):
    return "{:,}".format(number)


def kib(number_of_bytes):
    return "%.1f KiB" % (number_of_bytes / 1024)


def print_table(title, columns, rows):
    print(title)
    label_width = max(len(label) for label, _ in rows) + 2
    widths = [
        max([len(column)] + [len(values[index]) for _, values in rows]) + 3
        for index, column in enumerate(columns)
    ]
    print(" " * label_width + "".join(c.ljust(w) for c, w in zip(columns, widths)).rstrip())
    for label, values in rows:
        cells = "".join(value.ljust(width) for value, width in zip(values, widths))
        print(label.ljust(label_width) + cells.rstrip())
    print()


def run_rows(timed, counted, priced):
    rows = []

    def row(label, make):
        rows.append((label, [make(t, c, p) for t, c, p in zip(timed, counted, priced)]))

    row("wall time", lambda t, c, p: "%.3f s" % t["wall_s"])
    row(
        "  over the tones",
        lambda t, c, p: "%+.3f s (%+.1f%%)"
        % (t["wall_s"] - TONES_S, 100 * (t["wall_s"] - TONES_S) / TONES_S),
    )
    row(
        "CPU time",
        lambda t, c, p: "%.3f s (%.3f + %.3f)"
        % (t["user_s"] + t["system_s"], t["user_s"], t["system_s"]),
    )
    row("peak memory (max RSS)", lambda t, c, p: "%s KiB" % thousands(t["maxrss_kib"]))
    row("our heap (peak live malloc)", lambda t, c, p: kib(c["header"]["heap_peak_bytes"]))
    row("write calls to the terminal", lambda t, c, p: thousands(c["header"]["terminal_calls"]))
    row(
        "write calls to the printer",
        lambda t, c, p: "%s (%.1f B each)"
        % (
            thousands(c["header"]["printer_calls"]),
            c["header"]["printer_bytes"] / max(1, c["header"]["printer_calls"]),
        ),
    )
    row("other write calls", lambda t, c, p: thousands(c["header"]["other_calls"]))
    row(
        "terminal bytes",
        lambda t, c, p: "%s (%.0f B a frame)"
        % (thousands(c["header"]["terminal_bytes"]), p["sent_bytes"] / max(1, p["frames"])),
    )
    row("  cheapest for the same screens", lambda t, c, p: thousands(p["cheapest_bytes"]))
    row(
        "  sent / cheapest",
        lambda t, c, p: "%.2f" % (p["sent_bytes"] / p["cheapest_bytes"]) if p["cheapest_bytes"] else "-",
    )
    row("printer bytes", lambda t, c, p: thousands(t["printer_bytes"]))
    return rows


def check_rows(timed, counted, priced):
    """What shows that the counting saw everything and changed nothing."""
    rows = []

    def row(label, make):
        rows.append((label, [make(t, c, p) for t, c, p in zip(timed, counted, priced)]))

    def calls_seen(c):
        header = c["header"]
        seen = header["terminal_calls"] + header["printer_calls"] + header["other_calls"]
        kernel = c["kernel_write_calls"]
        if kernel is None:
            return "%s (no /proc/PID/io here)" % thousands(seen)
        if kernel == seen:
            return "all %s" % thousands(seen)
        return "%s of %s: %s MISSED" % (thousands(seen), thousands(kernel), thousands(kernel - seen))

    row("write calls counted / kernel's", lambda t, c, p: calls_seen(c))
    def bytes_seen(counted_bytes, arrived):
        if counted_bytes == arrived:
            return "all %s" % thousands(arrived)
        return "%s of %s: MISMATCH" % (thousands(counted_bytes), thousands(arrived))

    row(
        "terminal bytes counted / arrived",
        lambda t, c, p: bytes_seen(c["header"]["terminal_bytes"], c["terminal_bytes_received"]),
    )
    row(
        "printer bytes counted / in LPT1",
        lambda t, c, p: bytes_seen(c["header"]["printer_bytes"], c["printer_bytes"]),
    )
    row(
        "counted run: wall, CPU",
        lambda t, c, p: "%.3f s, %.3f s" % (c["wall_s"], c["cpu_s"]),
    )
    # The counter's own cost, give or take the runs' jitter (a sound
    # server's answer alone can take 0.1 s one time and not the next).
    row(
        "  over the timed run",
        lambda t, c, p: "%+.3f s, %+.3f s"
        % (c["wall_s"] - t["wall_s"], c["cpu_s"] - t["user_s"] - t["system_s"]),
    )
    return rows


def device_note(device_flags):
    if all(device_flags):
        return "device"
    if not any(device_flags):
        return "no device"
    return "device in %d of %d" % (sum(device_flags), len(device_flags))


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    benchmark = Benchmark(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    if len(sys.argv) == 4:
        try:
            builds = [("this build", side_figures(os.path.abspath(sys.argv[1]), benchmark.board)),
                      ("earlier", side_figures(os.path.abspath(sys.argv[3]), benchmark.board))]
        except (OSError, run_program.RunError, subprocess.SubprocessError) as failure:
            print("benchmark: %s" % failure, file=sys.stderr)
            return 1
        print("9999 callers, every one selected, to the screen and the printer, every key\n"
              "typed ahead. The tones alone take %.3f s.\n" % TONES_S)
        print_side_by_side(builds)
    try:
        columns = ("80x25 pseudo-terminal", "piped")
        timed = [benchmark.timed_run(on_terminal) for on_terminal in (True, False)]
        # With a sound device that plays into nothing the tones still take
        # their time, and then all is quiet (see the prompt's wake-ups).
        with_device = benchmark.timed_run(True, dict(SOUND_SETTINGS)["ALSA null device"])
        counted = [benchmark.counted_run(on_terminal) for on_terminal in (True, False)]
        priced = benchmark.price([c["log"] for c in counted])
        for c, p in zip(counted, priced):
            c["header"] = p["header"]
            if not c["header"]["complete"] or c["header"]["overflowed"]:
                raise run_program.RunError("the counted run left an incomplete log")
        failed = [t["exit_status"] for t in timed + [with_device]]
        failed += [c["exit_status"] for c in counted]
        if any(failed):
            raise run_program.RunError("a run ended with status %s" % failed)

        startups = [(name, benchmark.startups(changes)) for name, changes in SOUND_SETTINGS]
        idles = [(name, benchmark.idle(changes)) for name, changes in SOUND_SETTINGS]
    except (OSError, run_program.RunError, subprocess.SubprocessError) as failure:
        print("benchmark: %s" % failure, file=sys.stderr)
        return 1

    print(
        "The whole run: 9999 callers, every one selected, to the screen and the printer,\n"
        "every key typed ahead; the sound on ALSA's default device (%s).\n"
        "The tones alone take %.3f s.\n" % (device_note([s["device"] for s in startups[0][1]]), TONES_S)
    )
    print_table("The whole run", columns, run_rows(timed, counted, priced))
    print(
        "With ALSA's null device, on the pseudo-terminal: wall time %.3f s (%+.3f s over the tones),\n"
        "CPU time %.3f s, peak memory %s KiB.\n"
        % (
            with_device["wall_s"],
            with_device["wall_s"] - TONES_S,
            with_device["user_s"] + with_device["system_s"],
            thousands(with_device["maxrss_kib"]),
        )
    )
    print_table("How the counting run compares", columns, check_rows(timed, counted, priced))

    rows = []
    for name, samples in startups:
        times_ms = sorted(1000 * s["first_output_s"] for s in samples)
        rows.append(
            (
                name,
                [
                    "%.1f ms" % statistics.median(times_ms),
                    "%.1f-%.1f ms" % (times_ms[0], times_ms[-1]),
                    device_note([s["device"] for s in samples]),
                ],
            )
        )
    print_table(
        "Start-up to the first frame on the pseudo-terminal (%d starts each)" % STARTUP_SAMPLES,
        ("median", "range", "sound"),
        rows,
    )

    rows = []
    for name, result in idles:
        cpu = result["cpu_ms"] if result["cpu_ms"] is not None else result["cpu_ms_ticks"]
        rows.append(
            (
                name,
                [
                    "%s (%.1f/s)" % (thousands(result["switches"]), result["switches"] / result["window_s"]),
                    "%.1f ms" % cpu,
                    "%d" % result["threads"],
                    "no device" if not result["device"] else "device",
                ],
            )
        )
    print_table(
        "At the colour prompt over %.0f s, %.1f s after the start (all threads)"
        % (IDLE_SECONDS, IDLE_SETTLE_S),
        ("wake-ups", "CPU", "threads", "sound"),
        rows,
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
