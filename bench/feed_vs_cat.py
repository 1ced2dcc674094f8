#!/usr/bin/python3
"""Times a whole conversion of the large dump by the program against `cat` copying the dump to
a file: the two take turns, several times each, and the medians of their wall-clock and CPU
times are compared. Also reports the program's peak memory against the dump's size. The run has
every include switch on, a blank date range and no picture files (each picture of the dump is
reported missing).

Usage: bench/feed_vs_cat.py [DUMP] [REPETITIONS] [PROGRAM]
  DUMP defaults to build/bench/large-dump.txt, made when missing; REPETITIONS to 5; PROGRAM
  to build/release/jotfeed.
"""
import os

from benchlib import dumps, runs

dump = dumps.large_dump(runs.argument(1))
repetitions = int(runs.argument(2, 5))
program = runs.program_path(runs.argument(3))

work = runs.fresh(os.path.join(runs.BUILD, "feed-run"))
os.makedirs(os.path.join(work, "incoming"))
with open(os.path.join(work, "incoming", "probe.jpg"), "w") as probe:
    probe.write("not a picture; lets the folder pass the probe\n")
dumps.write_answers(work, dump=dump, include="y")
copy = os.path.join(work, "copy.txt")

size = os.path.getsize(dump)
samples = runs.take_turns({"cat": lambda: runs.run(["cat", dump], stdout=copy),
                           "jotfeed": lambda: runs.run_jotfeed(program, work)}, repetitions)
print("dump: %.1f MB; %d feed files written" % (
    size / 1e6, len(os.listdir(os.path.join(work, "feeds")))))
medians = runs.compare(samples, repetitions, size / 1e6)
runs.ratio(medians, "jotfeed", "cat", limit=15)
runs.peak_line("jotfeed", runs.run_jotfeed(program, work, peak=True).peak_mb, size)
