#!/usr/bin/python3
"""Times the dump intake (intake_once) against `cat dump > /dev/null`: the two take turns,
several times each, and the medians of their wall-clock and CPU times are compared. Also
reports the intake's peak memory against the dump's size.

Usage: bench/intake_vs_cat.py [DUMP] [REPETITIONS]
  DUMP defaults to build/bench/large-dump.txt, made when missing; REPETITIONS to 11.
"""
import os

from benchlib import dumps, runs

dump = dumps.large_dump(runs.argument(1))
repetitions = int(runs.argument(2, 11))
intake = runs.bench_program("intake_once")

size = os.path.getsize(dump)
print("dump: %.1f MB" % (size / 1e6))
samples = runs.take_turns({"cat": lambda: runs.run(["cat", dump]),
                           "intake": lambda: runs.run([intake, dump])}, repetitions)
medians = runs.compare(samples, repetitions, size / 1e6)
runs.ratio(medians, "intake", "cat", limit=4)
runs.peak_line("intake", runs.run([intake, dump], peak=True).peak_mb, size)
