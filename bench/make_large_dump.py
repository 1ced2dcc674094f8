#!/usr/bin/env python3
"""Writes a large made-up diary dump for the benchmarks: 10000 entries of 1 to 8 KiB bodies
full of the site's markup codes and anchors, dates spread over twelve years, picture lines,
CR LF line ends and the end marker. The same seed always gives the same bytes.

Usage: make_large_dump.py OUTPUT [--entries N] [--seed S]
"""
import argparse
import random

WORDS = ("the a we our garden morning train city walk rain sun friends dinner market river "
         "photo light evening weekend letter music quiet road bridge coffee window winter "
         "summer autumn spring station harbour bicycle book tea journey festival cousin "
         "kitchen hill path stone wall field birds cloud").split()
SITE = "https://www.oku-diary.example"


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(4, 14))]
    words[0] = words[0].capitalize()
    return " ".join(words) + rng.choice((".", ".", ".", "!", "?"))


def markup(rng, number):
    kind = rng.randrange(12)
    if kind == 0:
        return "**PIX**"
    if kind == 1:
        return "**PIX%d**" % rng.randint(1, 5)
    if kind == 2:
        return "**TC**"
    if kind == 3:
        return "**BG%06x%02x**" % (rng.randrange(1 << 24), rng.randrange(256))
    if kind == 4:
        return "**USER%sEND**" % rng.choice(("friends", "family", "club", "x"))
    if kind == 5:
        return '<a href="http://www.example.org/page%d.html">%s</a>' % (
            rng.randrange(1000), rng.choice(WORDS))
    if kind == 6:
        return '<a href="%s/diary/%d/%d">%s</a>' % (SITE, rng.randrange(100000), number,
                                                    rng.choice(WORDS))
    if kind == 7:
        return '<a href="%s/member/%d">%s</a>' % (SITE, rng.randrange(100000), rng.choice(WORDS))
    if kind == 8:
        return "<b>%s</b>" % rng.choice(WORDS)
    if kind == 9:
        return "**BLIST%d**" % rng.randint(1, 2) if rng.random() < 0.1 else "<i>note</i>"
    if kind == 10:
        return "&amp; <br>"
    return '"%s"' % rng.choice(WORDS)


def body_line(rng, number):
    parts = []
    length = rng.randint(40, 320)
    size = 0
    while size < length:
        piece = markup(rng, number) if rng.random() < 0.25 else sentence(rng)
        parts.append(piece)
        size += len(piece) + 1
    return " ".join(parts)


def entry(rng, number, stamp):
    lines = ["ENTRY%5d" % number + "-" * 60, "Date: " + stamp]
    if rng.random() < 0.6:
        items = []
        for _ in range(rng.randint(1, 5)):
            ending = rng.choice(("-g.jpg", "-p.jpg", ".jpg", ".jpg", ".gif", ".png"))
            items.append("http://images.oku-diary.example/u/4711/pic%05d%s" %
                         (rng.randrange(100000), ending))
        lines.append("Images: " + ",".join(items))
    title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(0, 6)))
    if rng.random() < 0.1:
        title = "**BG%08x" % rng.randrange(1 << 32) + title
    lines.append("Title: " + title)
    lines.append("")
    target = rng.randint(1024, 8192)
    size = 0
    while size < target:
        line = body_line(rng, number) if rng.random() < 0.9 else ""
        lines.append(line)
        size += len(line) + 2
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--entries", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=20240611)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    minutes = 0
    with open(args.output, "wb") as out:
        out.write(b"Saved from the OKU diary site\r\n\r\n")
        for number in range(1, args.entries + 1):
            # Twelve years from 2001 on, entries in time order, about one every ten hours.
            minutes += rng.randint(60, 1140)
            day, minute = divmod(minutes, 1440)
            year, day = divmod(day, 365)
            month, day = divmod(day, 31)
            stamp = "%04d/%02d/%02d %02d:%02d" % (2001 + year, min(month + 1, 12), day % 28 + 1,
                                                  minute // 60, minute % 60)
            out.write(entry(rng, number, stamp).encode("ascii"))
        out.write(b"ENDOFILE" + b"-" * 60 + b"\r\n")


if __name__ == "__main__":
    main()
