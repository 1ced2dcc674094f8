"""The library every script of bench/ is written in: made-up dumps and their answers (dumps),
picture sets and pictures written byte by byte (pictures), timed runs with their peak memory,
turns, medians and figures (runs). The scripts put bench/ on the path by living in it."""
