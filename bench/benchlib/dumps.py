"""Made-up diary dumps and the answers that convert them, for every script of bench/.

A dump is written as the site saves one: a line of its own, a blank line, then each entry (its
ENTRY line, Date, Images when it names pictures, Title, a blank line, its body) and the end
marker, every line ending in CR LF."""
import collections
import os
import random

from benchlib import runs

DASHES = b"-" * 60
# An entry: number, date ("2008/04/25 14:05"), title, the names of its pictures (the site's
# file names, without the address), body (bytes as they stand in the dump, or an iterable of
# such pieces for a body too large to hold).
Entry = collections.namedtuple("Entry", "number date title images body", defaults=((), b""))


def lines(*texts):
    """Body text of `texts`, one line each."""
    return b"".join((text if isinstance(text, bytes) else text.encode()) + b"\r\n"
                    for text in texts)


def entry_head(entry):
    head = [b"ENTRY%5d" % entry.number + DASHES, b"Date: " + entry.date.encode()]
    if entry.images:
        head.append(b"Images: " + ",".join("http://pics.example/" + name
                                           for name in entry.images).encode())
    head.append(b"Title: " + entry.title.encode())
    return lines(*head, b"")


def write_dump(path, entries):
    """Writes the dump of `entries` to `path`; gives its size in bytes."""
    with open(path, "wb") as out:
        out.write(b"Saved pages\r\n\r\n")
        for entry in entries:
            out.write(entry_head(entry))
            for piece in [entry.body] if isinstance(entry.body, bytes) else entry.body:
                out.write(piece)
        out.write(lines(b"ENDOFILE" + DASHES))
    return os.path.getsize(path)


def write_answers(folder, dump="diary.txt", incoming="incoming", prefix="/photos/",
                  include="n"):
    """Writes folder/answers.txt: the dump, the incoming folder, no check of the pictures, the
    output folders feeds and pictures, every date, the prefix, thumbnail size 80, `include`
    ("y" or "n") to each of the five audience questions, strip links, start."""
    answers = [dump, incoming, "n", "feeds", "pictures", "", prefix, "80"] + [include] * 5
    with open(os.path.join(folder, "answers.txt"), "w") as out:
        out.write("\n".join(answers + ["y", ""]) + "\n")


# --- The large dump: 10000 entries of 1 to 8 KiB bodies full of the site's codes -------------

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


def large_entry(rng, number, stamp):
    images = []
    if rng.random() < 0.6:
        for _ in range(rng.randint(1, 5)):
            ending = rng.choice(("-g.jpg", "-p.jpg", ".jpg", ".jpg", ".gif", ".png"))
            images.append("pic%05d%s" % (rng.randrange(100000), ending))
    title = " ".join(rng.choice(WORDS) for _ in range(rng.randint(0, 6)))
    if rng.random() < 0.1:
        title = "**BG%08x" % rng.randrange(1 << 32) + title
    body = []
    target = rng.randint(1024, 8192)
    size = 0
    while size < target:
        line = body_line(rng, number) if rng.random() < 0.9 else ""
        body.append(line)
        size += len(line) + 2
    return Entry(number, stamp, title, images, lines(*body))


def large_entries(count=10000, seed=20240611):
    """Entries with dates spread over twelve years from 2001 on, in time order, about one every
    ten hours, titles, pictures and bodies of 1 to 8 KiB of sentences, markup codes and anchors.
    The same seed always gives the same entries."""
    rng = random.Random(seed)
    minutes = 0
    for number in range(1, count + 1):
        minutes += rng.randint(60, 1140)
        day, minute = divmod(minutes, 1440)
        year, day = divmod(day, 365)
        month, day = divmod(day, 31)
        stamp = "%04d/%02d/%02d %02d:%02d" % (2001 + year, min(month + 1, 12), day % 28 + 1,
                                              minute // 60, minute % 60)
        yield large_entry(rng, number, stamp)


def large_dump(path=None, entries=10000):
    """The large dump at `path` (by default in the build folder), written when missing."""
    path = os.path.realpath(path or os.path.join(runs.BUILD, "large-dump.txt"))
    if not os.path.isfile(path):
        print("making %s" % path, flush=True)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_dump(path, large_entries(entries))
    return path
