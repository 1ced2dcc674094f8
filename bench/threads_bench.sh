#!/bin/bash
# Whole runs of the built program with 1, 2 and 4 thumbnail threads (JOTFEED_THREADS), taking
# turns, over two picture sets made by pictures_peers.py: the 30 camera JPEGs of 12 megapixels
# and the 200 small site pictures (JPEG, GIF, PNG), each named by a dump of entries of five
# pictures, thumbnails at size 80. Prints the median wall time and the highest peak memory of
# a run (each run's own peak, measured by GNU time) of each thread count against the
# one-thread runs, with the limits: two threads at most 0.6 times the one-thread time on the
# camera set and 0.75 times on the small set, peak memory at most 2.5 times. Checks that every
# run wrote the same files as the one-thread run.
#
# Usage: bench/threads_bench.sh [REPETITIONS] [PROGRAM] [PICTURES_DIR]
#   REPETITIONS defaults to 5; PROGRAM to build/release/jotfeed (make build); PICTURES_DIR to
#   build/bench/pictures (made when missing). Needs python3-pil. Measure on a quiet machine:
#   the load is printed before and after.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
repetitions="${1:-5}"
program="$(realpath -m "${2:-$repo/build/release/jotfeed}")"
pictures="$(realpath -m "${3:-$repo/build/bench/pictures}")"
python=/usr/bin/python3  # the interpreter the distribution's Pillow is installed for

if [ ! -x "$program" ]; then
  echo "missing $program: run make build" >&2
  exit 1
fi
command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (GNU time)" >&2; exit 1; }
"$python" "$repo/bench/pictures_peers.py" make "$pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" - "$repetitions" "$program" "$pictures" "$work" "$repo/bench" <<'PYTHON'
import hashlib, os, statistics, sys

repetitions, program, pictures, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
sys.path.insert(0, sys.argv[5])
from whole_runs import make_run, median, run_program, take_turns

THREADS = (1, 2, 4)
LIMITS = {"camera": 0.6, "small": 0.75}
MEMORY_LIMIT = 2.5


def tree_digest(folder):
    digest = hashlib.sha256()
    for root, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            path = os.path.join(root, name)
            digest.update(os.path.relpath(path, folder).encode())
            with open(path, "rb") as data:
                digest.update(hashlib.sha256(data.read()).digest())
    return digest.hexdigest()


def run(folder, threads):
    """One run with its peak memory (GNU time), its console bytes and a digest of its files."""
    result = run_program(folder, [program], env=dict(os.environ, JOTFEED_THREADS=str(threads)),
                         peak=True, capture=True)
    result.written = (result.output, tree_digest(os.path.join(folder, "pictures")))
    return result


print("load before: %s" % open("/proc/loadavg").read().strip())
print("cores: %d" % os.cpu_count())
figures = []
for name in ("camera", "small"):
    folder = os.path.join(work, name)
    count = make_run(folder, os.path.join(pictures, name))
    samples = take_turns({threads: (lambda threads=threads: run(folder, threads))
                          for threads in THREADS}, repetitions)
    reference = samples[1][0].written
    for threads in THREADS:
        for sample in samples[threads]:
            if sample.written != reference:
                sys.exit("%s: %d threads gave other console bytes or files" % (name, threads))
    wall = {t: median(samples[t], "wall") for t in THREADS}
    cpu = {t: median(samples[t], "cpu") for t in THREADS}
    memory = {t: max(sample.peak_mb for sample in samples[t]) for t in THREADS}
    print("%s set: %d pictures, %d runs each (medians), same console and files for every count" % (
        name, count, repetitions))
    for threads in THREADS:
        print("  %d thread(s): wall %7.3f s (%.2fx)  cpu %7.3f s  peak memory %6.1f MB (%.2fx)"
              % (threads, wall[threads], wall[threads] / wall[1], cpu[threads],
                 memory[threads], memory[threads] / memory[1]))
    figures.append(("%s set, 2 threads / 1 thread, wall" % name, wall[2] / wall[1],
                    LIMITS[name]))
    figures.append(("%s set, 2 threads / 1 thread, peak memory" % name, memory[2] / memory[1],
                    MEMORY_LIMIT))
print("load after: %s" % open("/proc/loadavg").read().strip())
print("\n%-50s %9s %7s  %s" % ("figure", "measured", "limit", "met"))
for what, measured, limit in figures:
    print("%-50s %8.2fx %6.2fx  %s" % (what, measured, limit, "yes" if measured <= limit else "NO"))
PYTHON
