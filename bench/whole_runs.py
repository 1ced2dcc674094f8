"""Whole runs of the program for the picture benchmarks: the run folder (an incoming folder
with a picture set, a dump of entries naming five pictures each, the piped answers), one timed
run in fresh output folders, and runs of several kinds taking turns.

Imported by the scripts in bench/ (pictures_bench.sh, threads_bench.sh)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ANSWERS = ["diary.txt", "incoming", "n", "feeds", "pictures", "", "/photos/", "80",
           "n", "n", "n", "n", "n", "y", ""]


def make_run(folder, source, with_pictures=True):
    """Fills `folder` with the pictures of `source`, the dump and the answers; gives the number
    of pictures. GIF and PNG pictures are stored as -g.gif and -p.png and named -g.jpg and
    -p.jpg in the dump, as the site does. Without pictures, the dump has the same entries and
    names none, so that a run of it is the run's work apart from the pictures."""
    shutil.rmtree(folder, ignore_errors=True)
    incoming = os.path.join(folder, "incoming")
    os.makedirs(incoming)
    items = []
    for name in sorted(os.listdir(source)):
        stem, extension = os.path.splitext(name)
        stored = {".gif": stem + "-g.gif", ".png": stem + "-p.png"}.get(extension, name)
        shutil.copyfile(os.path.join(source, name), os.path.join(incoming, stored))
        items.append(stored.replace("-g.gif", "-g.jpg").replace("-p.png", "-p.jpg"))
    lines = ["Saved pages", ""]
    for entry in range((len(items) + 4) // 5):
        lines.append("ENTRY%5d" % (entry + 1) + "-" * 60)
        lines.append("Date: 2008/%02d/%02d 12:00" % (entry % 12 + 1, entry % 28 + 1))
        if with_pictures:
            lines.append("Images: " + ",".join("http://pics.example/" + item
                                               for item in items[entry * 5:entry * 5 + 5]))
        lines.append("Title: Entry %d" % (entry + 1))
        lines.append("")
        lines.append("Five pictures. **PIX**" if with_pictures else "No pictures.")
    lines.append("ENDOFILE" + "-" * 60)
    with open(os.path.join(folder, "diary.txt"), "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    with open(os.path.join(folder, "answers.txt"), "w") as out:
        out.write("\n".join(ANSWERS) + "\n")
    return len(items)


class Run:
    """One run: wall and processor seconds (user and system, all threads), peak memory in MB
    when asked for, the console bytes when asked for."""

    def __init__(self, wall, cpu, peak_mb=None, output=None):
        self.wall, self.cpu, self.peak_mb, self.output = wall, cpu, peak_mb, output


def run_program(folder, argv, env=None, peak=False, capture=False):
    """Runs `argv` in `folder` with the answers piped, in fresh output folders. With `peak`,
    GNU time measures the run's own peak memory."""
    for name in ("pictures", "feeds"):
        shutil.rmtree(os.path.join(folder, name), ignore_errors=True)
        os.makedirs(os.path.join(folder, name))
    peak_file = None
    if peak:
        peak_file = tempfile.NamedTemporaryFile(prefix="peak-", delete=False)
        peak_file.close()
        argv = ["/usr/bin/time", "-f", "%M", "-o", peak_file.name] + list(argv)
    with open(os.path.join(folder, "answers.txt"), "rb") as answers, \
            open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=folder, stdin=answers, env=env,
                                 stdout=subprocess.PIPE if capture else sink)
        output = child.stdout.read() if capture else None
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        cpu = usage.ru_utime + usage.ru_stime
    peak_mb = None
    if peak_file:
        with open(peak_file.name) as report:
            peak_mb = int(report.read().split()[-1]) / 1024
        os.unlink(peak_file.name)
    if status != 0:
        sys.exit("%s in %s failed with status %d" % (" ".join(argv), folder, status))
    return Run(wall, cpu, peak_mb, output)


def take_turns(kinds, repetitions):
    """Runs each kind once to warm the file cache, then `repetitions` rounds in which every
    kind runs once, in turn; gives each kind's runs. `kinds` maps a name to a function that
    makes one run."""
    for start in kinds.values():
        start()
    samples = {name: [] for name in kinds}
    for _ in range(repetitions):
        for name, start in kinds.items():
            samples[name].append(start())
    return samples


def median(runs, field):
    return statistics.median(getattr(run, field) for run in runs)


def load():
    return " ".join(open("/proc/loadavg").read().split()[:3])
