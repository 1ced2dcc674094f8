#!/bin/bash
# Every picture figure in one run, ending in a table of each figure against its limit. Picture
# sets made by pictures_peers.py: 200 small pictures (640x480 and 800x600 JPEG, some GIF and
# PNG), 30 camera JPEGs of 12 megapixels and three 12-megapixel PNGs.
#  - Whole program: the built jotfeed reads a generated dump whose entries name the 200 small
#    pictures and copies and thumbnails them at size 80 (answers piped), taking turns with a
#    Pillow process doing the same copies and thumbnails and with vipsthumbnail (one thread)
#    making the thumbnails; each figure is the ratio of the medians of processor time (user
#    and system, all threads of the process).
#  - Per picture in one process: our thumbnailing (thumb_driver), the TurboJPEG decode floor
#    (decode_floor) and Pillow (pictures_peers.py). Each tool's time for a picture is its best
#    processor time over the repetitions; a set's figure is the median over its pictures of the
#    ratio of our time to the peer's.
#  - PSNR of the thumbnails against Pillow's LANCZOS of the full picture, ours and Pillow's both
#    JPEG quality 70; peak memory (GNU time) for each set once and twice over; start-up.
#
# Usage: bench/pictures_bench.sh [PICTURES_DIR] [REPETITIONS] [PROGRAM]
#   PICTURES_DIR defaults to build/bench/pictures (made when missing); REPETITIONS to 3 (the
#   whole-program runs take twice as many). thumb_driver and decode_floor come from
#   build/bench/bench (cmake --preset bench, then build); PROGRAM defaults to
#   build/release/jotfeed (make build). Under load, processor times and medians keep the
#   figures steady; wall times are shown for reference.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
pictures="$(realpath -m "${1:-$repo/build/bench/pictures}")"
repetitions="${2:-3}"
program="$(realpath -m "${3:-$repo/build/release/jotfeed}")"
programs="$repo/build/bench/bench"

for tool in thumb_driver decode_floor; do
  if [ ! -x "$programs/$tool" ]; then
    echo "missing $programs/$tool: run cmake --preset bench && cmake --build --preset bench" >&2
    exit 1
  fi
done
if [ ! -x "$program" ]; then
  echo "missing $program: run make build" >&2
  exit 1
fi
python=/usr/bin/python3  # the interpreter the distribution's Pillow is installed for
if ! "$python" -c "import PIL" 2>/dev/null; then
  echo "no Pillow for $python (python3-pil)" >&2
  exit 1
fi
for tool in vipsthumbnail /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

"$python" "$repo/bench/pictures_peers.py" make "$pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" - "$pictures" "$repetitions" "$programs" "$repo/bench/pictures_peers.py" "$work" \
  "$python" "$program" <<'PYTHON'
import os, re, shutil, statistics, subprocess, sys, time

pictures, repetitions, programs, peers, work, python, program = sys.argv[1:8]
sys.path.insert(0, os.path.dirname(peers))
from whole_runs import Run, make_run, median, run_program, take_turns
repetitions = int(repetitions)
env_vips = dict(os.environ, VIPS_CONCURRENCY="1")
figures = []  # (what, measured, limit, unit): met when measured <= limit


def figure(what, measured, limit, unit="x"):
    figures.append((what, measured, limit, unit))

