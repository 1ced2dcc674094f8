#!/usr/bin/python3
"""Peak memory of the dump intake (intake_once) on hostile dumps, measured with GNU time,
against the limit of twice the dump's size plus 64 MB. Not a test: it prints one line per dump.
The dumps are made in a folder of the build tree and removed afterwards (at the default sizes
they take about 2.7 GB of disk).
  giant-entry-lines  one entry whose body is BODY_MB of ordinary lines
  giant-entry-line   one entry whose body is a single line of BODY_MB
  no-line-ends       NO_LINE_ENDS_MB (in MiB) without a single line end (CR or LF)

Usage: bench/intake_memory.py [WORK_FOLDER] [BODY_MB] [NO_LINE_ENDS_MB]
  WORK_FOLDER defaults to build/bench/intake-memory, BODY_MB to 300, NO_LINE_ENDS_MB to 2048.
"""
import os

from benchlib import dumps, runs

work = os.path.realpath(runs.argument(1, os.path.join(runs.BUILD, "intake-memory")))
body_size = int(runs.argument(2, 300)) * 1000 * 1000
no_line_ends_mb = int(runs.argument(3, 2048))
intake = runs.bench_program("intake_once")
MB = 1 << 20
LINE = b"The quick brown fox jumps over the lazy dog, again and again, all day long.\r\n"


def write_giant_entry(path, body):
    dumps.write_dump(path, [dumps.Entry(1, "2008/04/25 14:05", "Giant", body=body)])


def write_lines(path):
    lines = LINE * (MB // len(LINE))
    write_giant_entry(path, [lines] * (body_size // len(lines)))


def write_one_line(path):
    write_giant_entry(path, [b"x" * MB] * (body_size // MB) + [b"\r\n"])


def write_no_line_ends(path):
    with open(path, "wb") as out:
        for _ in range(no_line_ends_mb):
            out.write(b"x" * MB)


os.makedirs(work, exist_ok=True)
print("%-20s %10s %12s %10s %8s  %s" % ("dump", "size MB", "peak RSS MB", "limit MB", "seconds",
                                        "outcome"))
for name, write in (("giant-entry-lines", write_lines), ("giant-entry-line", write_one_line),
                    ("no-line-ends", write_no_line_ends)):
    dump = os.path.join(work, name + ".txt")
    write(dump)
    try:
        run = runs.run([intake, dump], peak=True, capture=True, check=False)
        size = os.path.getsize(dump)
    finally:
        os.unlink(dump)
    print("%-20s %10.1f %12.1f %10.1f %8.2f  %s" % (
        name, size / 1e6, run.peak_mb * 1.048576, runs.memory_limit(size) / 1e6, run.wall,
        run.output[:60].decode(errors="replace").replace("\n", " ")))
