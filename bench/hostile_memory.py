#!/usr/bin/python3
"""Peak memory and work of whole runs on hostile pictures, measured with GNU time. Not a test: it
prints one line per picture (file size, peak resident memory, CPU and wall seconds, what the run
printed for it).

Usage: bench/hostile_memory.py [PROGRAM]   (default: build/release/jotfeed)
"""
import os
import tempfile

from PIL import Image

from benchlib import dumps, pictures, runs

program = runs.program_path(runs.argument(1))


def make_pictures(folder):
    def at(name):
        return os.path.join(folder, name)

    pictures.write_flat_png(at("bomb.png"), 50000, 50000, rows_given=100)
    pictures.write_flat_png(at("near-limit.png"), 14000, 14000)
    pictures.write_flat_png(at("near-limit-interlaced.png"), 14000, 14000, interlaced=True)
    pictures.write_flat_png(at("interlaced-1bit.png"), 12000, 12000, interlaced=True, bits=1,
                            palette=[40, 90, 200], transparent=True)
    frames = [Image.new("P", (500, 500), i % 256) for i in range(1000)]
    frames[0].save(at("frames.gif"), save_all=True, append_images=frames[1:])
    Image.new("P", (14000, 14000), 3).save(at("near-limit.gif"))
    flat = Image.new("RGB", (14000, 14000), (90, 120, 30))
    flat.save(at("near-limit-progressive.jpg"), progressive=True, quality=70)
    flat.save(at("near-limit.jpg"), quality=70)
    pictures.write_flat_progressive_jpeg(at("many-scans.jpg"), 14000, 14000, 1, 497)
    pictures.write_flat_progressive_jpeg(at("cmyk-progressive.jpg"), 13800, 13800, 4, 4)
    # A gigabyte of zeros, sparse on disk.
    with open(at("zeros.jpg"), "wb") as zeros:
        zeros.truncate(1 << 30)


with tempfile.TemporaryDirectory() as work:
    incoming = os.path.join(work, "in")
    os.makedirs(incoming)
    make_pictures(incoming)
    dumps.write_answers(work, incoming="in", prefix="")
    print("%-28s %10s %12s %8s %8s  %s" % ("picture", "file KB", "peak RSS MB", "CPU s", "wall",
                                           "console"))
    for name in ("bomb.png", "frames.gif", "near-limit.png", "near-limit-interlaced.png",
                 "near-limit.gif", "near-limit.jpg", "near-limit-progressive.jpg",
                 "many-scans.jpg", "cmyk-progressive.jpg", "interlaced-1bit.png", "zeros.jpg"):
        dumps.write_dump(os.path.join(work, "diary.txt"), [
            dumps.Entry(1, "2008/04/25 14:05", "t", [name], dumps.lines("x"))])
        run = runs.run_jotfeed(program, work, peak=True, capture=True, check=False)
        if b"Could not generate thumb" in run.output:
            said = "notice: could not generate thumb"
        elif pictures.thumbnails_in(os.path.join(work, "pictures")):
            said = "thumbnail written"
        else:
            said = b" ".join(run.output.replace(b"\r", b"").splitlines()[-3:]).decode(
                errors="replace")
        print("%-28s %10d %12d %8.2f %8.2f  %s" % (
            name, os.path.getsize(os.path.join(incoming, name)) // 1024, run.peak_mb, run.cpu,
            run.wall, said))
