#!/usr/bin/python3
"""Times whole runs of the program on dumps whose entries all fall in one month, each entry with
one small picture, for N and for 4N entries, taking turns: the time for 4N should grow at most 6
times (the naming of each entry's pictures must not look at every name of the month again). Two
kinds of titles: all entries of one title (every base name numbered) and a title of its own for
each entry. Prints medians of wall and processor time and the ratios.

Usage: bench/month_scaling.py [N] [REPETITIONS] [PROGRAM]
  N defaults to 5000, REPETITIONS to 3, PROGRAM to build/release/jotfeed.
"""
import os
import sys
import tempfile

from PIL import Image

from benchlib import dumps, runs

entries = int(runs.argument(1, 5000))
repetitions = int(runs.argument(2, 3))
program = runs.program_path(runs.argument(3))


def make_run(folder, count, titled):
    os.makedirs(os.path.join(folder, "in"))
    Image.new("RGB", (32, 24), (200, 40, 40)).save(os.path.join(folder, "in", "a.jpg"),
                                                   quality=90)
    dumps.write_dump(os.path.join(folder, "diary.txt"), (
        dumps.Entry(number, "2008/04/%02d 12:00" % (number % 28 + 1),
                    "Entry %d" % number if titled else "Same Day", ["a.jpg"],
                    dumps.lines("One picture. **PIX**"))
        for number in range(1, count + 1)))
    dumps.write_answers(folder, incoming="in")


def run(folder, count):
    result = runs.run_jotfeed(program, folder)
    copies = len(os.listdir(os.path.join(folder, "pictures", "2008", "04")))
    if copies != 2 * count:
        sys.exit("%d entries: %d files instead of a copy and a thumbnail per entry" % (count,
                                                                                       copies))
    return result


print("load before: %s" % runs.load())
with tempfile.TemporaryDirectory() as work:
    for kind, titled in (("one title", False), ("a title each", True)):
        counts = (entries, 4 * entries)
        folders = {count: os.path.join(work, "%s-%d" % (titled, count)) for count in counts}
        for count in counts:
            make_run(folders[count], count, titled)
        samples = runs.take_turns({count: (lambda count=count: run(folders[count], count))
                                   for count in counts}, repetitions)
        wall = {count: runs.median(samples[count], "wall") for count in counts}
        cpu = {count: runs.median(samples[count], "cpu") for count in counts}
        for count in counts:
            print("%-12s %6d entries: wall %7.2f s, cpu %7.2f s" % (kind, count, wall[count],
                                                                     cpu[count]))
        print("%-12s 4x entries / 1x: wall %.2fx, cpu %.2fx (limit 6x)" % (
            kind, wall[counts[1]] / wall[counts[0]], cpu[counts[1]] / cpu[counts[0]]))
print("load after: %s" % runs.load())
