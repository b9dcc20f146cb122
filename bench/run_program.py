"""Running the program for the benchmark: on a pseudo-terminal or piped.

Used by benchmark.py. Three ways to run it:

whole_run  The whole run with every key typed ahead: on an 80x25 pseudo-
           terminal (the keys typed into it at once as soon as the program
           has drawn its first frame, so that raw mode is on and nothing is
           echoed; ENTER as CR, the way a terminal sends it), or with the
           keys file as standard input and standard output a pipe that is
           read to its end. Gives the bytes the program sent and the
           kernel's count of its write calls (/proc/PID/io, read while the
           ended child is still a zombie, so that it covers every thread).
startup    The time from the spawn to the first byte on the terminal, ended
           at once with Ctrl-C; notes whether the sound device's pump ran,
           which means that a sound device was opened.
idle       Waits at the first prompt until the start beeps are over, then
           counts over some seconds the context switches of all the
           program's threads (each one a wake-up, or a preemption of a thread
           that was running) and its CPU time; then Ctrl-C.

Only the Python standard library is used. Every wait is bounded: a child
that outlives its time-out has its process group (it leads one of its own)
ended, and the run is reported as failed.
"""

import errno
import fcntl
import os
import select
import shutil
import signal
import struct
import termios
import time

ROWS, COLUMNS = 25, 80
CTRL_C = b"\x03"
# The question where the cursor is, and a terminal's answer: column 2 after
# the probe's glyph, one cell wide.
CURSOR_QUESTION = b"\x1b[6n"
CURSOR_ANSWER = b"\x1b[1;2R"
# What begins a whole frame: the terminal cleared.
WHOLE_FRAME = b"\x1b[2J"


class RunError(Exception):
    pass


def monotonic_s():
    return time.monotonic_ns() / 1e9


# ---- Starting and ending the child --------------------------------------------------------


def open_terminal():
    """A pseudo-terminal of 80x25: (master, slave); the master does not block."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    os.set_blocking(master, False)
    return master, slave


def spawn(argv, env, stdin_fd=None, stdout_fd=None, stderr_fd=None, terminal_path=None):
    """Starts argv; returns (pid, start time in monotonic seconds).

    posix_spawn() rather than fork(): the child runs no Python before exec.
    The child leads a session of its own; given a terminal, it opens it as
    its standard input, output and error, which makes it its controlling
    terminal, so that Ctrl-C typed into it reaches the program as it would
    from a keyboard."""
    actions = []
    if terminal_path is not None:
        actions.append((os.POSIX_SPAWN_OPEN, 0, terminal_path, os.O_RDWR, 0))
        actions.append((os.POSIX_SPAWN_DUP2, 0, 1))
        actions.append((os.POSIX_SPAWN_DUP2, 0, 2))
    else:
        for source, target in ((stdin_fd, 0), (stdout_fd, 1), (stderr_fd, 2)):
            actions.append((os.POSIX_SPAWN_DUP2, source, target))
    path = argv[0] if "/" in argv[0] else shutil.which(argv[0], path=env.get("PATH"))
    if path is None:
        raise RunError("cannot find %s" % argv[0])
    start_s = monotonic_s()
    pid = os.posix_spawn(path, argv, env, file_actions=actions, setsid=True)
    return pid, start_s


def has_ended(pid):
    return os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def end_group(pid):
    """Ends the child's process group, first politely, then for good."""
    for signal_number, grace_s in ((signal.SIGTERM, 2.0), (signal.SIGKILL, 5.0)):
        try:
            os.killpg(pid, signal_number)
        except ProcessLookupError:
            return
        deadline_s = monotonic_s() + grace_s
        while monotonic_s() < deadline_s:
            if has_ended(pid):
                return
            time.sleep(0.01)


def reap(pid, deadline_s):
    """Waits for the child to end (ending it at the deadline), reads its
    write count while it is a zombie, then reaps it."""
    timed_out = False
    while not has_ended(pid):
        if monotonic_s() > deadline_s:
            timed_out = True
            end_group(pid)
            break
        time.sleep(0.002)
    ended_s = monotonic_s()
    io = {}
    try:
        with open("/proc/%d/io" % pid) as lines:
            io = {key: int(value) for key, value in (line.split(":") for line in lines)}
    except OSError:
        pass
    _, status, usage = os.wait4(pid, 0)
    if os.WIFEXITED(status):
        exit_status = os.WEXITSTATUS(status)
    else:
        exit_status = 128 + os.WTERMSIG(status)
    # The CPU times are the child's own (nothing ran in it before exec); its
    # ru_maxrss is not: the kernel keeps the larger of the peaks before and
    # after exec, and before exec it shared this Python's memory.
    return {
        "ended_s": ended_s,
        "exit_status": exit_status,
        "cpu_s": usage.ru_utime + usage.ru_stime,
        "io": io,
        "timed_out": timed_out,
    }


