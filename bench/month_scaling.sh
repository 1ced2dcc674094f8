#!/bin/bash
# Times whole runs of the built program on dumps whose entries all fall in one month, each entry
# with one small picture, for N and for 4N entries, taking turns: the time for 4N should grow
# at most 6 times (the naming of each entry's pictures must not look at every name of the month
# again). Two kinds of titles: all entries of one title (every base name numbered) and a title
# of its own for each entry. Prints medians of wall and processor time and the ratios.
#
# Usage: bench/month_scaling.sh [N] [REPETITIONS] [PROGRAM]
#   N defaults to 5000, REPETITIONS to 3; PROGRAM defaults to build/release/jotfeed
#   (make build). Needs python3-pil.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
entries="${1:-5000}"
repetitions="${2:-3}"
program="$(realpath -m "${3:-$repo/build/release/jotfeed}")"
python=/usr/bin/python3  # the interpreter the distribution's Pillow is installed for

if [ ! -x "$program" ]; then
  echo "missing $program: run make build" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" - "$entries" "$repetitions" "$program" "$work" <<'PYTHON'
import os, shutil, statistics, subprocess, sys, time
from PIL import Image

entries, repetitions, program, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
os.makedirs(os.path.join(work, "in"))
Image.new("RGB", (32, 24), (200, 40, 40)).save(os.path.join(work, "in", "a.jpg"), quality=90)

def make_dump(name, count, titled):
    lines = ["Saved pages", ""]
    for number in range(1, count + 1):
        lines.append("ENTRY%05d" % number + "-" * 60)
        lines.append("Date: 2008/04/%02d 12:00" % (number % 28 + 1))
        lines.append("Images: http://pics.example/a.jpg")
        lines.append("Title: " + ("Entry %d" % number if titled else "Same Day"))
        lines.append("")
        lines.append("One picture. **PIX**")
    lines.append("ENDOFILE" + "-" * 60)
    with open(os.path.join(work, name), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    answers = [name, "in", "n", "feeds", "pictures", "", "/photos/", "80",
               "n", "n", "n", "n", "n", "y", ""]
    with open(os.path.join(work, name + ".answers"), "w") as out:
        out.write("\n".join(answers) + "\n")

def run(name):
    for folder in ("pictures", "feeds"):
        shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
        os.makedirs(os.path.join(work, folder))
    with open(os.path.join(work, name + ".answers"), "rb") as answers, \
            open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen([program], cwd=work, stdin=answers, stdout=sink)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s: the run failed with status %d" % (name, status))
    copies = len(os.listdir(os.path.join(work, "pictures", "2008", "04")))
    if copies != 2 * int(name.split("-")[1]):
        sys.exit("%s: %d files instead of a copy and a thumbnail per entry" % (name, copies))
    return wall, usage.ru_utime + usage.ru_stime

print("load before: %s" % open("/proc/loadavg").read().strip())
for kind, titled in (("one title", False), ("a title each", True)):
    names = []
    for count in (entries, 4 * entries):
        name = "%s-%d" % ("titled" if titled else "same", count)
        make_dump(name, count, titled)
        names.append(name)
    samples = {name: [] for name in names}
    for _ in range(repetitions):
        for name in names:
            samples[name].append(run(name))
    wall = {n: statistics.median(s[0] for s in samples[n]) for n in names}
    cpu = {n: statistics.median(s[1] for s in samples[n]) for n in names}
    for name in names:
        print("%-12s %6d entries: wall %7.2f s, cpu %7.2f s" % (
            kind, int(name.split("-")[1]), wall[name], cpu[name]))
    print("%-12s 4x entries / 1x: wall %.2fx, cpu %.2fx (limit 6x)" % (
        kind, wall[names[1]] / wall[names[0]], cpu[names[1]] / cpu[names[0]]))
print("load after: %s" % open("/proc/loadavg").read().strip())
PYTHON
