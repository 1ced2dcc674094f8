#!/bin/bash
# Times a whole conversion of the large dump by the built program against `cat` copying the
# dump to a file, in one run: the two take turns, several times each, and the medians of their
# wall-clock and CPU times are compared. Also reports the program's peak memory against the
# dump's size. The run has every include switch on, a blank date range and no picture files
# (each picture of the dump is reported missing).
#
# Usage: bench/feed_vs_cat.sh [DUMP] [REPETITIONS] [PROGRAM]
#   DUMP defaults to build/bench/large-dump.txt, made by make_large_dump.py when missing.
#   PROGRAM defaults to build/release/jotfeed (make build).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dump="$(realpath -m "${1:-$repo/build/bench/large-dump.txt}")"
repetitions="${2:-5}"
program="$(realpath -m "${3:-$repo/build/release/jotfeed}")"
work="$repo/build/bench/feed-run"

if [ ! -x "$program" ]; then
  echo "missing $program: run make build" >&2
  exit 1
fi
if [ ! -f "$dump" ]; then
  echo "making $dump"
  mkdir -p "$(dirname "$dump")"
  python3 "$repo/bench/make_large_dump.py" "$dump"
fi

rm -rf "$work"
mkdir -p "$work/incoming" "$work/feeds" "$work/pictures"
printf 'not a picture; lets the folder pass the probe\n' > "$work/incoming/probe.jpg"
# Dump, incoming folder, no check, two output folders, blank range, prefix, thumbnail size,
# the five include questions, strip links, start.
printf '%s\n' "$dump" incoming n feeds pictures "" "/photos/" 80 y y y y y y "" \
  > "$work/answers.txt"

python3 - "$dump" "$repetitions" "$program" "$work" <<'PYTHON'
import os, statistics, subprocess, sys, time

dump, repetitions, program, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
size = os.path.getsize(dump)
copy = os.path.join(work, "copy.txt")
answers = os.path.join(work, "answers.txt")

def run_cat():
    with open(copy, "wb") as out:
        return subprocess.Popen(["cat", dump], stdout=out, cwd=work)

def run_program():
    with open(answers, "rb") as given, open(os.devnull, "wb") as sink:
        return subprocess.Popen([program], stdin=given, stdout=sink, cwd=work)

commands = {"cat": run_cat, "jotfeed": run_program}

def run(start_child):
    """Wall seconds and CPU seconds (user + system) of one run."""
    start = time.perf_counter()
    child = start_child()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("a run failed with status %d" % status)
    return wall, usage.ru_utime + usage.ru_stime

for start_child in commands.values():  # warm the page cache and the programs
    run(start_child)
samples = {name: [] for name in commands}
for _ in range(repetitions):
    for name, start_child in commands.items():
        samples[name].append(run(start_child))

def median(name, field):
    return statistics.median(sample[field] for sample in samples[name])

mb = size / 1e6
feeds = sorted(os.listdir(os.path.join(work, "feeds")))
print("dump: %.1f MB, %d repetitions each, medians; %d feed files written" % (
    mb, repetitions, len(feeds)))
for name in commands:
    print("  %-7s wall %8.1f ms  cpu %8.1f ms  (%.0f MB/s by wall)" % (
        name, median(name, 0) * 1e3, median(name, 1) * 1e3, mb / median(name, 0)))
print("jotfeed / cat: wall %.2fx, cpu %.2fx (limit 15x)" % (
    median("jotfeed", 0) / median("cat", 0), median("jotfeed", 1) / median("cat", 1)))
PYTHON

# Peak memory as GNU time reports it (the process's own pages only).
peak_kb=$(cd "$work" && /usr/bin/time -v "$program" < answers.txt 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
size=$(stat -c %s "$dump")
awk -v peak="$peak_kb" -v size="$size" 'BEGIN {
  printf "jotfeed peak memory: %.1f MB = %.2f x dump size (limit 2x + 64 MB = %.1f MB)\n",
    peak * 1024 / 1e6, peak * 1024 / size, (2 * size + 64 * 1048576) / 1e6 }'