# ---- Reading the output -----------------------------------------------------------------


class Drain:
    """Reads whatever the program sends to a non-blocking descriptor; with
    answer, a terminal that answers the question where its cursor is."""

    def __init__(self, fd, answer=False):
        self.fd = fd
        self.answer = answer
        self.byte_count = 0
        self.first_s = None
        self.frame_s = None  # when the first whole frame came
        self.last_s = None
        self.closed = False
        self.tail = b""  # the last bytes, for a sequence split over reads

    def read_some(self):
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                return
            except OSError as failure:
                # A pseudo-terminal's master reads EIO once no one holds the
                # other end any more: the program has ended.
                if failure.errno == errno.EIO:
                    self.closed = True
                    return
                raise
            if not chunk:
                self.closed = True
                return
            self.last_s = monotonic_s()
            if self.first_s is None:
                self.first_s = self.last_s
            self.byte_count += len(chunk)
            seen = self.tail + chunk
            if self.frame_s is None and WHOLE_FRAME in seen:
                self.frame_s = self.last_s
            if self.answer:
                for _ in range(seen.count(CURSOR_QUESTION) - self.tail.count(CURSOR_QUESTION)):
                    os.write(self.fd, CURSOR_ANSWER)
            self.tail = seen[-8:]


def pump(drain, deadline_s, until, keys=b"", write_fd=None):
    """Reads output until until() holds, typing the keys once output has
    started. False when the deadline came first."""
    while not until():
        now = monotonic_s()
        if now > deadline_s:
            return False
        typing = bool(keys) and drain.first_s is not None
        readable, writable, _ = select.select(
            [] if drain.closed else [drain.fd],
            [write_fd] if typing else [],
            [],
            min(0.05, deadline_s - now),
        )
        if readable:
            drain.read_some()
        if writable:
            try:
                keys = keys[os.write(write_fd, keys) :]
            except BlockingIOError:
                pass
    return True


def ended(pid, drain):
    """The output is closed, or the child has ended: a process that the
    program started may still hold the terminal open."""
    return drain.closed or has_ended(pid)


def drain_rest(drain, quiet_s=0.2):
    """Reads what the ended child left on its way, until it is closed or
    nothing has come for quiet_s."""
    while not drain.closed:
        readable, _, _ = select.select([drain.fd], [], [], quiet_s)
        if not readable:
            return
        drain.read_some()


# ---- The three ways to run it --------------------------------------------------------------


def whole_run(argv, env, keys_path, on_terminal, timeout_s=120.0, answer=False):
    """The whole run; on the terminal (answering, or silent) or piped.
    Returns a dict."""
    deadline_s = monotonic_s() + timeout_s
    if on_terminal:
        with open(keys_path, "rb") as keys_file:
            # A terminal sends CR for ENTER; the keys file has LF.
            keys = keys_file.read().replace(b"\n", b"\r")
        master, slave = open_terminal()
        pid, start_s = spawn(argv, env, terminal_path=os.ttyname(slave))
        os.close(slave)
        drain = Drain(master, answer)
        finished = pump(drain, deadline_s, lambda: ended(pid, drain), keys=keys, write_fd=master)
        drain_rest(drain)
        os.close(master)
    else:
        keys_fd = os.open(keys_path, os.O_RDONLY)
        out_read, out_write = os.pipe()
        os.set_blocking(out_read, False)
        error_fd = os.open(os.devnull, os.O_WRONLY)
        pid, start_s = spawn(argv, env, keys_fd, out_write, error_fd)
        for fd in (keys_fd, out_write, error_fd):
            os.close(fd)
        drain = Drain(out_read)
        finished = pump(drain, deadline_s, lambda: ended(pid, drain))
        drain_rest(drain)
        os.close(out_read)
    result = reap(pid, deadline_s if finished else monotonic_s())
    if not finished or result["timed_out"]:
        raise RunError("the run did not end within %d s" % timeout_s)
    result.update(
        {
            "wall_s": result["ended_s"] - start_s,
            "output_bytes": drain.byte_count,
            "first_output_s": None if drain.first_s is None else drain.first_s - start_s,
            "first_frame_s": None if drain.frame_s is None else drain.frame_s - start_s,
        }
    )
    return result


def audio_threads(pid):
    """The names of the program's threads that feed an open sound device."""
    names = []
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as comm:
                name = comm.read().strip()
            if name == "speaker":
                names.append(name)
    except OSError:
        pass
    return names


