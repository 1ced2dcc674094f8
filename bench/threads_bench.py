#!/usr/bin/python3
"""Whole runs of the program with 1, 2 and 4 thumbnail threads (JOTFEED_THREADS), taking turns,
over two picture sets: the 30 camera JPEGs of 12 megapixels and the 200 small site pictures
(JPEG, GIF, PNG), each named by a dump of entries of five pictures, thumbnails at size 80.
Prints the median wall time and the highest peak memory of a run (each run's own peak, measured
by GNU time) of each thread count against the one-thread runs, with the limits: two threads at
most 0.6 times the one-thread time on the camera set and 0.75 times on the small set, peak
memory at most 2.5 times. Checks that every run wrote the same files as the one-thread run.

Usage: bench/threads_bench.py [REPETITIONS] [PROGRAM] [PICTURES_DIR]
  REPETITIONS defaults to 5, PROGRAM to build/release/jotfeed, PICTURES_DIR to
  build/bench/pictures (made when missing). Measure on a quiet machine: the load is printed
  before and after.
"""
import os
import sys
import tempfile

from benchlib import pictures, runs

THREADS = (1, 2, 4)
LIMITS = {"camera": 0.6, "small": 0.75}
MEMORY_LIMIT = 2.5

repetitions = int(runs.argument(1, 5))
program = runs.program_path(runs.argument(2))
sets = pictures.picture_sets(runs.argument(3))


def run(folder, threads):
    """One run with its peak memory, its console bytes and a digest of its files."""
    result = runs.run_jotfeed(program, folder, env=dict(os.environ, JOTFEED_THREADS=str(threads)),
                              peak=True, capture=True)
    result.written = (result.output, runs.files_digest(os.path.join(folder, "pictures")))
    return result


print("load before: %s" % runs.load())
print("cores: %d" % os.cpu_count())
figures = runs.Figures()
with tempfile.TemporaryDirectory() as work:
    for name in ("camera", "small"):
        folder = os.path.join(work, name)
        count = pictures.picture_run(folder, os.path.join(sets, name))
        samples = runs.take_turns({threads: (lambda threads=threads: run(folder, threads))
                                   for threads in THREADS}, repetitions)
        if any(one.written != samples[1][0].written for taken in samples.values() for one in taken):
            sys.exit("%s: a thread count gave other console bytes or files" % name)
        wall = {t: runs.median(samples[t], "wall") for t in THREADS}
        cpu = {t: runs.median(samples[t], "cpu") for t in THREADS}
        memory = {t: max(one.peak_mb for one in samples[t]) for t in THREADS}
        print("%s set: %d pictures, %d runs each (medians), same console and files for every "
              "count" % (name, count, repetitions))
        for t in THREADS:
            print("  %d thread(s): wall %7.3f s (%.2fx)  cpu %7.3f s  peak memory %6.1f MB (%.2fx)"
                  % (t, wall[t], wall[t] / wall[1], cpu[t], memory[t], memory[t] / memory[1]))
        figures.add("%s set, 2 threads / 1 thread, wall" % name, wall[2] / wall[1], LIMITS[name])
        figures.add("%s set, 2 threads / 1 thread, peak memory" % name, memory[2] / memory[1],
                    MEMORY_LIMIT)
print("load after: %s" % runs.load())
figures.print_table()
