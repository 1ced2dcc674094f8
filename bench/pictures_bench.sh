#!/bin/bash
# Times and measures the image library's thumbnails against their peers, side by side in one
# run: our thumbnailing (thumb_driver), the TurboJPEG decode floor (decode_floor), Pillow
# (pictures_peers.py) and vipsthumbnail, on three picture sets made by pictures_peers.py:
# 200 small pictures (JPEG, GIF, PNG), 30 camera JPEGs of 12 megapixels and three 12-megapixel
# PNGs. Per picture, each tool's processor time (user and system) is its best of the
# repetitions; a set's figure is the median over its pictures of the ratio of our time to the
# peer's. vipsthumbnail (one process per set, one thread) is compared by whole-run wall time. Also reports the PSNR of
# the thumbnails, peak memory (GNU time) and start-up time.
#
# Usage: bench/pictures_bench.sh [PICTURES_DIR] [REPETITIONS]
#   PICTURES_DIR defaults to build/bench/pictures (made when missing); REPETITIONS to 3.
#   The programs come from build/bench/bench (cmake --preset bench, then build).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
pictures="${1:-$repo/build/bench/pictures}"
repetitions="${2:-3}"
programs="$repo/build/bench/bench"

for program in thumb_driver decode_floor; do
  if [ ! -x "$programs/$program" ]; then
    echo "missing $programs/$program: run cmake --preset bench && cmake --build --preset bench" >&2
    exit 1
  fi
done
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import PIL" 2>/dev/null; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "no python3 with Pillow (python3-pil)" >&2
  exit 1
fi
for tool in vipsthumbnail /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

"$python" "$repo/bench/pictures_peers.py" make "$pictures"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" - "$pictures" "$repetitions" "$programs" "$repo/bench/pictures_peers.py" "$work" \
  "$python" <<'PYTHON'
import os, re, shutil, statistics, subprocess, sys, time

pictures, repetitions, programs, peers, work, python = sys.argv[1:7]
pictures = os.path.abspath(pictures)
repetitions = int(repetitions)
env_vips = dict(os.environ, VIPS_CONCURRENCY="1")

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

results = {}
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
        sys.stdout.flush()

def peak_kb(argv):
    result = subprocess.run(["/usr/bin/time", "-v"] + argv, capture_output=True, text=True,
                            check=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))

print()
for set_name, few in (("small", 20), ("camera", 5), ("png12", 1)):
    source = os.path.join(pictures, set_name)
    subset = fresh("subset-" + set_name)
    for name in sorted(os.listdir(source))[:few]:
        os.symlink(os.path.join(source, name), os.path.join(subset, name))
    for size in (80, 400):
        whole = peak_kb([os.path.join(programs, "thumb_driver"), str(size), source, fresh("m")])
        part = peak_kb([os.path.join(programs, "thumb_driver"), str(size), subset, fresh("m")])
        print("%-7s size %4d: peak memory %.1f MB for all %d pictures, %.1f MB for %d" % (
            set_name, size, whole / 1024, len(os.listdir(source)), part / 1024, few))

empty = fresh("empty")
starts = sorted(timed([os.path.join(programs, "thumb_driver"), "80", empty, empty])
                for _ in range(21))
print("\nstart-up (thumb_driver on an empty folder): median %.1f ms" % (1e3 * starts[10]))
starts = sorted(timed(["true"]) for _ in range(21))
print("start-up of a process that does nothing (true), for scale: median %.1f ms" % (
    1e3 * starts[10]))
jotfeed = os.path.join(os.path.dirname(programs), "jotfeed")
if os.path.exists(jotfeed):
    starts = sorted(timed([jotfeed, "--version"]) for _ in range(21))
    print("start-up (jotfeed --version): median %.1f ms" % (1e3 * starts[10]))
PYTHON
