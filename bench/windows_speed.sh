#!/bin/bash
# Times the Windows program under wine against the Linux program on the small picture set of
# pictures_bench.sh (200 pictures of 640x480 and 800x600: 160 JPEG, 20 GIF, 20 PNG), copied and
# thumbnailed at size 80 from a dump of 40 entries naming five pictures each, answers piped.
# Start-up is taken out: each program also converts the same 40 entries without pictures, and
# the figure is the median of the full runs minus the median of those runs. The four kinds of
# run take turns. Wall time is the figure (wine's work is spread over the program and its
# server); processor time counts the program and, under wine, the wineserver's share. Target:
# wine within 1.3 times the Linux program.
#
# Usage: bench/windows_speed.sh [REPETITIONS] [LINUX_PROGRAM] [WINDOWS_PROGRAM]
#   REPETITIONS defaults to 7; the programs to build/release/jotfeed (make build) and
#   build/windows/jotfeed.exe (make windows). Needs python3-pil. The pictures are taken from
#   build/bench/pictures/small when pictures_bench.sh made them, and made otherwise.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
repetitions="${1:-7}"
linux="$(realpath -m "${2:-$repo/build/release/jotfeed}")"
windows="$(realpath -m "${3:-$repo/build/windows/jotfeed.exe}")"
python=/usr/bin/python3  # the interpreter the distribution's Pillow is installed for

for program in "$linux" "$windows"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: run make build and make windows" >&2
    exit 1
  fi
done

pictures="$repo/build/bench/pictures/small"
if [ ! -d "$pictures" ]; then
  # Only the small set: pictures_peers.py keeps the sets whose folders exist.
  sets="$repo/build/bench/windows-speed-sets"
  mkdir -p "$sets/camera" "$sets/png12"
  "$python" "$repo/bench/pictures_peers.py" make "$sets"
  pictures="$sets/small"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/speed.py" <<'PYTHON'
import os, shutil, statistics, subprocess, sys, time

pictures, repetitions, linux, windows, work = sys.argv[1:6]
repetitions = int(repetitions)


