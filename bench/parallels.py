#!/usr/bin/env python3
"""Parallel fifths and octaves between neighbouring sonorities, by MIDI keys.

The independent peer of bench_checks: a short detector of its own over the
sonorities the benchmark exports, using the standard library only.

Usage: parallels.py SONORITIES RUNS

SONORITIES holds one line per sonority: the MIDI key of every voice from the
bass up, "-" for a voice that rests; an empty line ends a phrase (no motion is
looked at across it); lines starting with "#" are comments.

Two voices move in parallel fifths, octaves or unisons when both move (the
key changes, and not by whole octaves: that keeps the same fifth or octave in
another register), the distance from the one to the other is the same before
and after (so both move by the same amount in the same direction), and that
distance is a unison, fifth or octave, compound ones included.

Prints "parallels N" and "seconds S", S being the best of RUNS timings of
the detection loop alone: interpreter start-up and reading the file are not
timed.
"""
import sys
import time


def read_phrases(path):
    """The phrases of the file: lists of tuples of MIDI keys (None: rest)."""
    phrases, phrase = [], []
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if line.startswith("#"):
                continue
            if not line:
                if phrase:
                    phrases.append(phrase)
                phrase = []
                continue
            phrase.append(tuple(None if t == "-" else int(t) for t in line.split()))
    if phrase:
        phrases.append(phrase)
    return phrases


def count_parallels(phrases):
    found = 0
    for phrase in phrases:
        for before, after in zip(phrase, phrase[1:]):
            voices = len(before)
            if voices != len(after):
                continue
            for a in range(voices - 1):
                a1, a2 = before[a], after[a]
                if a1 is None or a2 is None or (a2 - a1) % 12 == 0:
                    continue
                for b in range(a + 1, voices):
                    b1, b2 = before[b], after[b]
                    if b1 is None or b2 is None or b1 == b2:
                        continue
                    distance = b1 - a1
                    if distance == b2 - a2 and abs(distance) % 12 in (0, 7):
                        found += 1
    return found


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit() or int(argv[2]) < 1:
        print("usage: parallels.py SONORITIES RUNS", file=sys.stderr)
        return 2
    phrases = read_phrases(argv[1])
    best, found = float("inf"), 0
    for _ in range(int(argv[2])):
        start = time.perf_counter()
        found = count_parallels(phrases)
        best = min(best, time.perf_counter() - start)
    print("parallels", found)
    print("seconds", repr(best))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
