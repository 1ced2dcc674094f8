#!/usr/bin/python3
"""Every picture figure in one run, ending in a table of each figure against its limit, on the
picture sets (200 small pictures, 30 camera JPEGs of 12 megapixels, three PNGs of 12
megapixels):
 - Whole program: the program reads a dump whose entries name the 200 small pictures and copies
   and thumbnails them at size 80 (answers piped), taking turns with a Pillow process doing the
   same copies and thumbnails (pictures_peers.py) and with vipsthumbnail (one thread) making the
   thumbnails; each figure is the ratio of the medians of processor time (user and system, all
   threads of the process).
 - Per picture in one process: our thumbnailing (thumb_driver), the TurboJPEG decode floor
   (decode_floor) and Pillow (pictures_peers.py). Each tool's time for a picture is its best
   processor time over the repetitions; a set's figure is the median over its pictures of the
   ratio of our time to the peer's.
 - PSNR of the thumbnails against Pillow's LANCZOS of the full picture, ours and Pillow's both
   JPEG quality 70; peak memory (GNU time) for each set once and twice over; start-up.

Usage: bench/pictures_bench.py [PICTURES_DIR] [REPETITIONS] [PROGRAM]
  PICTURES_DIR defaults to build/bench/pictures (made when missing); REPETITIONS to 3 (the
  whole-program runs take twice as many); PROGRAM to build/release/jotfeed. Under load,
  processor times and medians keep the figures steady; wall times are shown for reference.
"""
import os
import statistics
import subprocess
import sys
import tempfile

from benchlib import pictures, runs

sets = pictures.picture_sets(runs.argument(1))
repetitions = int(runs.argument(2, 3))
program = runs.program_path(runs.argument(3))
thumb_driver = runs.bench_program("thumb_driver")
decode_floor = runs.bench_program("decode_floor")
runs.need("vipsthumbnail")
peers = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                      "pictures_peers.py")]
vips_env = dict(os.environ, VIPS_CONCURRENCY="1")
figures = runs.Figures()


def vipsthumbnail(size, source, target):
    return runs.run(["vipsthumbnail", "-s", str(size), "-o", os.path.join(target, "%s.jpg[Q=70]")]
                    + [os.path.join(source, name) for name in pictures.names(source)],
                    env=vips_env)


def whole_program(work):
    folder = os.path.join(work, "whole")
    count = pictures.picture_run(folder, os.path.join(sets, "small"))
    incoming = os.path.join(folder, "incoming")
    kinds = {"jotfeed": lambda: runs.run_jotfeed(program, folder),
             "Pillow": lambda: runs.run(peers + ["run", incoming,
                                                 runs.fresh(os.path.join(work, "pillow"))]),
             "vipsthumbnail": lambda: vipsthumbnail(80, incoming,
                                                    runs.fresh(os.path.join(work, "vips")))}
    samples = runs.take_turns(kinds, 2 * repetitions)
    print("whole program, small set (%d pictures named by a dump of %d entries), size 80: %d "
          "thumbnails written" % (count, count // 5,
                                  pictures.thumbnails_in(os.path.join(folder, "pictures"))))
    medians = runs.compare(samples, 2 * repetitions)
    for peer, limit in (("Pillow", 0.9), ("vipsthumbnail", 0.5)):
        runs.ratio(medians, "jotfeed", peer)
        figures.add("whole program, small set, size 80, vs %s process (cpu)" % peer,
                    medians["jotfeed"][1] / medians[peer][1], limit)
    print(flush=True)


def per_picture(argv):
    """Runs a tool that prints 'name microseconds' lines; gives {name: seconds}, wall seconds."""
    run = runs.run(argv, capture=True)
    times = {}
    for line in run.output.decode().splitlines():
        fields = line.split()
        if len(fields) == 2:
            times[fields[0]] = int(fields[1]) / 1e6
        else:
            print("  failed: %s (%s)" % (fields[0], " ".join(argv)))
    return times, run.wall


def best(samples):
    """Each picture's least time over the runs that timed it."""
    common = set.intersection(*(set(times) for times in samples))
    return {name: min(times[name] for times in samples) for name in common}


def median_ratio(ours, theirs, names):
    ratios = [ours[n] / theirs[n] for n in names if n in ours and n in theirs and theirs[n] > 0]
    return statistics.median(ratios) if ratios else float("nan")


def kind(name):
    return "jpeg" if name.lower().endswith(".jpg") else "gif/png"


# (set, kind, size): the per-picture figures, as (peer, its times, limit).
PER_PICTURE_LIMITS = {
    ("small", "jpeg", 80): (("decode floor", "floor", 1.4),),
    ("small", "jpeg", 400): (("Pillow", "pillow", 0.45),),
    ("small", "gif/png", 80): (("Pillow", "pillow", 0.9),),
    ("small", "gif/png", 400): (("Pillow", "pillow", 0.9),),
    ("camera", "jpeg", 80): (("decode floor", "floor", 1.1), ("Pillow", "pillow", 0.95)),
    ("camera", "jpeg", 400): (("decode floor", "floor", 1.1), ("Pillow", "pillow", 0.95)),
    ("png12", "gif/png", 80): (("Pillow", "pillow", 0.6),),
    ("png12", "gif/png", 400): (("Pillow", "pillow", 0.6),),
}


