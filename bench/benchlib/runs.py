"""Timed runs of programs, as every script of bench/ takes them: wall and processor seconds, peak
memory, turns and medians, and the figure table that ends a script.

Processor time is user plus system time of the process and every thread and child it waited
for (wait4). Peak memory is the process's own resident pages as GNU time reports them: measured
from here, it would count the pages of this interpreter, which the child starts as a copy of."""
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where the scripts keep the input they make once and reuse (the large dump, the picture sets).
BUILD = os.path.join(REPO, "build", "bench")


def argument(number, default=None):
    """The script's argument `number` (from 1), or `default` when it is missing or empty."""
    return sys.argv[number] if len(sys.argv) > number and sys.argv[number] else default


def program_path(given=None):
    """The program to measure: `given`, or the release build of make build."""
    path = os.path.realpath(given or os.path.join(REPO, "build", "release", "jotfeed"))
    if not os.access(path, os.X_OK):
        sys.exit("missing %s: run make build" % path)
    return path


def bench_program(name):
    """One of the programs of bench/ that make bench builds."""
    path = os.path.join(BUILD, "bench", name)
    if not os.access(path, os.X_OK):
        sys.exit("missing %s: run make bench" % path)
    return path


def need(*tools):
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("missing %s (scripts/install-deps bench)" % tool)


class Run:
    """One run: its exit status, wall and processor seconds, peak memory when asked for (in MB
    of 2^20 bytes: GNU time's kilobytes / 1024), standard output and error when asked for."""

    def __init__(self, status, wall, cpu, peak_mb=None, output=None):
        self.status, self.wall, self.cpu = status, wall, cpu
        self.peak_mb, self.output = peak_mb, output


def run(argv, cwd=None, stdin=None, stdout=None, env=None, peak=False, capture=False,
        check=True):
    """Runs `argv` with the file `stdin` (or nothing) as its input and its output written to
    the file `stdout` (or dropped). With `peak`, GNU time measures its peak memory; with
    `capture`, its output and errors are kept. With `check`, a run that fails ends the
    script."""
    peak_file = None
    if peak:
        handle, peak_file = tempfile.mkstemp(prefix="peak-")
        os.close(handle)
        argv = ["/usr/bin/time", "-f", "%M", "-o", peak_file] + list(argv)
    with open(stdin or os.devnull, "rb") as given, open(stdout or os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, stdin=given, env=env,
                                 stdout=subprocess.PIPE if capture else sink,
                                 stderr=subprocess.STDOUT if capture else None)
        output = child.stdout.read() if capture else None
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    peak_mb = None
    if peak_file:
        with open(peak_file) as report:
            peak_mb = int(report.read().split()[-1]) / 1024
        os.unlink(peak_file)
    status = os.waitstatus_to_exitcode(status)
    if check and status != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), status))
    return Run(status, wall, usage.ru_utime + usage.ru_stime, peak_mb, output)


def fresh(folder):
    """`folder`, made empty."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def run_jotfeed(program, folder, env=None, peak=False, capture=False, check=True):
    """A whole run of the program in `folder` with its answers.txt piped in, into empty feeds
    and pictures folders."""
    fresh(os.path.join(folder, "feeds"))
    fresh(os.path.join(folder, "pictures"))
    return run([program], cwd=folder, stdin=os.path.join(folder, "answers.txt"), env=env,
               peak=peak, capture=capture, check=check)


def take_turns(kinds, repetitions):
    """Runs each kind once to warm the file cache, then `repetitions` rounds in which every
    kind runs once, in turn; gives each kind's runs. `kinds` maps a name to a function that
    makes one run."""
    for start in kinds.values():
        start()
    samples = {name: [] for name in kinds}
    for _ in range(repetitions):
        for name, start in kinds.items():
            samples[name].append(start())
    return samples


def median(runs, field):
    return statistics.median(getattr(one, field) for one in runs)


def compare(samples, repetitions, megabytes=None):
    """Prints the medians of each kind of `samples`; gives {kind: (wall, cpu)}."""
    medians = {name: (median(runs, "wall"), median(runs, "cpu")) for name, runs in samples.items()}
    print("%d repetitions each, medians" % repetitions)
    for name, (wall, cpu) in medians.items():
        line = "  %-13s wall %8.1f ms  cpu %8.1f ms" % (name, wall * 1e3, cpu * 1e3)
        if megabytes:
            line += "  (%.0f MB/s by wall, %.0f MB/s by cpu)" % (megabytes / wall, megabytes / cpu)
        print(line)
    return medians


def ratio(medians, ours, theirs, limit=None):
    """Prints `ours` against `theirs` in wall and processor time."""
    wall = medians[ours][0] / medians[theirs][0]
    cpu = medians[ours][1] / medians[theirs][1]
    print("%s / %s: wall %.2fx, cpu %.2fx%s" % (ours, theirs, wall, cpu,
                                                " (limit %gx)" % limit if limit else ""))


def peak_line(what, peak_mb, size):
    """The peak memory of a run against the limit of twice the dump's size plus 64 MB."""
    print("%s peak memory: %.1f MB = %.2f x dump size (limit 2x + 64 MB = %.1f MB)" % (
        what, peak_mb * 1.048576, peak_mb * 1048576 / size, memory_limit(size) / 1e6))


def memory_limit(size):
    return 2 * size + 64 * 1048576


def load():
    with open("/proc/loadavg") as average:
        return " ".join(average.read().split()[:3])


def files_digest(*folders):
    """One digest of the names and bytes of every file below `folders`."""
    digest = hashlib.sha256()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                digest.update(os.path.relpath(path, folder).encode())
                with open(path, "rb") as data:
                    digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()


class Figures:
    """The figures a script checks, each against its limit: met when measured <= limit."""

    def __init__(self):
        self.rows = []

    def add(self, what, measured, limit, unit="x"):
        self.rows.append((what, measured, limit, unit))

    def print_table(self):
        width = max(len(row[0]) for row in self.rows)
        print("\n%-*s %11s %11s  %s" % (width, "figure", "measured", "limit", "met"))
        for what, measured, limit, unit in self.rows:
            print("%-*s %8.2f %-2s %8.2f %-2s  %s" % (width, what, measured, unit, limit, unit,
                                                     "yes" if measured <= limit else "NO"))
