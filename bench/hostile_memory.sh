#!/bin/bash
# Peak memory and work of whole runs on hostile pictures, measured with GNU time. Not a test: it
# prints one line per picture (file size, peak resident memory, CPU and wall seconds, what the
# run printed for it).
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

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]

def png(path, width, height, interlaced, rows_given, bits=8, palette=None):
    """A PNG of zeros, RGB or (with a palette) of index 0 at `bits` bits a pixel, whose palette
    entry is then half transparent; only the first rows_given rows of data when not None."""
    colour_type, samples = (3, 1) if palette else (2, 3)
    head = struct.pack('>IIBBBBB', width, height, bits, colour_type, 0, 0, 1 if interlaced else 0)
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    rows = []
    for x0, y0, dx, dy in passes:
        w = (width - x0 + dx - 1) // dx
        h = (height - y0 + dy - 1) // dy
        if w > 0:
            rows += [1 + (w * samples * bits + 7) // 8] * h
    if rows_given is not None:
        rows = rows[:rows_given]
    packer = zlib.compressobj(9)
    data = []
    row_cache = {}
    for size in rows:
        if size not in row_cache:
            row_cache[size] = bytes(size)
        data.append(packer.compress(row_cache[size]))
    data.append(packer.flush())
    extra = chunk(b'PLTE', bytes(palette)) + chunk(b'tRNS', b'\x80') if palette else b''
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + extra +
                  chunk(b'IDAT', b''.join(data)) + chunk(b'IEND', b''))

def flat_progressive_jpeg(path, width, height, components, scans):
    """A flat progressive JPEG built byte by byte: a DC scan per component (one bit a block),
    then scans of one coefficient each, refined a bit at a time (a few bytes each)."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    out = bytearray(b'\xff\xd8')
    def segment(marker, payload):
        out.extend(struct.pack('>BBH', 0xFF, marker, len(payload) + 2) + payload)
    segment(0xDB, b'\x00' + b'\x01' * 64)
    segment(0xC2, struct.pack('>BHHB', 8, height, width, components) +
            b''.join(struct.pack('>BBB', c + 1, 0x11, 0) for c in range(components)))
    segment(0xC4, b'\x00' + bytes([1] + [0] * 15) + b'\x00')
    segment(0xC4, b'\x10' + bytes([0, 0, 0, 15] + [0] * 12) + bytes(r << 4 for r in range(15)))
    full, rest = divmod(blocks, 8)
    dc = b'\x00' * full + (bytes([(1 << (8 - rest)) - 1]) if rest else b'')
    acc, count, eob = 0, 0, bytearray()
    left = blocks
    while left:
        run = min(left, 32767)
        r = run.bit_length() - 1
        acc, count = (acc << (4 + r)) | (r << r) | (run - (1 << r)), count + 4 + r
        left -= run
    acc, count = (acc << (-count % 8)) | ((1 << (-count % 8)) - 1), count + (-count % 8)
    for byte in acc.to_bytes(count // 8, 'big'):
        eob += bytes([byte, 0]) if byte == 0xFF else bytes([byte])
    written = 0
    def sos(c, first, last, high, low, data):
        nonlocal written
        if written < scans:
            segment(0xDA, bytes([1, c + 1, 0, first, last, (high << 4) | low]))
            out.extend(data)
            written += 1
    for c in range(components):
        sos(c, 0, 0, 0, 0, dc)
    for level in range(14):
        for k in range(1, 64):
            for c in range(components):
                sos(c, k, k, 0 if level == 0 else 14 - level, 13 - level, eob)
    out.extend(b'\xff\xd9')
    with open(path, 'wb') as f:
        f.write(out)

png('in/bomb.png', 50000, 50000, False, 100)
png('in/near-limit.png', 14000, 14000, False, None)
png('in/near-limit-interlaced.png', 14000, 14000, True, None)
png('in/interlaced-1bit.png', 12000, 12000, True, None, bits=1, palette=[40, 90, 200])

frames = [Image.new('P', (500, 500), i % 256) for i in range(1000)]
frames[0].save('in/frames.gif', save_all=True, append_images=frames[1:])
Image.new('P', (14000, 14000), 3).save('in/near-limit.gif')
Image.new('RGB', (14000, 14000), (90, 120, 30)).save('in/near-limit-progressive.jpg',
                                                      progressive=True, quality=70)
Image.new('RGB', (14000, 14000), (90, 120, 30)).save('in/near-limit.jpg', quality=70)
flat_progressive_jpeg('in/many-scans.jpg', 14000, 14000, 1, 497)
flat_progressive_jpeg('in/cmyk-progressive.jpg', 13800, 13800, 4, 4)
PY
# A gigabyte of zeros, sparse on disk.
truncate -s 1G in/zeros.jpg

dashes="$(printf '%060d' 0 | tr 0 -)"
printf '%-28s %10s %12s %8s %8s  %s\n' picture "file KB" "peak RSS MB" "CPU s" "wall" "console"
for picture in bomb.png frames.gif near-limit.png near-limit-interlaced.png near-limit.gif \
               near-limit.jpg near-limit-progressive.jpg many-scans.jpg cmyk-progressive.jpg \
               interlaced-1bit.png zeros.jpg; do
  rm -rf pictures/* feeds/*
  printf 'ENTRY    1%s\r\nDate: 2008/04/25 14:05\r\nImages: http://pics.example/%s\r\nTitle: t\r\n\r\nx\r\nENDOFILE%s\r\n' \
    "$dashes" "$picture" "$dashes" >diary.txt
  printf 'diary.txt\nin\nn\nfeeds\npictures\n\n\n80\nn\nn\nn\nn\nn\ny\n\n' >answers.txt
  /usr/bin/time -v -o time.txt "$binary" <answers.txt >console.txt || true
  peak_kb="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)"
  user="$(sed -n 's/^\s*User time (seconds): //p' time.txt)"
  system="$(sed -n 's/^\s*System time (seconds): //p' time.txt)"
  seconds="$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)"
  if grep -q "Could not generate thumb" console.txt; then
    said="notice: could not generate thumb"
  elif [ -n "$(find pictures -name 't-*')" ]; then
    said="thumbnail written"
  else
    said="$(tail -n 3 console.txt | tr -d '\r' | tr '\n' ' ')"
  fi
  cpu="$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')"
  printf '%-28s %10s %12s %8s %8s  %s\n' "$picture" "$(( $(stat -c %s "in/$picture") / 1024 ))" \
    "$(( peak_kb / 1024 ))" "$cpu" "$seconds" "$said"
done
