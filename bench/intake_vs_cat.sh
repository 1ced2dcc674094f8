#!/bin/bash
# Times the dump intake against `cat dump > /dev/null` in one run: the two commands take turns,
# several times each, and the medians of their wall-clock and CPU times are compared. Also
# reports the intake's peak memory against the dump's size.
#
# Usage: bench/intake_vs_cat.sh [DUMP] [REPETITIONS]
#   DUMP defaults to build/bench/large-dump.txt, made by make_large_dump.py when missing.
#   The intake program is build/bench/bench/intake_once (cmake --preset bench, then build).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dump="${1:-$repo/build/bench/large-dump.txt}"
repetitions="${2:-11}"
intake="$repo/build/bench/bench/intake_once"

if [ ! -x "$intake" ]; then
  echo "missing $intake: run cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
fi
if [ ! -f "$dump" ]; then
  echo "making $dump"
  python3 "$repo/bench/make_large_dump.py" "$dump"
fi

python3 - "$dump" "$repetitions" "$intake" <<'PYTHON'
import os, statistics, subprocess, sys, time

dump, repetitions, intake = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = os.path.getsize(dump)
commands = {"cat": ["cat", dump], "intake": [intake, dump]}

def run(argv):
    """Wall seconds and CPU seconds (user + system) of one run."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=sink)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed" % argv[0])
    return wall, usage.ru_utime + usage.ru_stime

for argv in commands.values():  # warm the page cache and the programs
    run(argv)
samples = {name: [] for name in commands}
for _ in range(repetitions):
    for name, argv in commands.items():
        samples[name].append(run(argv))

def median(name, field):
    return statistics.median(sample[field] for sample in samples[name])

mb = size / 1e6
print("dump: %.1f MB, %d repetitions each, medians" % (mb, repetitions))
for name in commands:
    print("  %-6s wall %7.1f ms  cpu %7.1f ms  (%.0f MB/s by wall, %.0f MB/s by cpu)" % (
        name, median(name, 0) * 1e3, median(name, 1) * 1e3, mb / median(name, 0),
        mb / median(name, 1)))
print("intake / cat: wall %.2fx, cpu %.2fx (limit 4x)" % (
    median("intake", 0) / median("cat", 0), median("intake", 1) / median("cat", 1)))
PYTHON

# Peak memory as GNU time reports it (the process's own pages only).
peak_kb=$(/usr/bin/time -v "$intake" "$dump" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
size=$(stat -c %s "$dump")
awk -v peak="$peak_kb" -v size="$size" 'BEGIN {
  printf "intake peak memory: %.1f MB = %.2f x dump size (limit 2x + 64 MB = %.1f MB)\n",
    peak * 1024 / 1e6, peak * 1024 / size, (2 * size + 64 * 1048576) / 1e6 }'
