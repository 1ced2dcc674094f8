#!/bin/bash
# Times a whole run of the built program that copies and thumbnails 200 small pictures (size 80)
# against a Pillow script doing the same work (copy, decode with the JPEG reader's own
# reduction, Lanczos scaling to the same size, JPEG quality 70), taking turns; medians of wall
# and CPU time are compared.
#
# Usage: bench/pictures_run.sh [REPETITIONS] [PROGRAM]
#   PROGRAM defaults to build/release/jotfeed (make build). Needs python3-pil.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
repetitions="${1:-5}"
program="$(realpath -m "${2:-$repo/build/release/jotfeed}")"
work="$repo/build/bench/pictures-run"
python=/usr/bin/python3  # the interpreter the distribution's Pillow is installed for

if [ ! -x "$program" ]; then
  echo "missing $program: run make build" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work/incoming" "$work/feeds" "$work/pictures" "$work/peer"

# 200 pictures of 640 x 480 (150 JPEG, 25 PNG with alpha, 25 GIF) and a dump of 40 entries
# with five pictures each.
"$python" - "$work" <<'PYTHON'
import os, random, sys
from PIL import Image, ImageDraw

work = sys.argv[1]
rng = random.Random(7)
names = []
for i in range(200):
    image = Image.new("RGB", (640, 480), (rng.randrange(256), rng.randrange(256), 90))
    draw = ImageDraw.Draw(image)
    for _ in range(30):
        x, y = rng.randrange(640), rng.randrange(480)
        draw.ellipse([x, y, x + rng.randrange(20, 200), y + rng.randrange(20, 200)],
                     fill=(rng.randrange(256), rng.randrange(256), rng.randrange(256)))
    if i % 8 == 1:
        name = "%05d-p.png" % i
        image.putalpha(200)
        image.save(os.path.join(work, "incoming", name))
    elif i % 8 == 2:
        name = "%05d-g.gif" % i
        image.convert("P", palette=Image.ADAPTIVE).save(os.path.join(work, "incoming", name))
    else:
        name = "%05d.jpg" % i
        image.save(os.path.join(work, "incoming", name), quality=90)
    names.append(name)

lines = ["Saved pages", ""]
for entry in range(40):
    lines.append("ENTRY%5d" % (entry + 1) + "-" * 60)
    lines.append("Date: 2008/%02d/%02d 12:00" % (entry % 12 + 1, entry % 28 + 1))
    items = names[entry * 5:entry * 5 + 5]
    # The dump names -p and -g pictures with .jpg; reading it gives .png and .gif again.
    items = [n.replace("-p.png", "-p.jpg").replace("-g.gif", "-g.jpg") for n in items]
    lines.append("Images: " + ",".join("http://pics.example/" + n for n in items))
    lines.append("Title: Entry %d" % (entry + 1))
    lines.append("")
    lines.append("Five pictures. **PIX**")
lines.append("ENDOFILE" + "-" * 60)
with open(os.path.join(work, "diary.txt"), "wb") as out:
    out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
PYTHON

printf '%s\n' diary.txt incoming n feeds pictures "" "/photos/" 80 n n n n n y "" \
  > "$work/answers.txt"

cat > "$work/peer.py" <<'PYTHON'
"""The same picture work done with Pillow: copy, then a thumbnail whose larger side is 80."""
import os, shutil, sys
from PIL import Image

source, target, size = sys.argv[1], sys.argv[2], 80
for name in sorted(os.listdir(source)):
    copy = os.path.join(target, name)
    shutil.copyfile(os.path.join(source, name), copy)
    with Image.open(copy) as image:
        width, height = image.size
        scale = size / (width if height < width else height)
        thumb = (max(1, int(width * scale)), max(1, int(height * scale)))
        image.draft("RGB", thumb)  # the JPEG reader's own DCT reduction
        image = image.convert("RGBA")
        flat = Image.new("RGB", image.size, (255, 255, 255))
        flat.paste(image, mask=image.getchannel("A"))
        flat.resize(thumb, Image.LANCZOS).save(
            os.path.join(target, "t-" + os.path.splitext(name)[0] + ".jpg"), quality=70)
PYTHON

"$python" - "$repetitions" "$program" "$work" "$python" <<'PYTHON'
import os, shutil, statistics, subprocess, sys, time

repetitions, program, work, python = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

def fresh(folder):
    shutil.rmtree(os.path.join(work, folder), ignore_errors=True)
    os.makedirs(os.path.join(work, folder))

def run_program():
    fresh("pictures")
    with open(os.path.join(work, "answers.txt"), "rb") as given, open(os.devnull, "wb") as sink:
        return subprocess.Popen([program], stdin=given, stdout=sink, cwd=work)

def run_peer():
    fresh("peer")
    return subprocess.Popen([python, "peer.py", "incoming", "peer"], cwd=work)

commands = {"jotfeed": run_program, "pillow": run_peer}

def run(start_child):
    start = time.perf_counter()
    child = start_child()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("a run failed with status %d" % status)
    return wall, usage.ru_utime + usage.ru_stime

for start_child in commands.values():
    run(start_child)
samples = {name: [] for name in commands}
for _ in range(repetitions):
    for name, start_child in commands.items():
        samples[name].append(run(start_child))

def median(name, field):
    return statistics.median(sample[field] for sample in samples[name])

thumbs = sum(1 for _, _, files in os.walk(os.path.join(work, "pictures"))
             for f in files if f.startswith("t-"))
print("200 pictures of 640x480 (150 JPEG, 25 PNG, 25 GIF) at size 80, %d thumbnails written, "
      "%d repetitions each, medians" % (thumbs, repetitions))
for name in commands:
    print("  %-7s wall %8.1f ms  cpu %8.1f ms" % (name, median(name, 0) * 1e3,
                                                   median(name, 1) * 1e3))
print("jotfeed / pillow: wall %.2fx, cpu %.2fx" % (
    median("jotfeed", 0) / median("pillow", 0), median("jotfeed", 1) / median("pillow", 1)))
PYTHON