def fresh(name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path

def per_picture(argv, env=None):
    """Runs a tool that prints 'name microseconds' lines; gives {name: seconds}, wall seconds."""
    start = time.perf_counter()
    out = subprocess.run(argv, check=True, capture_output=True, text=True, env=env).stdout
    wall = time.perf_counter() - start
    times = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 2:
            times[fields[0]] = int(fields[1]) / 1e6
        else:
            print("  failed: %s (%s)" % (fields[0], argv[0]))
    return times, wall

def timed(argv, env=None):
    start = time.perf_counter()
    subprocess.run(argv, check=True, capture_output=True, env=env)
    return time.perf_counter() - start

def best(runs):
    names = set(runs[0])
    for run in runs[1:]:
        names &= set(run)
    return {name: min(run[name] for run in runs) for name in names}

def median_ratio(ours, theirs, names):
    ratios = [ours[n] / theirs[n] for n in names if n in ours and n in theirs and theirs[n] > 0]
    return statistics.median(ratios) if ratios else float("nan")

def kind(name):
    return "jpeg" if name.lower().endswith(".jpg") else "gif/png"


# --- The whole program on the small set at size 80 -------------------------------------------
PEER = """The same picture work as the program's, done with Pillow: copy, then a thumbnail whose
larger side is 80, JPEG quality 70, with the JPEG reader's own DCT reduction."""
PEER_CODE = r"""
import os, shutil, sys
sys.path.insert(0, os.path.dirname(sys.argv[0]))
from PIL import Image
import pictures_peers

source, target, size = sys.argv[1], sys.argv[2], 80
for name in sorted(os.listdir(source)):
    copy = os.path.join(target, name)
    shutil.copyfile(os.path.join(source, name), copy)
    with Image.open(copy) as picture:
        wanted = pictures_peers.thumbnail_size(picture.width, picture.height, size)
        picture.draft("RGB", wanted)
        pictures_peers.flattened(picture).resize(wanted, Image.LANCZOS).save(
            os.path.join(target, "t-" + os.path.splitext(name)[0] + ".jpg"), quality=70)
"""


def make_whole_run(folder, source):
    """The shared run folder with the small set, and the Pillow peer beside it."""
    count = make_run(folder, source)
    with open(os.path.join(folder, "peer.py"), "w") as out:
        out.write('"""%s"""\n%s' % (PEER, PEER_CODE))
    shutil.copyfile(peers, os.path.join(folder, "pictures_peers.py"))
    return count


def run_child(argv, cwd, env=None):
    """Wall and processor seconds (user and system, threads included) of one process."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, stdout=sink, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (argv[0], status))
    return Run(wall, usage.ru_utime + usage.ru_stime)


def whole_program():
    folder = os.path.join(work, "whole")
    source = os.path.join(pictures, "small")
    count = make_whole_run(folder, source)
    incoming = os.path.join(folder, "incoming")

    def ours():
        return run_program(folder, [program])

    def pillow():
        target = fresh("whole-pillow")
        return run_child([python, os.path.join(folder, "peer.py"), incoming, target], folder)

    def vips():
        target = fresh("whole-vips")
        return run_child(["vipsthumbnail", "-s", "80", "-o",
                          os.path.join(target, "%s.jpg[Q=70]")]
                         + [os.path.join(incoming, f) for f in sorted(os.listdir(incoming))],
                         folder, env=env_vips)

    runs = {"jotfeed": ours, "Pillow": pillow, "vipsthumbnail": vips}
    samples = take_turns(runs, 2 * repetitions)
    thumbs = sum(1 for _, _, files in os.walk(os.path.join(folder, "pictures"))
                 for f in files if f.startswith("t-"))
    print("whole program, small set (%d pictures named by a dump of %d entries), size 80: %d "
          "thumbnails written; %d runs each, medians" % (count, count // 5, thumbs,
                                                         2 * repetitions))
    wall = {n: median(samples[n], "wall") for n in runs}
    cpu = {n: median(samples[n], "cpu") for n in runs}
    for name in runs:
        print("  %-13s cpu %7.1f ms   wall %7.1f ms" % (name, cpu[name] * 1e3, wall[name] * 1e3))
    for peer, limit in (("Pillow", 0.9), ("vipsthumbnail", 0.5)):
        print("  jotfeed / %s: cpu %.2fx, wall %.2fx" % (peer, cpu["jotfeed"] / cpu[peer],
                                                        wall["jotfeed"] / wall[peer]))
        figure("whole program, small set, size 80, vs %s process (cpu)" % peer,
               cpu["jotfeed"] / cpu[peer], limit)
    print()
    sys.stdout.flush()


whole_program()

# (set, kind, size): the per-picture figures the issue sets, as (peer, its times, limit).
floor_times = lambda floor, pillow: floor
pillow_times = lambda floor, pillow: pillow
PER_PICTURE_LIMITS = {
    ("small", "jpeg", 80): (("decode floor", floor_times, 1.4),),
    ("small", "jpeg", 400): (("Pillow", pillow_times, 0.45),),
    ("small", "gif/png", 80): (("Pillow", pillow_times, 0.9),),
    ("small", "gif/png", 400): (("Pillow", pillow_times, 0.9),),
    ("camera", "jpeg", 80): (("decode floor", floor_times, 1.1), ("Pillow", pillow_times, 0.95)),
    ("camera", "jpeg", 400): (("decode floor", floor_times, 1.1), ("Pillow", pillow_times, 0.95)),
    ("png12", "gif/png", 80): (("Pillow", pillow_times, 0.6),),
    ("png12", "gif/png", 400): (("Pillow", pillow_times, 0.6),),
}
psnr_shortfalls = []  # Pillow's PSNR minus ours, against Lanczos, per set, kind and size

for set_name, sizes in (("small", (80, 400)), ("camera", (80, 400)), ("png12", (80, 400))):
    source = os.path.join(pictures, set_name)
    files = sorted(os.listdir(source))
    for size in sizes:
        runs = {"ours": [], "floor": [], "pillow": []}
        walls = {"ours": [], "vips": [], "pillow": []}
        for _ in range(repetitions):
            ours_dir, pillow_dir, vips_dir = fresh("ours"), fresh("pillow"), fresh("vips")
            times, wall = per_picture([os.path.join(programs, "thumb_driver"), str(size), source,
                                       ours_dir])
            runs["ours"].append(times)
            walls["ours"].append(wall)
            if any(kind(f) == "jpeg" for f in files):
                runs["floor"].append(per_picture([os.path.join(programs, "decode_floor"),
                                                  str(size), source])[0])
            times, wall = per_picture([python, peers, "pillow", str(size), source, pillow_dir])
            runs["pillow"].append(times)
            walls["pillow"].append(wall)
            walls["vips"].append(timed(
                ["vipsthumbnail", "-s", str(size), "-o", os.path.join(vips_dir, "%s.jpg[Q=70]")]
                + [os.path.join(source, f) for f in files], env_vips))
        ours, pillow = best(runs["ours"]), best(runs["pillow"])
        floor = best(runs["floor"]) if runs["floor"] else {}
        for group in sorted({kind(f) for f in files}):
            names = [f for f in files if kind(f) == group]
            line = "%-7s %-8s size %4d: %3d pictures, ours median %7.2f ms" % (
                set_name, group, size, len(names), 1e3 * statistics.median(ours[n] for n in names))
            if group == "jpeg":
                line += ", vs floor %.2fx" % median_ratio(ours, floor, names)
            line += ", vs Pillow %.2fx" % median_ratio(ours, pillow, names)
            print(line)
            label = "%s %s, size %d, per picture" % (set_name, group, size)
            for peer, times, limit in PER_PICTURE_LIMITS.get((set_name, group, size), ()):
                figure("%s vs %s" % (label, peer), median_ratio(ours, times(floor, pillow), names),
                       limit)
        print("%-7s all      size %4d: whole runs (best) ours %.2f s, Pillow %.2f s, "
              "vipsthumbnail %.2f s" % (set_name, size, min(walls["ours"]),
                                         min(walls["pillow"]), min(walls["vips"])))
        # Quality: the thumbnails of the last repetition against the full pictures.
        report = subprocess.run([python, peers, "psnr", str(size), source, ours_dir, pillow_dir],
                                check=True, capture_output=True, text=True).stdout
        rows = [line.split() for line in report.splitlines()]
        for group in sorted({kind(r[0]) for r in rows}):
            chosen = [[float(v) for v in r[1:]] for r in rows if kind(r[0]) == group]
            mean = [statistics.mean(c[i] for c in chosen) for i in range(4)]
            print("%-7s %-8s size %4d: PSNR vs Lanczos ours %.2f dB, Pillow %.2f dB (%+.2f); "
                  "vs area average ours %.2f, Pillow %.2f (%+.2f)" % (
                      set_name, group, size, mean[0], mean[2], mean[0] - mean[2], mean[1],
                      mean[3], mean[1] - mean[3]))
            psnr_shortfalls.append(mean[2] - mean[0])
        sys.stdout.flush()

def peak_kb(argv):
    result = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True,
                            check=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))

figure("PSNR vs Lanczos: Pillow's minus ours, worst set/kind/size", max(psnr_shortfalls), 0.1,
       " dB")

print()
MEMORY_LIMITS = {"camera": 55, "png12": 110}
for set_name in ("small", "camera", "png12"):
    source = os.path.join(pictures, set_name)
    # Flat in the number of pictures: the set twice over needs no more than the set once.
    twice = fresh("twice-" + set_name)
    names = sorted(os.listdir(source))
    for name in names:
        for copy in ("a-", "b-"):
            os.symlink(os.path.join(source, name), os.path.join(twice, copy + name))
    for size in (80, 400):
        once = peak_kb([os.path.join(programs, "thumb_driver"), str(size), source, fresh("m")])
        both = peak_kb([os.path.join(programs, "thumb_driver"), str(size), twice, fresh("m")])
        print("%-7s size %4d: peak memory %.1f MB for the %d pictures, %.1f MB for them twice" % (
            set_name, size, once / 1024, len(names), both / 1024))
        figure("%s, size %d: peak memory, set twice / set once" % (set_name, size), both / once,
               1.1)
        if set_name in MEMORY_LIMITS:
            figure("%s, size %d: peak memory" % (set_name, size), max(once, both) / 1024,
                   MEMORY_LIMITS[set_name], " MB")

empty = fresh("empty")
starts = sorted(timed([os.path.join(programs, "thumb_driver"), "80", empty, empty])
                for _ in range(21))
print("\nstart-up (thumb_driver on an empty folder): median %.1f ms" % (1e3 * starts[10]))
starts = sorted(timed(["true"]) for _ in range(21))
print("start-up of a process that does nothing (true), for scale: median %.1f ms" % (
    1e3 * starts[10]))
starts = sorted(timed([program, "--version"]) for _ in range(21))
print("start-up (jotfeed --version): median %.1f ms" % (1e3 * starts[10]))
figure("start-up, jotfeed --version (wall)", 1e3 * starts[10], 15, " ms")

print("\n%-70s %11s %11s  %s" % ("figure", "measured", "limit", "met"))
for what, measured, limit, unit in figures:
    unit = unit.strip() or "x"
    print("%-70s %8.2f %-2s %8.2f %-2s  %s" % (what, measured, unit, limit, unit,
                                               "yes" if measured <= limit else "NO"))
PYTHON
