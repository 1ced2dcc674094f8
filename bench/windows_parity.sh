#!/bin/bash
# Checks that the Windows program gives what the Linux program gives: the sample diary of
# examples/ (the dump, its pictures and its answers) is converted once by
# build/windows/jotfeed.exe under wine and once by build/release/jotfeed, each in a fresh
# temporary folder of its own with its own copy of examples/. The Windows program gets the
# answers with its own separator ("\" in the paths typed). Compared: the exit statuses, the
# feeds, the copies and their thumbnails byte for byte, failedimages.txt, every other file
# written, and the console text (standard output and standard error) once "\" is read as "/".
# Prints one line per difference and a one-line verdict; exits 1 on any difference.
#
# Usage: bench/windows_parity.sh [LINUX_PROGRAM] [WINDOWS_PROGRAM]
#   The programs default to build/release/jotfeed (make build) and build/windows/jotfeed.exe
#   (make windows). Wine runs in the prefix build/windows/wine with a persistent server, as
#   make test-windows runs it.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
linux="$(realpath -m "${1:-$repo/build/release/jotfeed}")"
windows="$(realpath -m "${2:-$repo/build/windows/jotfeed.exe}")"

for program in "$linux" "$windows"; do
  if [ ! -x "$program" ]; then
    echo "missing $program: run make build and make windows" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each side: work/SIDE/examples (a copy) and work/SIDE/run, the folder the program starts in,
# with the empty feeds and pictures folders the answers name.
for side in linux windows; do
  mkdir -p "$work/$side/run/feeds" "$work/$side/run/pictures"
  cp -R "$repo/examples" "$work/$side/examples"
done
cp "$repo/examples/answers.txt" "$work/linux.answers"
# The dump, the picture folder and the two output folders are the answers 1, 2, 4 and 5.
sed '1,2s|/|\\|g; 4,5s|/|\\|g' "$repo/examples/answers.txt" > "$work/windows.answers"

status_linux=0
(cd "$work/linux/run" && "$linux" < "$work/linux.answers" \
  > "$work/linux.out" 2> "$work/linux.err") || status_linux=$?
status_windows=0
# The answers reach the program alone, not the wine start-up before it.
"$repo/scripts/with-wineserver" "$repo/build/windows/wine" sh -c \
  'cd "$1/windows/run" && wine "$2" < "$1/windows.answers" > "$1/windows.out" 2> "$1/windows.err"' \
  sh "$work" "$windows" < /dev/null || status_windows=$?

differences=0
differ() {
  echo "DIFFERENT: $*"
  differences=$((differences + 1))
}

[ "$status_linux" = "$status_windows" ] ||
  differ "exit status: Linux $status_linux, Windows $status_windows"

for stream in out err; do
  tr '\\' / < "$work/windows.$stream" > "$work/windows.$stream.slashed"
  if ! cmp -s "$work/linux.$stream" "$work/windows.$stream.slashed"; then
    differ "standard ${stream/out/output}${stream/err/ error}" \
      "($(cmp "$work/linux.$stream" "$work/windows.$stream.slashed" 2>&1 | head -1 || true))"
    diff <(cat -A "$work/linux.$stream") <(cat -A "$work/windows.$stream.slashed") | head -20 ||
      true
  fi
done

# Every file either side wrote (feeds, copies, thumbnails, failedimages.txt, anything else), and
# the examples folder, which must be left as it was.
(cd "$work/linux" && find . -type f | LC_ALL=C sort) > "$work/linux.files"
(cd "$work/windows" && find . -type f | LC_ALL=C sort) > "$work/windows.files"
if ! cmp -s "$work/linux.files" "$work/windows.files"; then
  while read -r line; do differ "file only on one side: $line"; done \
    < <(diff "$work/linux.files" "$work/windows.files" | grep '^[<>]' | sed 's/^</Linux:/;s/^>/Windows:/')
fi
compared=0
while read -r file; do
  [ -f "$work/windows/$file" ] || continue
  compared=$((compared + 1))
  if ! cmp -s "$work/linux/$file" "$work/windows/$file"; then
    differ "$file ($(cmp "$work/linux/$file" "$work/windows/$file" 2>&1 | head -1 || true);" \
      "$(stat -c %s "$work/linux/$file") against $(stat -c %s "$work/windows/$file") bytes)"
  fi
done < "$work/linux.files"

feeds=$(grep -c '^\./run/feeds/' "$work/linux.files" || true)
thumbs=$(grep -c '/t-[^/]*$' "$work/linux.files" || true)
copies=$(grep '^\./run/pictures/' "$work/linux.files" | grep -vc '/t-[^/]*$' || true)
summary="$compared files compared ($feeds feeds, $copies copies, $thumbs thumbnails)"
summary+=", exit status $status_linux and $status_windows"
summary+=", $(wc -l < "$work/linux.out") console lines"
if [ "$differences" -eq 0 ]; then
  echo "windows parity: SAME: $summary, identical"
else
  echo "windows parity: DIFFERENT: $differences difference(s); $summary"
  exit 1
fi
