#!/bin/bash
# Peak memory of the dump intake on hostile dumps, measured with GNU time, against the limit of
# twice the dump's size plus 64 MB. Not a test: it prints one line per dump. The dumps are made
# in a folder of the build tree and removed afterwards (they take about 2.7 GB of disk).
#   giant-entry-lines  one entry whose body is 300 MB of ordinary lines
#   giant-entry-line   one entry whose body is a single line of 300 MB
#   no-line-ends       2 GB without a single line end (CR or LF)
#
# Usage: bench/intake_memory.sh [WORK_FOLDER]
#   WORK_FOLDER defaults to build/bench/intake-memory. The intake program is
#   build/bench/bench/intake_once (cmake --preset bench, then build).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
work="${1:-$repo/build/bench/intake-memory}"
intake="$repo/build/bench/bench/intake_once"

if [ ! -x "$intake" ]; then
  echo "missing $intake: run cmake --preset bench && cmake --build --preset bench" >&2
  exit 1
fi
mkdir -p "$work"
trap 'rm -f "$work"/giant-entry-lines.txt "$work"/giant-entry-line.txt "$work"/no-line-ends.txt' EXIT

python3 - "$work" <<'PYTHON'
import os, sys

work = sys.argv[1]
dashes = b"-" * 60
head = (b"ENTRY    1" + dashes + b"\r\nDate: 2008/04/25 14:05\r\nTitle: Giant\r\n\r\n")
end = b"ENDOFILE" + dashes + b"\r\n"
block = 1 << 20
body_size = 300 * 1000 * 1000

with open(os.path.join(work, "giant-entry-lines.txt"), "wb") as out:
    out.write(head)
    line = b"The quick brown fox jumps over the lazy dog, again and again, all day long."
    lines = (line + b"\r\n") * (block // (len(line) + 2))
    for _ in range(body_size // len(lines)):
        out.write(lines)
    out.write(end)

with open(os.path.join(work, "giant-entry-line.txt"), "wb") as out:
    out.write(head)
    piece = b"x" * block
    for _ in range(body_size // block):
        out.write(piece)
    out.write(b"\r\n" + end)

with open(os.path.join(work, "no-line-ends.txt"), "wb") as out:
    piece = b"x" * block
    for _ in range(2048):
        out.write(piece)
PYTHON

printf '%-20s %10s %12s %10s %8s  %s\n' dump "size MB" "peak RSS MB" "limit MB" seconds outcome
for name in giant-entry-lines giant-entry-line no-line-ends; do
  dump="$work/$name.txt"
  /usr/bin/time -v -o "$work/time.txt" "$intake" "$dump" >"$work/out.txt" 2>&1 || true
  peak_kb="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt")"
  seconds="$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")"
  size="$(stat -c %s "$dump")"
  awk -v name="$name" -v size="$size" -v peak="$peak_kb" -v seconds="$seconds" \
    -v outcome="$(head -c 60 "$work/out.txt" | tr '\n' ' ')" 'BEGIN {
      printf "%-20s %10.1f %12.1f %10.1f %8s  %s\n", name, size / 1e6, peak * 1024 / 1e6,
        (2 * size + 64 * 1048576) / 1e6, seconds, outcome }'
done
rm -f "$work/time.txt" "$work/out.txt"
