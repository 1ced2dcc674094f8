#!/bin/bash
# The Windows program under wine against the Linux program on the small picture set of
# pictures_bench.sh (200 pictures of 640x480 and 800x600: 160 JPEG, 20 GIF, 20 PNG), copied and
# thumbnailed at size 80 from a dump of 40 entries naming five pictures each, answers piped.
# Start-up is taken out: each program also converts the same 40 entries naming no pictures,
# and the figure is the median of the runs with pictures minus the median of those without.
# The four kinds of run take turns, one wine server serves every run. Wall time is the figure
# (wine's work is spread over the program and its server); processor time counts the program
# and, under wine, the server's share, which is also shown on its own. Target: wine within
# 1.3 times the Linux program. JOTFEED_THREADS, when set, reaches both programs.
#
# Beside them, file_floor (bench/file_floor.cpp) does the file work of the same pictures and
# nothing else, on both systems, timed the same way against a run of no pictures. The file work
# cannot be spread over threads: names are chosen one picture after the other. From it the
# script derives a lower bound for wine: the Linux program's processor time with its own file
# work replaced by wine's (program and server), spread perfectly over the cores.
#
# Usage: bench/windows_speed.sh [REPETITIONS] [LINUX_PROGRAM] [WINDOWS_PROGRAM]
#   REPETITIONS defaults to 7; the programs to build/release/jotfeed (make build) and
#   build/windows/jotfeed.exe (make windows). Needs python3-pil. The pictures are taken from
#   build/bench/pictures/small when pictures_bench.sh made them, and made otherwise. Measure on
#   a quiet machine: the load is printed before and after.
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
cmake --build "$repo/build/release" --target file_floor >/dev/null
cmake --build "$repo/build/windows" --target file_floor >/dev/null
floors=("$repo/build/release/file_floor" "$repo/build/windows/file_floor.exe")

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
import os, sys

pictures, repetitions, linux, windows, work, bench, linux_floor, windows_floor = sys.argv[1:9]
sys.path.insert(0, bench)
from whole_runs import load, make_run, median, run_program, take_turns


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


folders = {"full": os.path.join(work, "full"), "empty": os.path.join(work, "empty")}
count = make_run(folders["full"], pictures)
make_run(folders["empty"], pictures, with_pictures=False)
os.makedirs(os.path.join(folders["empty"], "no-pictures"))
def timed(folder, argv, wine):
    """One run; under wine, the server's processor time during it is added in and kept."""
    before = server_cpu() if wine else 0.0
    run = run_program(folder, argv)
    run.server = (server_cpu() - before) if wine else 0.0
    run.cpu += run.server
    return run


kinds = {(system, kind): (lambda folder=folder, argv=argv, wine=system == "wine":
                          timed(folder, argv, wine))
         for system, argv in (("linux", [linux]), ("wine", ["wine", windows]))
         for kind, folder in folders.items()}
for system, floor in (("linux", [linux_floor]), ("wine", ["wine", windows_floor])):
    for kind, incoming in (("floor", "incoming"), ("floor-empty", "no-pictures")):
        folder = folders["full" if kind == "floor" else "empty"]
        kinds[system, kind] = (lambda folder=folder, argv=floor + [incoming, "pictures"],
                               wine=system == "wine": timed(folder, argv, wine))
load_before = load()
samples = take_turns(kinds, int(repetitions))
load_after = load()
thumbs = {}
for system in ("linux", "wine"):
    kinds[system, "full"]()
    thumbs[system] = sum(1 for _, _, files in os.walk(os.path.join(folders["full"], "pictures"))
                         for f in files if f.startswith("t-"))

medians = {key: {field: median(runs, field) for field in ("wall", "cpu", "server")}
           for key, runs in samples.items()}
print("small set: %d pictures named by a dump of %d entries, size 80; thumbnails written: "
      "Linux %d, wine %d; JOTFEED_THREADS %s; %s runs of each kind in turns, medians" % (
          count, (count + 4) // 5, thumbs["linux"], thumbs["wine"],
          os.environ.get("JOTFEED_THREADS", "unset (the cores)"), repetitions))
print("load average before %s, after %s%s" % (load_before, load_after,
                                             "" if server else "; wineserver not found"))
alone = {}
for system in ("linux", "wine"):
    full, empty = medians[system, "full"], medians[system, "empty"]
    alone[system] = {field: full[field] - empty[field] for field in full}
    print("  %-5s  with pictures wall %7.1f ms cpu %7.1f ms; without wall %6.1f ms cpu %6.1f ms;"
          " pictures alone wall %7.1f ms cpu %7.1f ms" % (
              system, full["wall"] * 1e3, full["cpu"] * 1e3, empty["wall"] * 1e3,
              empty["cpu"] * 1e3, alone[system]["wall"] * 1e3, alone[system]["cpu"] * 1e3))
print("  wine's pictures alone: program %.1f ms cpu, wineserver %.1f ms cpu" % (
    (alone["wine"]["cpu"] - alone["wine"]["server"]) * 1e3, alone["wine"]["server"] * 1e3))
files = {}
for system in ("linux", "wine"):
    full, empty = medians[system, "floor"], medians[system, "floor-empty"]
    files[system] = {field: full[field] - empty[field] for field in full}
    print("  %-5s  file work alone (file_floor): wall %6.1f ms, cpu %6.1f ms (wineserver %.1f)" % (
        system, files[system]["wall"] * 1e3, files[system]["cpu"] * 1e3,
        files[system]["server"] * 1e3))
# The work can spread over as many cores as there are threads making thumbnails; one thread
# makes them between the pictures' file work.
threads = os.environ.get("JOTFEED_THREADS", "")
spread = min(os.cpu_count(), int(threads)) if threads.isdigit() and int(threads) > 0 \
    else os.cpu_count()
bound = (alone["linux"]["cpu"] - files["linux"]["cpu"] + files["wine"]["cpu"]) / spread
bound = max(bound, files["wine"]["wall"])
print("  wine's lower bound, spread over %d core(s): %.1f ms, %.2fx the Linux program" % (
    spread, bound * 1e3, bound / alone["linux"]["wall"]))
wall = alone["wine"]["wall"] / alone["linux"]["wall"]
print("wine / Linux, start-up excluded: wall %.2fx (target 1.30x: %s), cpu %.2fx" % (
    wall, "met" if wall <= 1.3 else "MISSED", alone["wine"]["cpu"] / alone["linux"]["cpu"]))
print("whole runs, start-up included: wall %.2fx" % (
    medians["wine", "full"]["wall"] / medians["linux", "full"]["wall"]))
PYTHON
"$repo/scripts/with-wineserver" "$repo/build/windows/wine" \
  "$python" "$work/speed.py" "$pictures" "$repetitions" "$linux" "$windows" "$work" \
  "$repo/bench" "${floors[@]}" < /dev/null
