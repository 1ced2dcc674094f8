#!/usr/bin/python3
"""Checks one feed file as readers see it: well-formed XML (xmllint), then an RSS 2.0 feed
that a real feed reader takes without complaint, with one item per given date stamp whose
publication date the reader parses to that stamp.

Usage: check_feed.py FEED [STAMP ...] [--texts TITLE DESCRIPTION ...]
  STAMP as "YYYY/MM/DD HH:MM", one per item, in order. After --texts, one pair per item: the
  title the reader must give, and a text its description must contain, both as the hex digits
  of their UTF-8 bytes (so that no locale stands between the test and the reader).
Prints what is wrong and exits 1, or prints nothing and exits 0.
"""
import calendar
import subprocess
import sys
import time

import feedparser

# The feeds write every time with the zone "EST", five hours behind UTC; the reader gives UTC.
EST_OFFSET_SECONDS = 5 * 3600


def expected_utc(stamp):
    local = time.strptime(stamp, "%Y/%m/%d %H:%M")
    return time.gmtime(calendar.timegm(local) + EST_OFFSET_SECONDS)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    path, stamps = argv[1], argv[2:]
    texts = []
    if "--texts" in stamps:
        at = stamps.index("--texts")
        hexes = stamps[at + 1:]
        stamps = stamps[:at]
        texts = [(bytes.fromhex(hexes[i]).decode("utf-8"),
                  bytes.fromhex(hexes[i + 1]).decode("utf-8"))
                 for i in range(0, len(hexes) - 1, 2)]
    problems = []

    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if lint.returncode != 0:
        problems.append("xmllint: " + lint.stderr.strip())

    with open(path, "rb") as feed_file:
        feed = feedparser.parse(feed_file.read())
    if feed.bozo:
        problems.append("feed reader: %r" % feed.get("bozo_exception"))
    if feed.version != "rss20":
        problems.append("feed reader: version %r, not rss20" % feed.version)
    if len(feed.entries) != len(stamps):
        problems.append("feed reader: %d items, expected %d" % (len(feed.entries), len(stamps)))
    for number, (entry, stamp) in enumerate(zip(feed.entries, stamps), start=1):
        parsed = entry.get("published_parsed")
        if parsed is None:
            problems.append("item %d: no publication date" % number)
        elif tuple(parsed)[:6] != tuple(expected_utc(stamp))[:6]:
            problems.append("item %d: publication date %s, expected %s EST" %
                            (number, time.strftime("%Y/%m/%d %H:%M:%S UTC", parsed), stamp))

    for number, (entry, (title, description)) in enumerate(zip(feed.entries, texts), start=1):
        if entry.get("title") != title:
            problems.append("item %d: title %a, expected %a" % (number, entry.get("title"), title))
        if description not in entry.get("description", ""):
            problems.append("item %d: description %a does not contain %a" %
                            (number, entry.get("description"), description))

    for problem in problems:
        print(path + ": " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
