#!/bin/bash
# Peak memory of whole runs on hostile pictures, measured with GNU time. Not a test: it prints
# one line per picture (file size, peak resident memory, seconds, what the run printed for it).
# Usage: bench/hostile_memory.sh [JOTFEED_BINARY]   (default: build/release/jotfeed)
# Needs GNU time (/usr/bin/time) and Debian's python3 with python3-pil (PYTHON to override).
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/release/jotfeed}")"
python="${PYTHON:-/usr/bin/python3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in feeds pictures

"$python" - <<'PY'
import struct, zlib
from PIL import Image

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

def png(path, width, height, interlaced, rows_given):
    """An RGB PNG of zeros; only the first rows_given rows of data when that is not None."""
    head = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 1 if interlaced else 0)
    if interlaced:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
                  (1, 0, 2, 2), (0, 1, 1, 2)]
        rows = []
        for x0, y0, dx, dy in passes:
            w = (width - x0 + dx - 1) // dx
            h = (height - y0 + dy - 1) // dy
            if w > 0:
                rows += [1 + 3 * w] * h
    else:
        rows = [1 + 3 * width] * height
    if rows_given is not None:
        rows = rows[:rows_given]
    packer = zlib.compressobj(9)
    data = b''
    row_cache = {}
    for size in rows:
        if size not in row_cache:
            row_cache[size] = bytes(size)
        data += packer.compress(row_cache[size])
    data += packer.flush()
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', data) +
                  chunk(b'IEND', b''))

png('in/bomb.png', 50000, 50000, False, 100)
png('in/near-limit.png', 14000, 14000, False, None)
png('in/near-limit-interlaced.png', 14000, 14000, True, None)

frames = [Image.new('P', (500, 500), i % 256) for i in range(1000)]
frames[0].save('in/frames.gif', save_all=True, append_images=frames[1:])
Image.new('P', (14000, 14000), 3).save('in/near-limit.gif')
Image.new('RGB', (14000, 14000), (90, 120, 30)).save('in/near-limit-progressive.jpg',
                                                      progressive=True, quality=70)
Image.new('RGB', (14000, 14000), (90, 120, 30)).save('in/near-limit.jpg', quality=70)
PY

dashes="$(printf '%060d' 0 | tr 0 -)"
printf '%-30s %10s %12s %8s  %s\n' picture "file KB" "peak RSS MB" seconds "console"
for picture in bomb.png frames.gif near-limit.png near-limit-interlaced.png near-limit.gif \
               near-limit.jpg near-limit-progressive.jpg; do
  rm -rf pictures/* feeds/*
  printf 'ENTRY    1%s\r\nDate: 2008/04/25 14:05\r\nImages: http://pics.example/%s\r\nTitle: t\r\n\r\nx\r\nENDOFILE%s\r\n' \
    "$dashes" "$picture" "$dashes" >diary.txt
  printf 'diary.txt\nin\nn\nfeeds\npictures\n\n\n80\nn\nn\nn\nn\nn\ny\n\n' >answers.txt
  /usr/bin/time -v -o time.txt "$binary" <answers.txt >console.txt || true
  peak_kb="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)"
  seconds="$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)"
  if grep -q "Could not generate thumb" console.txt; then
    said="notice: could not generate thumb"
  elif [ -n "$(find pictures -name 't-*')" ]; then
    said="thumbnail written"
  else
    said="$(tail -n 3 console.txt | tr -d '\r' | tr '\n' ' ')"
  fi
  printf '%-30s %10s %12s %8s  %s\n' "$picture" "$(( $(stat -c %s "in/$picture") / 1024 ))" \
    "$(( peak_kb / 1024 ))" "$seconds" "$said"
done
