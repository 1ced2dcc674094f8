#!/bin/bash
# Peak memory of whole runs of the program on a dump of one giant entry, measured with GNU time
# (the child's ru_maxrss), against the limit of twice the dump's size plus 64 MB. The entry has
# no pictures, so the picture budget plays no part. Not a test: it prints one line per body.
#   plain   ordinary lines of text
#   markup  lines full of the site's markup codes, anchors, tags and characters to escape
# The feed's size and checksum show that two builds write the same bytes.
#
# Usage: bench/giant_entry_memory.sh [JOTFEED_BINARY] [BODY_MB]
#   JOTFEED_BINARY defaults to build/release/jotfeed, BODY_MB to 62.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$repo/build/release/jotfeed}")"
body_mb="${2:-62}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$body_mb" <<'PYTHON'
import os, random, sys

work, body_mb = sys.argv[1], int(sys.argv[2])
body_size = body_mb * 1000 * 1000
dashes = b"-" * 60
head = b"Saved pages\r\n\r\nENTRY    1" + dashes + b"\r\nDate: 2008/04/25 14:05\r\nTitle: Giant\r\n\r\n"
end = b"ENDOFILE" + dashes + b"\r\n"
WORDS = ("the a we our garden morning train city walk rain sun friends dinner market river photo "
         "light evening weekend letter music quiet road bridge coffee window winter").split()
SITE = "https://www.oku-diary.example"


def code(rng):
    n = rng.randrange(1000)
    word = rng.choice(WORDS)
    return rng.choice((
        "**PIX**", "**PIX%d**" % (n % 9 + 1), "**PIX%dFULL**" % (n % 9 + 1),
        "**PIX%dLINK**" % (n % 9 + 1), "**TC**", "**NOTIME**", "**PIXBG**", "**NOLOCK**",
        "**ALINK**", "**LINK**", "**PIXLEFT**", "**BG%06x%02x**" % (n * 4099, n % 256),
        "**ONLINE%d**" % n, "**RANDOM%d**" % n, "**MINUTES%d**" % n,
        "**USER%sEND**" % word, "**BLIST1**%s**BLIST1END**" % word,
        "**F-LINK:%d**" % (n % 3), '<a href="page%d.html">%s</a>' % (n, word),
        '<a href="/diary/%d">%s</a>' % (n % 40, word),
        '<a href="%s/member/%d">%s</a>' % (SITE, n, word), "<b>%s</b>" % word,
        "&amp; <br>", '"%s"' % word, "caf\xc3\xa9 \xe2\x82\xac%d" % n, "it's <i>%s</i>" % word))


def markup_line(rng):
    parts = [code(rng) if rng.random() < 0.5 else rng.choice(WORDS) for _ in range(24)]
    return " ".join(parts).encode("latin-1")


def plain_line(rng):
    return " ".join(rng.choice(WORDS) for _ in range(14)).capitalize().encode("ascii") + b"."


for name, make_line in (("plain", plain_line), ("markup", markup_line)):
    rng = random.Random(20240611)
    os.makedirs(os.path.join(work, name, "in"))
    os.makedirs(os.path.join(work, name, "feeds"))
    os.makedirs(os.path.join(work, name, "pictures"))
    # The incoming folder must hold a picture for the dialogue to go on; the entry names none.
    with open(os.path.join(work, name, "in", "unused.jpg"), "wb") as out:
        out.write(b"\xff\xd8\xff\xd9")
    lines = [make_line(rng) for _ in range(2000)]
    with open(os.path.join(work, name, "diary.txt"), "wb") as out:
        out.write(head)
        size = 0
        while size < body_size:
            line = lines[rng.randrange(len(lines))] + b"\r\n"
            out.write(line)
            size += len(line)
        out.write(end)
    with open(os.path.join(work, name, "answers.txt"), "w") as out:
        out.write("diary.txt\nin\nn\nfeeds\npictures\n\n/photos/\n80\ny\ny\ny\ny\ny\ny\n\n")
PYTHON

printf '%-8s %10s %12s %10s %8s %10s  %s\n' body "dump MB" "peak RSS MB" "limit MB" seconds \
  "feed MB" "feed checksum"
for name in plain markup; do
  cd "$work/$name"
  /usr/bin/time -v -o time.txt "$binary" <answers.txt >console.txt 2>&1 || true
  if ! grep -q "Complete!" console.txt; then
    echo "$name: the run did not complete:" >&2
    tail -n 5 console.txt >&2
  fi
  peak_kb="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' time.txt)"
  seconds="$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)"
  size="$(stat -c %s diary.txt)"
  feed_size="$(cat feeds/*.xml | wc -c)"
  checksum="$(cat feeds/*.xml | sha256sum | cut -c1-16)"
  awk -v name="$name" -v size="$size" -v peak="$peak_kb" -v seconds="$seconds" \
    -v feed="$feed_size" -v sum="$checksum" 'BEGIN {
      printf "%-8s %10.1f %12.1f %10.1f %8s %10.1f  %s\n", name, size / 1e6, peak * 1024 / 1e6,
        (2 * size + 64 * 1048576) / 1e6, seconds, feed / 1e6, sum }'
done