def end_with_ctrl_c(master, drain, pid, timeout_s):
    """Types Ctrl-C, reads the last frames, and reaps the program."""
    os.write(master, CTRL_C)
    deadline_s = monotonic_s() + timeout_s
    pump(drain, deadline_s, lambda: drain.closed)
    result = reap(pid, deadline_s)
    os.close(master)
    if result["timed_out"]:
        raise RunError("Ctrl-C did not end the program within %d s" % timeout_s)
    return result


def startup(argv, env, timeout_s=20.0, answer=False):
    """One start on the terminal: seconds to the first byte and to the first
    whole frame, and whether a sound device was opened."""
    master, slave = open_terminal()
    pid, start_s = spawn(argv, env, terminal_path=os.ttyname(slave))
    os.close(slave)
    drain = Drain(master, answer)
    if not pump(drain, monotonic_s() + timeout_s, lambda: drain.frame_s is not None or drain.closed):
        end_group(pid)
        reap(pid, monotonic_s())
        raise RunError("no first frame within %d s" % timeout_s)
    # The device, if any, is opened before the first frame, but its thread
    # names itself once it runs: give it a moment.
    threads = []
    named_by_s = monotonic_s() + 0.3
    while not threads and monotonic_s() < named_by_s and not drain.closed:
        pump(drain, monotonic_s() + 0.02, lambda: False)
        threads = audio_threads(pid)
    ended = end_with_ctrl_c(master, drain, pid, timeout_s)
    if drain.first_s is None:
        raise RunError("the program ended without drawing (exit status %d)" % ended["exit_status"])
    return {
        "first_output_s": drain.first_s - start_s,
        "first_frame_s": None if drain.frame_s is None else drain.frame_s - start_s,
        "device": bool(threads),
        "exit_status": ended["exit_status"],
    }


def task_counters(pid):
    """Context switches and run time of every thread, and the process's CPU
    ticks (which also cover threads that have ended)."""
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            switches = int(fields["voluntary_ctxt_switches"]) + int(
                fields["nonvoluntary_ctxt_switches"]
            )
            run_ns = None
            if os.path.exists(base + "schedstat"):
                with open(base + "schedstat") as schedstat:
                    run_ns = int(schedstat.read().split()[0])
            threads[tid] = {"name": fields["Name"].strip(), "switches": switches, "run_ns": run_ns}
        except (OSError, KeyError, ValueError):
            continue  # the thread ended meanwhile
    with open("/proc/%d/stat" % pid) as stat:
        after_name = stat.read().rsplit(")", 1)[1].split()
    ticks = int(after_name[11]) + int(after_name[12])  # utime, stime
    return {"threads": threads, "cpu_ticks": ticks}


def idle(argv, env, seconds, settle_s, timeout_s=30.0):
    """Wake-ups and CPU over `seconds` at the first prompt, once `settle_s`
    have passed since the start and the program has sent nothing for 0.3 s."""
    master, slave = open_terminal()
    pid, start_s = spawn(argv, env, terminal_path=os.ttyname(slave))
    os.close(slave)
    drain = Drain(master)

    def at_rest():
        now = monotonic_s()
        return (
            drain.first_s is not None
            and now - start_s >= settle_s
            and now - drain.last_s >= 0.3
        ) or drain.closed

    if not pump(drain, monotonic_s() + timeout_s, at_rest) or drain.closed:
        end_group(pid)
        reap(pid, monotonic_s())
        raise RunError("the program did not come to rest at its first prompt")
    threads = audio_threads(pid)
    before = task_counters(pid)
    bytes_before = drain.byte_count
    window_start_s = monotonic_s()
    window_end_s = window_start_s + seconds
    pump(drain, window_end_s + 1, lambda: monotonic_s() >= window_end_s or drain.closed)
    after = task_counters(pid)
    window_s = monotonic_s() - window_start_s
    bytes_during = drain.byte_count - bytes_before
    ended = end_with_ctrl_c(master, drain, pid, timeout_s)

    switches = 0
    run_ns = 0
    run_ns_known = True
    for tid, thread in after["threads"].items():
        earlier = before["threads"].get(tid, {"switches": 0, "run_ns": 0})
        switches += thread["switches"] - earlier["switches"]
        if thread["run_ns"] is None or earlier["run_ns"] is None:
            run_ns_known = False
        else:
            run_ns += thread["run_ns"] - earlier["run_ns"]
    return {
        "window_s": window_s,
        "switches": switches,
        "cpu_ms_ticks": (after["cpu_ticks"] - before["cpu_ticks"]) * 1000 / os.sysconf("SC_CLK_TCK"),
        "cpu_ms": run_ns / 1e6 if run_ns_known else None,
        "threads": len(after["threads"]),
        "threads_ended": len(set(before["threads"]) - set(after["threads"])),
        "device": bool(threads),
        "output_bytes": bytes_during,
        "exit_status": ended["exit_status"],
    }