def per_picture_set(work, set_name, size, psnr_shortfalls):
    source = os.path.join(sets, set_name)
    files = pictures.names(source)
    samples = {"ours": [], "floor": [], "pillow": []}
    walls = {"ours": [], "pillow": [], "vips": []}
    for _ in range(repetitions):
        ours_dir, pillow_dir = (runs.fresh(os.path.join(work, name)) for name in ("ours", "pillow"))
        for tool, argv in (("ours", [thumb_driver, str(size), source, ours_dir]),
                           ("pillow", peers + ["pillow", str(size), source, pillow_dir])):
            times, wall = per_picture(argv)
            samples[tool].append(times)
            walls[tool].append(wall)
        if any(kind(f) == "jpeg" for f in files):
            samples["floor"].append(per_picture([decode_floor, str(size), source])[0])
        walls["vips"].append(vipsthumbnail(size, source, runs.fresh(os.path.join(work, "vips")))
                             .wall)
    times = {tool: best(taken) if taken else {} for tool, taken in samples.items()}
    for group in sorted({kind(f) for f in files}):
        names = [f for f in files if kind(f) == group]
        line = "%-7s %-8s size %4d: %3d pictures, ours median %7.2f ms" % (
            set_name, group, size, len(names),
            1e3 * statistics.median(times["ours"][n] for n in names))
        if group == "jpeg":
            line += ", vs floor %.2fx" % median_ratio(times["ours"], times["floor"], names)
        print(line + ", vs Pillow %.2fx" % median_ratio(times["ours"], times["pillow"], names))
        for peer, tool, limit in PER_PICTURE_LIMITS.get((set_name, group, size), ()):
            figures.add("%s %s, size %d, per picture vs %s" % (set_name, group, size, peer),
                        median_ratio(times["ours"], times[tool], names), limit)
    print("%-7s all      size %4d: whole runs (best) ours %.2f s, Pillow %.2f s, "
          "vipsthumbnail %.2f s" % (set_name, size, min(walls["ours"]), min(walls["pillow"]),
                                     min(walls["vips"])))
    # Quality: the thumbnails of the last repetition against the full pictures.
    report = subprocess.run(peers + ["psnr", str(size), source, ours_dir, pillow_dir],
                            check=True, capture_output=True, text=True).stdout
    rows = [line.split() for line in report.splitlines()]
    for group in sorted({kind(r[0]) for r in rows}):
        chosen = [[float(v) for v in r[1:]] for r in rows if kind(r[0]) == group]
        mean = [statistics.mean(c[i] for c in chosen) for i in range(4)]
        print("%-7s %-8s size %4d: PSNR vs Lanczos ours %.2f dB, Pillow %.2f dB (%+.2f); "
              "vs area average ours %.2f, Pillow %.2f (%+.2f)" % (
                  set_name, group, size, mean[0], mean[2], mean[0] - mean[2], mean[1], mean[3],
                  mean[1] - mean[3]))
        psnr_shortfalls.append(mean[2] - mean[0])
    sys.stdout.flush()


def peak_memory(work):
    """Flat in the number of pictures: the set twice over needs no more than the set once."""
    limits = {"camera": 55, "png12": 110}
    for set_name in ("small", "camera", "png12"):
        source = os.path.join(sets, set_name)
        twice = runs.fresh(os.path.join(work, "twice-" + set_name))
        names = pictures.names(source)
        for name in names:
            for copy in ("a-", "b-"):
                os.symlink(os.path.join(source, name), os.path.join(twice, copy + name))
        for size in (80, 400):
            once, both = (runs.run([thumb_driver, str(size), folder,
                                    runs.fresh(os.path.join(work, "m"))], peak=True).peak_mb
                          for folder in (source, twice))
            print("%-7s size %4d: peak memory %.1f MB for the %d pictures, %.1f MB for them "
                  "twice" % (set_name, size, once, len(names), both))
            figures.add("%s, size %d: peak memory, set twice / set once" % (set_name, size),
                        both / once, 1.1)
            if set_name in limits:
                figures.add("%s, size %d: peak memory" % (set_name, size), max(once, both),
                            limits[set_name], "MB")


def start_up(work):
    def median_wall(argv):
        return statistics.median(runs.run(argv).wall for _ in range(21))

    empty = runs.fresh(os.path.join(work, "empty"))
    print("\nstart-up (thumb_driver on an empty folder): median %.1f ms" % (
        1e3 * median_wall([thumb_driver, "80", empty, empty])))
    print("start-up of a process that does nothing (true), for scale: median %.1f ms" % (
        1e3 * median_wall(["true"])))
    version = median_wall([program, "--version"])
    print("start-up (jotfeed --version): median %.1f ms" % (1e3 * version))
    figures.add("start-up, jotfeed --version (wall)", 1e3 * version, 15, "ms")


with tempfile.TemporaryDirectory() as work:
    whole_program(work)
    psnr_shortfalls = []  # Pillow's PSNR minus ours, against Lanczos, per set, kind and size
    for set_name in ("small", "camera", "png12"):
        for size in (80, 400):
            per_picture_set(work, set_name, size, psnr_shortfalls)
    figures.add("PSNR vs Lanczos: Pillow's minus ours, worst set/kind/size", max(psnr_shortfalls),
                0.1, "dB")
    print()
    peak_memory(work)
    start_up(work)
figures.print_table()
