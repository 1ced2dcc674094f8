#!/usr/bin/python3
"""Writes the large made-up dump of the benchmarks: 10000 entries of 1 to 8 KiB bodies full of
the site's markup codes and anchors, dates spread over twelve years, picture lines, CR LF line
ends and the end marker. The same seed always gives the same bytes.

Usage: make_large_dump.py OUTPUT [--entries N] [--seed S]
"""
import argparse

from benchlib import dumps

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("output")
parser.add_argument("--entries", type=int, default=10000)
parser.add_argument("--seed", type=int, default=20240611)
args = parser.parse_args()
dumps.write_dump(args.output, dumps.large_entries(args.entries, args.seed))
