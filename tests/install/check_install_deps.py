#!/usr/bin/env python3
"""Checks the package lists of scripts/install-deps, purpose by purpose.

- The program's purposes (demo, run, build, install) and the Linux suite's (test, asan, tsan)
  name nothing of the Windows build, wine, clang, the benchmarks or their peers.
- Each purpose holds the packages its target is known to use, and the lists nest as the
  targets do (the program's list inside the suite's, and so on).
- Every header the build tree's objects were compiled with belongs to a package that the
  purpose's list installs, itself or through its dependencies: the program's objects to the
  program's list, the test programs' to the suite's. This reads the header lists ninja keeps.

usage: check_install_deps.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys

source_dir, build_dir = sys.argv[1], sys.argv[2]
problems = []


def listed(purpose):
    run = subprocess.run([os.path.join(source_dir, "scripts", "install-deps"), "--list", purpose],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"install-deps --list {purpose} failed ({run.returncode}): {run.stderr}")
    return run.stdout.split()


purposes = ["demo", "run", "build", "install", "test", "asan", "tsan", "windows", "test-windows",
            "bench", "fuzz", "fuzz-run", "package", "package-windows", "all"]
lists = {purpose: listed(purpose) for purpose in purposes}

# Wine, the cross compiler, clang and its runtime, libvips and Google Benchmark; clang-format
# alone, which checks the sources' layout, belongs to the suite.
heavy = re.compile(r"wine|mingw|clang(?!-format$)|vips|benchmark")
for purpose in ["demo", "run", "build", "install", "test", "asan", "tsan"]:
    for package in lists[purpose]:
        if heavy.search(package):
            problems.append(f"{purpose} names {package}")

program = {"g++", "cmake", "ninja-build", "pkg-config", "libturbojpeg0-dev", "libpng-dev",
           "libgif-dev", "libedit-dev", "libutf8proc-dev"}
suite = program | {"libgtest-dev", "libgmock-dev", "libxml2-utils", "python3-feedparser",
                   "man-db", "clang-format"}
cross = {"cmake", "ninja-build", "g++-mingw-w64-x86-64-posix", "mingw-w64-tools",
         "libz-mingw-w64-dev", "nasm", "dpkg-dev", "googletest"}
needed = {
    "demo": program, "run": program, "build": program, "install": program,
    "test": suite, "asan": suite, "tsan": suite,
    "windows": cross,
    "test-windows": suite | cross | {"wine", "wine64"},
    "bench": program | {"libbenchmark-dev", "python3-pil", "libvips-tools", "time"},
    "fuzz": program | {"clang", "libclang-rt-14-dev"},
    "fuzz-run": program | {"clang", "libclang-rt-14-dev"},
    "package": program | {"dpkg-dev", "file", "lintian"},
    "package-windows": program | cross,
}
for purpose, packages in needed.items():
    for package in sorted(packages - set(lists[purpose])):
        problems.append(f"{purpose} lacks {package}")
    for package in sorted(set(lists[purpose]) - set(lists["all"])):
        problems.append(f"all lacks {package} of {purpose}")
    if len(set(lists[purpose])) != len(lists[purpose]):
        problems.append(f"{purpose} names a package twice")
for smaller, larger in [("demo", "test"), ("test", "test-windows"), ("windows", "test-windows"),
                        ("demo", "bench"), ("demo", "fuzz"), ("demo", "package")]:
    for package in sorted(set(lists[smaller]) - set(lists[larger])):
        problems.append(f"{larger} lacks {package} of {smaller}")


def closure(packages):
    """The packages and everything they depend on, as apt knows them."""
    run = subprocess.run(["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
                          "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances",
                          *packages], capture_output=True, text=True, check=True)
    names = set()
    for line in run.stdout.splitlines():
        line = line.strip().lstrip("|")
        if ":" in line and not line.startswith("<"):
            line = line.split(":", 1)[1].strip()
        names.add(line.strip("<>").split(":")[0])
    return names


def headers_by_object():
    run = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True,
                         text=True, check=True)
    objects = {}
    current = None
    for line in run.stdout.splitlines():
        if not line.startswith(" "):
            current = line.split(":", 1)[0] if line.strip() else None
            if current:
                objects[current] = set()
        elif current and line.strip().startswith("/"):
            objects[current].add(os.path.realpath(line.strip()))
    return objects


def owners(paths):
    """The package of each system header; a header no package owns is reported."""
    paths = sorted(p for p in paths if not p.startswith(os.path.realpath(source_dir) + "/"))
    found = {}
    for start in range(0, len(paths), 200):
        run = subprocess.run(["dpkg", "-S", *paths[start:start + 200]], capture_output=True,
                             text=True)
        for line in run.stdout.splitlines():
            package, path = line.split(": ", 1)
            for name in package.split(", "):
                found.setdefault(path, name.split(":")[0])
    for path in paths:
        if path not in found:
            problems.append(f"no package owns {path}")
    return set(found.values())


objects = headers_by_object()
if not objects:
    problems.append(f"ninja knows no headers in {build_dir}: build it first")
program_objects = [o for o in objects if re.match(r"CMakeFiles/jotfeed(_[a-z]+)?\.dir/src/", o)]
test_objects = [o for o in objects if o not in program_objects]
for purpose, group in [("demo", program_objects), ("test", test_objects)]:
    used = owners(set().union(*(objects[o] for o in group)) if group else set())
    installed = closure(lists[purpose])
    for package in sorted(used - installed):
        problems.append(f"{purpose}: the build uses headers of {package}, which its list "
                        "does not install")
    if not group:
        problems.append(f"{purpose}: no objects of its build in {build_dir}")

if problems:
    print("\n".join(problems))
    sys.exit(1)
print(f"demo installs {len(lists['demo'])} packages, test {len(lists['test'])}, "
      f"all {len(lists['all'])}")
