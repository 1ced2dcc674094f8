#!/usr/bin/python3
"""Peak memory of whole runs of the program on a dump of one giant entry, measured with GNU
time, against the limit of twice the dump's size plus 64 MB. The entry has no pictures, so the
picture budget plays no part. Not a test: it prints one line per body.
  plain   ordinary lines of text
  markup  lines full of the site's markup codes, anchors, tags and characters to escape
The feed's size and checksum show that two builds write the same bytes.

Usage: bench/giant_entry_memory.py [PROGRAM] [BODY_MB]
  PROGRAM defaults to build/release/jotfeed, BODY_MB to 62.
"""
import hashlib
import os
import random
import sys
import tempfile

from benchlib import dumps, runs

program = runs.program_path(runs.argument(1))
body_size = int(runs.argument(2, 62)) * 1000 * 1000
WORDS = dumps.WORDS[:27]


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
        '<a href="%s/member/%d">%s</a>' % (dumps.SITE, n, word), "<b>%s</b>" % word,
        "&amp; <br>", '"%s"' % word, "caf\xc3\xa9 \xe2\x82\xac%d" % n, "it's <i>%s</i>" % word))


def markup_line(rng):
    parts = [code(rng) if rng.random() < 0.5 else rng.choice(WORDS) for _ in range(24)]
    return " ".join(parts).encode("latin-1")


def plain_line(rng):
    return " ".join(rng.choice(WORDS) for _ in range(14)).capitalize().encode("ascii") + b"."


def giant_body(make_line):
    """Lines drawn from 2000 made by `make_line`, until the body has its size."""
    rng = random.Random(20240611)
    pool = [make_line(rng) + b"\r\n" for _ in range(2000)]
    size = 0
    while size < body_size:
        line = pool[rng.randrange(len(pool))]
        size += len(line)
        yield line


print("%-8s %10s %12s %10s %8s %10s  %s" % ("body", "dump MB", "peak RSS MB", "limit MB",
                                            "seconds", "feed MB", "feed checksum"))
with tempfile.TemporaryDirectory() as work:
    # The incoming folder must hold a picture for the dialogue to go on; the entry names none.
    os.makedirs(os.path.join(work, "in"))
    with open(os.path.join(work, "in", "unused.jpg"), "wb") as out:
        out.write(b"\xff\xd8\xff\xd9")
    dumps.write_answers(work, incoming="in", include="y")
    for name, make_line in (("plain", plain_line), ("markup", markup_line)):
        size = dumps.write_dump(os.path.join(work, "diary.txt"), [
            dumps.Entry(1, "2008/04/25 14:05", "Giant", body=giant_body(make_line))])
        run = runs.run_jotfeed(program, work, peak=True, capture=True, check=False)
        if b"Complete!" not in run.output:
            print("%s: the run did not complete:\n%s" % (
                name, b"\n".join(run.output.splitlines()[-5:]).decode(errors="replace")),
                file=sys.stderr)
        feeds = os.path.join(work, "feeds")
        feed = b""
        for part in sorted(os.listdir(feeds)):
            with open(os.path.join(feeds, part), "rb") as data:
                feed += data.read()
        print("%-8s %10.1f %12.1f %10.1f %8.2f %10.1f  %s" % (
            name, size / 1e6, run.peak_mb * 1.048576, runs.memory_limit(size) / 1e6, run.wall,
            len(feed) / 1e6, hashlib.sha256(feed).hexdigest()[:16]))
