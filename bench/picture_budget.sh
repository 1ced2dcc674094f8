#!/bin/bash
# Peak memory of whole runs whose pictures each need most of the picture memory: eight
# interlaced 11000 x 11000 PNGs of about 15 KB each (one-bit palette pictures, decoded whole as
# RGB: some 350 MB each), thumbnailed with 1, 4 and 8 threads (JOTFEED_THREADS). The pictures
# share one budget of 448 MB, so a run's peak stays near that of the one-thread run whatever
# the number of threads; each thread's own budget would multiply it. Not a test: it prints one
# line per thread count (peak resident memory of the whole process as GNU time measures it,
# CPU and wall seconds, thumbnails written) and checks that every run printed and wrote what
# the one-thread run did.
# Usage: bench/picture_budget.sh [JOTFEED_BINARY]   (default: build/release/jotfeed)
# Needs GNU time (/usr/bin/time) and python3.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/release/jotfeed}")"
python="${PYTHON:-/usr/bin/python3}"
command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (GNU time)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in

"$python" - <<'PY'
import struct, zlib

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]

def interlaced_palette_png(path, side, colour):
    """An interlaced one-bit palette PNG of index 0 everywhere, in `colour`."""
    head = struct.pack('>IIBBBBB', side, side, 1, 3, 0, 0, 1)
    packer = zlib.compressobj(9)
    data = []
    for x0, y0, dx, dy in ADAM7:
        w = (side - x0 + dx - 1) // dx
        h = (side - y0 + dy - 1) // dy
        if w > 0:
            data.append(packer.compress(bytes(1 + (w + 7) // 8) * h))
    data.append(packer.flush())
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'PLTE', bytes(colour)) +
                  chunk(b'IDAT', b''.join(data)) + chunk(b'IEND', b''))

for i in range(8):
    interlaced_palette_png('in/p%d.png' % (i + 1), 11000, (30 * i, 200 - 20 * i, 90))
PY

dashes="$(printf '%060d' 0 | tr 0 -)"
list="$(printf 'http://pics.example/p%d.png,' 1 2 3 4 5 6 7 8)"
printf 'ENTRY    1%s\r\nDate: 2008/04/25 14:05\r\nImages: %s\r\nTitle: x\r\n\r\nx\r\nENDOFILE%s\r\n' \
  "$dashes" "${list%,}" "$dashes" >diary.txt
printf 'diary.txt\nin\nn\nfeeds\npictures\n\n\n80\nn\nn\nn\nn\nn\ny\n\n' >answers.txt

printf 'picture file KB: %s\n' "$(( $(stat -c %s in/p1.png) / 1024 ))"
printf '%-8s %12s %8s %8s %12s\n' threads "peak RSS MB" "CPU s" "wall s" thumbnails
status=0
for threads in 1 4 8; do
  rm -rf feeds pictures
  mkdir feeds pictures
  JOTFEED_THREADS="$threads" /usr/bin/time -f '%M %U %S %e' -o time.txt "$binary" \
    <answers.txt >console.txt || true
  read -r peak_kb user system wall <time.txt
  written="$(find pictures -name 't-*' | wc -l)"
  printf '%-8s %12s %8s %8s %12s\n' "$threads" "$(( peak_kb / 1024 ))" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')" "$wall" "$written"
  digest="$(cat console.txt; find pictures feeds -type f | sort | xargs sha256sum)"
  if [ "$threads" = 1 ]; then
    first="$digest"
  elif [ "$digest" != "$first" ]; then
    echo "  differs from the one-thread run" >&2
    status=1
  fi
done
exit "$status"
