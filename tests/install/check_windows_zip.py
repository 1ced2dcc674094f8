#!/usr/bin/env python3
"""Packs the Windows zip from the Windows build's jotfeed.exe and checks what it holds: one
folder jotfeed-VERSION-win64/ with the program, the Windows guide and the licence as CR LF
texts, and the sample diary whose answers file, with backslash paths, converts it from that
folder. Where the wine prefix of make windows exists, the unpacked sample is converted under
wine with that answers file.

Prints "SKIPPED:" and passes when there is no Windows build (make windows makes it).

usage: check_windows_zip.py BUILD_DIR VERSION JOTFEED_EXE WINEPREFIX
"""
import os
import subprocess
import sys
import tempfile
import zipfile

build_dir, version, exe, wineprefix = sys.argv[1:5]
if not os.path.exists(exe):
    print(f"SKIPPED: no Windows program at {exe}")
    sys.exit(0)

problems = []
top = f"jotfeed-{version}-win64/"
with tempfile.TemporaryDirectory() as work:
    packed = subprocess.run(["cmake", f"-DEXE={exe}", f"-DOUT={work}", "-P",
                             os.path.join(build_dir, "windows_zip.cmake")],
                            capture_output=True, text=True)
    if packed.returncode != 0:
        sys.exit(f"windows_zip.cmake failed:\n{packed.stdout}{packed.stderr}")
    archive = zipfile.ZipFile(os.path.join(work, f"jotfeed-{version}-win64.zip"))
    names = sorted(archive.namelist())

    expected = sorted([
        top, top + "jotfeed.exe", top + "README.txt", top + "LICENSE.txt",
        top + "demo/", top + "demo/feeds/", top + "demo/pictures/",
        top + "examples/", top + "examples/answers.txt", top + "examples/diary.txt",
        top + "examples/pictures/",
    ] + [top + "examples/pictures/" + picture
         for picture in os.listdir(os.path.join(os.path.dirname(__file__), "..", "..",
                                                "examples", "pictures"))])
    if names != expected:
        problems.append("the zip holds:\n  " + "\n  ".join(names))

    def text(name):
        data = archive.read(top + name)
        if data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.count(b"\r") != data.count(b"\r\n"):
            problems.append(f"{name} has line ends other than CR LF")
        if any(byte > 126 or (byte < 32 and byte not in b"\r\n") for byte in data):
            problems.append(f"{name} is not plain ASCII text")
        return data.decode("ascii", "replace")

    if archive.read(top + "jotfeed.exe")[:2] != b"MZ":
        problems.append("jotfeed.exe is not a Windows program")
    guide = text("README.txt")
    for words in [f"jotfeed {version} for Windows", "Double-click jotfeed.exe",
                  "Command Prompt", "jotfeed.exe < examples\\answers.txt", "LICENSE.txt",
                  "empty", "WHAT DIFFERS FROM LINUX"]:
        if words not in guide:
            problems.append(f"README.txt does not say '{words}'")
    if "Copyright (c) 2026 The jotfeed developers" not in text("LICENSE.txt"):
        problems.append("LICENSE.txt lacks the copyright line")
    answers = text("examples/answers.txt").split("\r\n")
    paths = [answers[0], answers[1], answers[3], answers[4]]
    for path in paths:
        if "\\" not in path or "/" in path or top + path.replace("\\", "/") not in \
                [name.rstrip("/") for name in names]:
            problems.append(f"the answers file names {path!r}, not a backslash path in the zip")

    # The sample converted from the unpacked folder, as the guide tells.
    converted = False
    if not problems and os.path.exists(os.path.join(wineprefix, "system.reg")):
        converted = True
        archive.extractall(os.path.join(work, "unpacked"))
        folder = os.path.join(work, "unpacked", top)
        environment = dict(os.environ, WINEPREFIX=wineprefix, WINEDEBUG="-all",
                           WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=")
        with open(os.path.join(folder, "examples", "answers.txt"), "rb") as answers_file:
            run = subprocess.run(["wine", "jotfeed.exe"], cwd=folder, stdin=answers_file,
                                 capture_output=True, env=environment)
        feeds = os.listdir(os.path.join(folder, "demo", "feeds"))
        pictures = [name for _, _, files in os.walk(os.path.join(folder, "demo", "pictures"))
                    for name in files]
        if run.returncode != 0 or feeds != ["000101010000-1.xml"] or len(pictures) < 10:
            problems.append(f"the sample under wine: status {run.returncode}, feeds {feeds}, "
                            f"{len(pictures)} picture files\n"
                            + run.stdout.decode("latin-1")[-2000:])

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("the zip holds " + ", ".join(names))
print("the sample converted under wine" if converted else "no wine prefix: the sample not run")
