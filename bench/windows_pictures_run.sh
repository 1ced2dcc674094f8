#!/bin/bash
# Times the Windows program under wine against the Linux program on the same whole run: the
# 200 small pictures of bench/pictures_run.sh copied and thumbnailed (size 80), taking turns.
# Each program's start-up (a run of "--version", the median of as many) is taken off its run
# time, so that the ratio compares the work itself, not wine's process start. One persistent
# wine server serves every run.
#
# Usage: bench/windows_pictures_run.sh [REPETITIONS] [WINDOWS_PROGRAM] [LINUX_PROGRAM]
#   The programs default to build/windows/jotfeed.exe (make windows) and
#   build/release/jotfeed (make build). Needs python3-pil for the pictures.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
repetitions="${1:-5}"
windows="$(realpath -m "${2:-$repo/build/windows/jotfeed.exe}")"
linux="$(realpath -m "${3:-$repo/build/release/jotfeed}")"
input="$repo/build/bench/pictures-run"
work="$repo/build/bench/windows-pictures-run"

for program in "$windows" "$linux"; do
  if [ ! -f "$program" ]; then
    echo "missing $program: run make windows and make build" >&2
    exit 1
  fi
done

# The pictures, dump and answers of the Linux run's benchmark, made by one short run of it.
if [ ! -f "$input/answers.txt" ]; then
  "$repo/bench/pictures_run.sh" 1 "$linux" >/dev/null
fi
rm -rf "$work"
mkdir -p "$work"
cp -r "$input/incoming" "$input/diary.txt" "$input/answers.txt" "$work/"

# Seconds of wall time of one command, to the millisecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

convert() {  # PROGRAM...: one whole run in fresh output folders
  rm -rf "$work/feeds" "$work/pictures"
  mkdir -p "$work/feeds" "$work/pictures"
  local start end
  start=$(date +%s%N)
  (cd "$work" && "$@" <answers.txt >/dev/null)
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {
  local windows_runs="" linux_runs="" windows_starts="" linux_starts=""
  convert wine "$windows" >/dev/null  # warms the file cache and wine's own files
  for _ in $(seq "$repetitions"); do
    windows_starts+="$(seconds wine "$windows" --version)"$'\n'
    linux_starts+="$(seconds "$linux" --version)"$'\n'
    windows_runs+="$(convert wine "$windows")"$'\n'
    linux_runs+="$(convert "$linux")"$'\n'
  done
  local ws ls wr lr
  ws=$(printf '%s' "$windows_starts" | median)
  ls=$(printf '%s' "$linux_starts" | median)
  wr=$(printf '%s' "$windows_runs" | median)
  lr=$(printf '%s' "$linux_runs" | median)
  echo "Windows program under wine: run ${wr} s, start-up ${ws} s"
  echo "Linux program:              run ${lr} s, start-up ${ls} s"
  awk -v wr="$wr" -v ws="$ws" -v lr="$lr" -v ls="$ls" -v n="$repetitions" 'BEGIN {
    printf "ratio, start-up excluded:   %.2f (limit 1.30; medians of %d)\n", (wr - ws) / (lr - ls), n }'
}

if [ "${JOTFEED_BENCH_WINESERVER:-}" = up ]; then
  measure
else
  JOTFEED_BENCH_WINESERVER=up exec "$repo/scripts/with-wineserver" "$repo/build/windows/wine" \
    "$0" "$repetitions" "$windows" "$linux"
fi
