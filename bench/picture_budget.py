#!/usr/bin/python3
"""Peak memory of whole runs whose pictures each need most of the picture memory: eight
interlaced 11000 x 11000 PNGs of about 15 KB each (one-bit palette pictures, decoded whole as
RGB: some 350 MB each), thumbnailed with 1, 4 and 8 threads (JOTFEED_THREADS). The pictures
share one budget of 512 MB, so a run's peak stays near that of the one-thread run whatever the
number of threads; each thread's own budget would multiply it. Not a test: it prints one line
per thread count (peak resident memory of the whole process as GNU time measures it, CPU and
wall seconds, thumbnails written) and checks that every run printed and wrote what the
one-thread run did.

Usage: bench/picture_budget.py [PROGRAM]   (default: build/release/jotfeed)
"""
import os
import sys
import tempfile

from benchlib import dumps, pictures, runs

program = runs.program_path(runs.argument(1))

with tempfile.TemporaryDirectory() as work:
    incoming = os.path.join(work, "in")
    os.makedirs(incoming)
    names = ["p%d.png" % (i + 1) for i in range(8)]
    for i, name in enumerate(names):
        pictures.write_flat_png(os.path.join(incoming, name), 11000, 11000, interlaced=True,
                                bits=1, palette=[30 * i, 200 - 20 * i, 90])
    dumps.write_dump(os.path.join(work, "diary.txt"),
                     [dumps.Entry(1, "2008/04/25 14:05", "x", names, dumps.lines("x"))])
    dumps.write_answers(work, incoming="in", prefix="")

    print("picture file KB: %d" % (os.path.getsize(os.path.join(incoming, names[0])) // 1024))
    print("%-8s %12s %8s %8s %12s" % ("threads", "peak RSS MB", "CPU s", "wall s", "thumbnails"))
    first, differs = None, False
    for threads in (1, 4, 8):
        run = runs.run_jotfeed(program, work, env=dict(os.environ, JOTFEED_THREADS=str(threads)),
                               peak=True, capture=True, check=False)
        thumbnails = pictures.thumbnails_in(os.path.join(work, "pictures"))
        print("%-8s %12d %8.2f %8.2f %12d" % (threads, run.peak_mb, run.cpu, run.wall, thumbnails))
        written = (run.output, runs.files_digest(os.path.join(work, "pictures"),
                                                 os.path.join(work, "feeds")))
        first = first or written
        if written != first:
            print("  differs from the one-thread run", file=sys.stderr)
            differs = True
sys.exit(1 if differs else 0)