def make_run(folder, with_pictures):
    """The incoming folder, the dump of 40 entries and its answers; GIF and PNG pictures are
    named -g.gif and -p.png, which the dump writes as -g.jpg and -p.jpg."""
    incoming = os.path.join(folder, "incoming")
    os.makedirs(incoming)
    items = []
    for name in sorted(os.listdir(pictures)):
        stem, extension = os.path.splitext(name)
        stored = {".gif": stem + "-g.gif", ".png": stem + "-p.png"}.get(extension, name)
        shutil.copyfile(os.path.join(pictures, name), os.path.join(incoming, stored))
        items.append(stored.replace("-g.gif", "-g.jpg").replace("-p.png", "-p.jpg"))
    lines = ["Saved pages", ""]
    for entry in range(len(items) // 5):
        lines.append("ENTRY%5d" % (entry + 1) + "-" * 60)
        lines.append("Date: 2008/%02d/%02d 12:00" % (entry % 12 + 1, entry % 28 + 1))
        if with_pictures:
            lines.append("Images: " + ",".join("http://pics.example/" + item
                                               for item in items[entry * 5:entry * 5 + 5]))
        lines.append("Title: Entry %d" % (entry + 1))
        lines.append("")
        lines.append("Five pictures. **PIX**" if with_pictures else "No pictures.")
    lines.append("ENDOFILE" + "-" * 60)
    with open(os.path.join(folder, "diary.txt"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    answers = ["diary.txt", "incoming", "n", "feeds", "pictures", "", "/photos/", "80",
               "n", "n", "n", "n", "n", "y", ""]
    with open(os.path.join(folder, "answers.txt"), "w") as out:
        out.write("\n".join(answers) + "\n")
    return len(items)


def wineserver_pid():
    """The server of this prefix works in a folder named server-DEV-INODE of the prefix."""
    prefix = os.stat(os.environ["WINEPREFIX"])
    folder = "server-%x-%x" % (prefix.st_dev, prefix.st_ino)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.basename(os.readlink("/proc/%s/cwd" % pid)) == folder:
                with open("/proc/%s/comm" % pid) as comm:
                    if comm.read().startswith("wineserver"):
                        return pid
        except OSError:
            pass
    return None


server = wineserver_pid()
ticks = os.sysconf("SC_CLK_TCK")


def server_cpu():
    if server is None:
        return 0.0
    with open("/proc/%s/stat" % server) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


def run(folder, argv):
    for name in ("pictures", "feeds"):
        shutil.rmtree(os.path.join(folder, name), ignore_errors=True)
        os.makedirs(os.path.join(folder, name))
    with open(os.path.join(folder, "answers.txt"), "rb") as answers, \
            open(os.devnull, "wb") as sink:
        before = server_cpu()
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=folder, stdin=answers, stdout=sink)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        cpu = usage.ru_utime + usage.ru_stime + server_cpu() - before
    if status != 0:
        sys.exit("%s in %s failed with status %d" % (argv[-1], folder, status))
    return wall, cpu


count = make_run(os.path.join(work, "full"), True)
make_run(os.path.join(work, "empty"), False)
runs = {}
for system, argv in (("linux", [linux]), ("wine", ["wine", windows])):
    for kind in ("full", "empty"):
        runs[system, kind] = (os.path.join(work, kind), argv)

for folder, argv in runs.values():
    run(folder, argv)  # warms the file cache and wine's libraries
thumbs = {}
for system in ("linux", "wine"):
    folder, argv = runs[system, "full"]
    run(folder, argv)
    thumbs[system] = sum(1 for _, _, files in os.walk(os.path.join(folder, "pictures"))
                         for f in files if f.startswith("t-"))

load = open("/proc/loadavg").read().split()[:3]
samples = {key: [] for key in runs}
for _ in range(repetitions):
    for key, (folder, argv) in runs.items():
        samples[key].append(run(folder, argv))
load_after = open("/proc/loadavg").read().split()[:3]

median = {key: [statistics.median(s[i] for s in samples[key]) for i in (0, 1)] for key in runs}
print("small set: %d pictures named by a dump of %d entries, size 80; thumbnails written: "
      "Linux %d, wine %d; %d runs of each kind in turns, medians" % (
          count, count // 5, thumbs["linux"], thumbs["wine"], repetitions))
print("load average before %s, after %s%s" % (" ".join(load), " ".join(load_after),
                                             "" if server else "; wineserver not found"))
for system in ("linux", "wine"):
    full, empty = median[system, "full"], median[system, "empty"]
    print("  %-5s  with pictures wall %7.1f ms cpu %7.1f ms; without wall %6.1f ms cpu %6.1f ms;"
          " pictures alone wall %7.1f ms cpu %7.1f ms" % (
              system, full[0] * 1e3, full[1] * 1e3, empty[0] * 1e3, empty[1] * 1e3,
              (full[0] - empty[0]) * 1e3, (full[1] - empty[1]) * 1e3))
ratio = [(median["wine", "full"][i] - median["wine", "empty"][i])
         / (median["linux", "full"][i] - median["linux", "empty"][i]) for i in (0, 1)]
print("wine / Linux, start-up excluded: wall %.2fx (target 1.30x: %s), cpu %.2fx" % (
    ratio[0], "met" if ratio[0] <= 1.3 else "MISSED", ratio[1]))
print("whole runs, start-up included: wall %.2fx" % (
    median["wine", "full"][0] / median["linux", "full"][0]))
PYTHON
"$repo/scripts/with-wineserver" "$repo/build/windows/wine" \
  "$python" "$work/speed.py" "$pictures" "$repetitions" "$linux" "$windows" "$work" < /dev/null
