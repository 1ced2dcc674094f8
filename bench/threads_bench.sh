#!/bin/bash
# Whole runs of the built program with 1, 2 and 4 thumbnail threads (JOTFEED_THREADS), taking
# turns, over two picture sets made by pictures_peers.py: the 30 camera JPEGs of 12 megapixels
# and the 200 small site pictures (JPEG, GIF, PNG), each named by a dump of entries of five
# pictures, thumbnails at size 80. Prints the medians of wall time and the peak memory of each
# thread count against the one-thread run, with the limits: two threads at most 0.6 times the
# one-thread time on the camera set and 0.75 times on the small set, peak memory at most 2.5
# times. Checks that every run wrote the same files as the one-thread run.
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
"$python" "$repo/bench/pictures_peers.py" make "$pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" - "$repetitions" "$program" "$pictures" "$work" <<'PYTHON'
import hashlib, os, shutil, statistics, subprocess, sys, time

repetitions, program, pictures, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
THREADS = (1, 2, 4)
LIMITS = {"camera": 0.6, "small": 0.75}
MEMORY_LIMIT = 2.5


def make_run(name):
    """An incoming folder with the set, a dump of entries naming five pictures each and the
    answers that copy and thumbnail them. GIF and PNG pictures are stored as -g.gif and
    -p.png and named -g.jpg and -p.jpg in the dump, as the site does."""
    folder = os.path.join(work, name)
    incoming = os.path.join(folder, "incoming")
    os.makedirs(incoming)
    items = []
    for picture in sorted(os.listdir(os.path.join(pictures, name))):
        stem, extension = os.path.splitext(picture)
        stored = {".gif": stem + "-g.gif", ".png": stem + "-p.png"}.get(extension, picture)
        shutil.copyfile(os.path.join(pictures, name, picture), os.path.join(incoming, stored))
        items.append(stored.replace("-g.gif", "-g.jpg").replace("-p.png", "-p.jpg"))
    lines = ["Saved pages", ""]
    for entry in range((len(items) + 4) // 5):
        lines.append("ENTRY%5d" % (entry + 1) + "-" * 60)
        lines.append("Date: 2008/%02d/%02d 12:00" % (entry % 12 + 1, entry % 28 + 1))
        lines.append("Images: " + ",".join("http://pics.example/" + item
                                           for item in items[entry * 5:entry * 5 + 5]))
        lines.append("Title: Entry %d" % (entry + 1))
        lines.append("")
        lines.append("Five pictures. **PIX**")
    lines.append("ENDOFILE" + "-" * 60)
    with open(os.path.join(folder, "diary.txt"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    answers = ["diary.txt", "incoming", "n", "feeds", "pictures", "", "/photos/", "80",
               "n", "n", "n", "n", "n", "y", ""]
    with open(os.path.join(folder, "answers.txt"), "w") as out:
        out.write("\n".join(answers) + "\n")
    return folder, len(items)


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
    """Wall seconds, processor seconds, peak memory in MB, the console and the files."""
    for name in ("pictures", "feeds"):
        shutil.rmtree(os.path.join(folder, name), ignore_errors=True)
        os.makedirs(os.path.join(folder, name))
    env = dict(os.environ, JOTFEED_THREADS=str(threads))
    with open(os.path.join(folder, "answers.txt"), "rb") as answers:
        start = time.perf_counter()
        child = subprocess.Popen([program], cwd=folder, stdin=answers, stdout=subprocess.PIPE,
                                 env=env)
        output = child.stdout.read()
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s with %d threads: status %d" % (folder, threads, status))
    return (wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024,
            (output, tree_digest(os.path.join(folder, "pictures"))))


print("load before: %s" % open("/proc/loadavg").read().strip())
print("cores: %d" % os.cpu_count())
figures = []
for name in ("camera", "small"):
    folder, count = make_run(name)
    for threads in THREADS:
        run(folder, threads)  # warms the file cache
    samples = {threads: [] for threads in THREADS}
    for _ in range(repetitions):
        for threads in THREADS:
            samples[threads].append(run(folder, threads))
    reference = samples[1][0][3]
    for threads in THREADS:
        for sample in samples[threads]:
            if sample[3] != reference:
                sys.exit("%s: %d threads gave other console bytes or files" % (name, threads))
    wall = {t: statistics.median(s[0] for s in samples[t]) for t in THREADS}
    cpu = {t: statistics.median(s[1] for s in samples[t]) for t in THREADS}
    memory = {t: max(s[2] for s in samples[t]) for t in THREADS}
    print("%s set: %d pictures, %d runs each, same console and files for every count" % (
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
