#!/usr/bin/env python3
"""Writes the built-in progression templates from the progressions they
realise.

Usage: author.py [--check] [--out DIR] [--inputs DIR]

Each group is one input file, progressions/<folder>/<file>.txt:

    group: Ger65
    doc: German sixth chords in open and closed position.
    # numerals | key | meter | rhythm | count | constraints | matches
    i iv6 Ger65 Cad64 V i | CMinor | 4/4 | auto | 3 | start=5 | c

Numerals are written as the theory line reads them (they become the
entry's "romans"). The rhythm is "auto" (one beat per chord, the first
chord lengthened so that the last one fills a whole measure) or one
duration per chord, optionally preceded by a negative pickup. count is how
many different realisations the line yields. Constraints: start=R|3|5 and
end=R|3|5 (the chord member of the first and last soprano note), pos=c|o
(close or open first chord), hold (every chord keeps the previous one's
pitches), or voices=S/A/T/B (the four voices written out, each
"C5 D5 ..."). matches are the entry's tags, blank separated, or "-".

The voicing search enumerates every voicing of each chord inside the voice
ranges, keeps those that double and space correctly, and picks the
cheapest succession by a cost of motion, refusing parallel and direct
perfect intervals, augmented steps, overlaps and unresolved tendency tones.
The files and the manifest are written in the folder order below; writing
them twice gives the same bytes.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Folders in archive order with the group names of their files in order.
FOLDERS = [
    ("Augmented Sixths", ["Fr43", "Fr43_V", "Fr43_V64-53", "Ger65", "Ger65_V64-53", "It6", "It6_V",
                          "It6_V64-53", "Sw43", "Sw43_V64-53"]),
    ("Basic Progressions", ["EPM1", "EPM2", "EPM3", "I-ii-V65/V-V64", "I-ii6-V-I", "I-IV-V-I", "I-Pd-V6453-I",
                            "I-Pd-V8675-I", "I-vi-ii6-V-I", "I-vi-IV-V-I"]),
    ("Cadential Motions", ["ii6-V (HC)", "ii65-V (HC)", "IV-I (PL)", "IV-V (HC)", "IV6-V (HC)", "V-I (IAC)",
                           "V-I (PAC)", "V-VI (DC)", "V7-I (IAC)", "V7-I (PAC)"]),
    ("Contrapuntal Expansions", ["I6_CL", "IV6_PARP", "V42_PN", "V43_PN", "V65_NCL", "V6_CL", "V6_IN",
                                 "vii43_PN", "vii65_PN", "vii6_PN", "vii7_N"]),
    ("Modal Mixtures", [base + suffix for base in ["bIII", "bVI", "i-I", "iio-ii", "iv-IV", "v-V"]
                        for suffix in ["_53", "_63", "_64"]]),
    ("Neapolitans", ["I-N6-V64-V-I", "I-N6-V7-I", "I-N6-VofV-V-I", "I-N6-VofV-V64-V-I", "N53", "N6-V",
                     "N6-V64-V", "N6", "N64"]),
    ("Romans", [numeral + figure for numeral in ["I", "II", "III", "IV", "V", "VI", "VII"]
                for figure in ["", "43", "6", "64", "65", "7"]]),
    ("Secondary Tonicizations", ["V/ii", "V/III", "V/IV", "V/V", "V/VI"]),
    ("Six-Four Chords", ["Arp64", "Pass64", "PdV6453-I", "PdV8675-I", "Ped64", "V6453-I", "V65/V-V64"]),
    ("Sketch Scores", ["H+", "HH", "HQ", "HQQ", "QH", "QQH", "Qx3", "Qx3|H+", "Qx3|Qx3", "Qx4", "Qx4|HH",
                       "Qx4|QQH", "Qx4|Qx4", "Qx4|W", "W"]),
]

# The voice ranges the program gives every template, as MIDI keys, lowest
# and highest: soprano, alto, tenor, bass. The search keeps two semitones
# below each top so that every realisation also moves up into other keys.
RANGES = [(60, 79), (55, 72), (48, 67), (40, 60)]
HEADROOM = 2

LETTERS = "CDEFGAB"
NATURAL = [0, 2, 4, 5, 7, 9, 11]


class Failure(Exception):
    pass


# -- Pitches: (letter 0..6, accidental -2..2) for a pitch class, with an
# octave for a pitch.

def pc_up(pc, steps, semitones):
    letter, accidental = pc
    target = (letter + steps) % 7
    natural = (NATURAL[target] - NATURAL[letter]) % 12
    accidental = accidental + semitones - natural
    while accidental > 6:
        accidental -= 12
    while accidental < -6:
        accidental += 12
    return (target, accidental)


def pc_name(pc):
    return LETTERS[pc[0]] + {0: "", 1: "#", -1: "b", 2: "##", -2: "bb"}[pc[1]]


class Pitch:
    __slots__ = ("letter", "accidental", "octave", "midi", "step", "key")

    def __init__(self, letter, accidental, octave):
        self.letter = letter
        self.accidental = accidental
        self.octave = octave
        self.midi = 12 * (octave + 1) + NATURAL[letter] + accidental
        self.step = 7 * octave + letter
        # The order in which the program compares written pitches.
        self.key = (octave, letter, accidental)

    def pc(self):
        return (self.letter, self.accidental)

    def name(self):
        return pc_name(self.pc()) + str(self.octave)


def interval(a, b):
    """(number - 1 in steps, semitones) from a up or down to b, signed."""
    return b.step - a.step, b.midi - a.midi


# Semitone sizes of the perfect or major interval of each step count.
MAJOR_SIZE = [0, 2, 4, 5, 7, 9, 11]
PERFECT_STEPS = {0, 3, 4}


def quality(steps, semitones):
    """The interval's quality: 'P', 'M', 'm', 'A', 'd' (for its simple form)."""
    if steps < 0 or (steps == 0 and semitones < 0):
        steps, semitones = -steps, -semitones
    octaves = steps // 7
    simple = steps % 7
    size = semitones - 12 * octaves
    base = MAJOR_SIZE[simple]
    if simple in PERFECT_STEPS:
        return {0: "P", 1: "A", -1: "d"}.get(size - base, "x")
    return {0: "M", -1: "m", 1: "A", -2: "d"}.get(size - base, "x")


def perfect_kind(a, b):
    """8 for octaves, 5 for fifths, 1 for a unison, 0 otherwise (spelled)."""
    steps, semitones = interval(a, b)
    if steps < 0 or (steps == 0 and semitones < 0):
        steps, semitones = -steps, -semitones
    if quality(steps, semitones) != "P":
        return 0
    if steps == 0:
        return 1
    if steps % 7 == 0:
        return 8
    if steps % 7 == 4:
        return 5
    return 0


# -- Chords from numerals.

MAJOR_SCALE = [(0, 0), (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (6, 0)]
MINOR_SCALE = [(0, 0), (1, 0), (2, -1), (3, 0), (4, 0), (5, -1), (6, -1)]
ROMAN = {"I": 1, "II": 2, "III": 3, "IV": 4, "V": 5, "VI": 6, "VII": 7}


class Chord:
    """The spelled members of one chord by role, its bass role, and what the
    voicing may do with them."""

    def __init__(self, members, bass, seventh=False):
        self.members = members  # role -> pitch class
        self.bass = bass
        self.seventh = seventh
        self.no_double = set()
        self.may_omit = set()
        self.double_cost = {}
        self.leading = None  # role of a leading tone that rises to the next root
        self.kind = ""  # "N", "It", "Fr", "Ger", "Sw", "Cad", "dominant", "leading"
        self.numeral = ""

    def root_pc(self):
        return self.members["R"]


def third_above(pc, major):
    return pc_up(pc, 2, 4 if major else 3)


def fifth_above(pc, kind):
    return pc_up(pc, 4, {"P": 7, "d": 6, "A": 8}[kind])


FIGURES = {"": ("R", False), "53": ("R", False), "6": ("3", False), "63": ("3", False), "64": ("5", False),
           "7": ("R", True), "65": ("3", True), "43": ("5", True), "42": ("7", True), "2": ("7", True)}


def split_figures(text):
    for figure in ["65", "64", "63", "53", "43", "42", "7", "6", "2"]:
        if text.endswith(figure):
            return text[:-len(figure)], figure
    return text, ""


def triad_on(root, quality_mark):
    """Third and fifth of a triad on the root: M major, m minor, o diminished,
    + augmented."""
    third = third_above(root, quality_mark in "M+")
    fifth = fifth_above(root, {"M": "P", "m": "P", "o": "d", "+": "A"}[quality_mark])
    return third, fifth


def read_numeral(text, major, where):
    """The chord a numeral names in C major or C minor."""
    scale = MAJOR_SCALE if major else MINOR_SCALE
    special = read_special(text, major)
    if special is not None:
        special.numeral = text
        return special
    body, secondary = (text.split("/", 1) + [None])[:2] if "/" in text and not text.split("/", 1)[1].startswith("o") \
        else (text, None)
    if secondary is not None:
        target = read_numeral(secondary + "", major, where)
        if target.kind == "bad":
            raise Failure("unknown numeral: %s in %s" % (text, where))
        tonic = target.root_pc()
        chord = read_plain(body, True, tonic, where, text)
        chord.numeral = text
        chord.secondary = True
        return chord
    chord = read_plain(text, major, (0, 0), where, text)
    chord.numeral = text
    return chord


def read_special(text, major):
    c = (0, 0)
    if text in ("N6", "N", "N64"):
        root = (1, -1)
        third, fifth = triad_on(root, "M")
        chord = Chord({"R": root, "3": third, "5": fifth}, {"N6": "3", "N": "R", "N64": "5"}[text])
        chord.kind = "N"
        # Only the sixth position keeps its root single: outside it the
        # root may double, so that it can fall to the leading tone.
        chord.no_double = {"R", "5"} if text == "N6" else {"5"}
        chord.double_cost = {"3": 0, "R": 1}
        return chord
    six = {"It6": {"R": (3, 1), "3": (5, -1), "5": c},
           "Fr43": {"R": (1, 0), "3": (3, 1), "5": (5, -1), "7": c},
           "Ger65": {"R": (3, 1), "3": (5, -1), "5": c, "7": (2, -1)},
           "Sw43": {"R": (1, 1), "3": (3, 1), "5": (5, -1), "7": c}}
    if text in six:
        # The bass is the lowered sixth degree in every one of them.
        members = six[text]
        bass = [role for role, pc in members.items() if pc == (5, -1)][0]
        chord = Chord(dict(members), bass, seventh=False)
        chord.kind = text[:2] if text != "Ger65" else "Ger"
        chord.no_double = set(members) - ({"5"} if text == "It6" else set())
        chord.double_cost = {"5": 0} if text == "It6" else {}
        chord.must_double = "5" if text == "It6" else None
        return chord
    if text in ("Cad64", "cad64"):
        root = c
        third, fifth = triad_on(root, "M" if text == "Cad64" else "m")
        chord = Chord({"R": root, "3": third, "5": fifth}, "5")
        chord.kind = "Cad"
        chord.double_cost = {"5": 0, "R": 3}
        chord.no_double = {"3"}
        return chord
    return None


def read_plain(text, major, tonic, where, whole):
    scale = MAJOR_SCALE if major else MINOR_SCALE
    body, figure = split_figures(text)
    if figure not in FIGURES:
        raise Failure("unknown numeral: %s in %s" % (whole, where))
    bass_role, seventh = FIGURES[figure]
    if seventh != (figure in ("7", "65", "43", "42", "2")):
        raise Failure("unknown numeral: %s in %s" % (whole, where))
    alteration = 0
    if body.startswith("b"):
        alteration, body = -1, body[1:]
    elif body.startswith("#"):
        alteration, body = 1, body[1:]
    mark = ""
    for suffix in ("/o", "o", "+"):
        if body.endswith(suffix):
            mark, body = suffix, body[:-len(suffix)]
            break
    upper = body.upper()
    if upper not in ROMAN or (body != upper and body != body.lower()):
        raise Failure("unknown numeral: %s in %s" % (whole, where))
    degree = ROMAN[upper]
    is_upper = body == upper
    if mark in ("o", "/o"):
        triad = "o"
    elif mark == "+":
        triad = "+"
    else:
        triad = "M" if is_upper else "m"
    offset = scale[degree - 1]
    if not major and degree == 7 and not is_upper and alteration == 0:
        offset = (6, 0)  # the leading-tone chord of minor
    root = pc_up(tonic, offset[0], NATURAL[offset[0]] + offset[1] + alteration)
    third, fifth = triad_on(root, triad)
    members = {"R": root, "3": third, "5": fifth}
    if seventh:
        if mark == "o":
            members["7"] = pc_up(root, 6, 9)
        elif mark == "/o" or (triad == "M" and degree == 5):
            members["7"] = pc_up(root, 6, 10)
        elif triad == "M" and degree == 7 and not major:
            members["7"] = pc_up(root, 6, 10)
        elif triad == "M":
            members["7"] = pc_up(root, 6, 11) if alteration == 0 else pc_up(root, 6, 10)
        else:
            members["7"] = pc_up(root, 6, 10)
    chord = Chord(members, bass_role, seventh)
    chord.secondary = False
    chord.double_cost = {"R": 0, "5": 1, "3": 2}
    if bass_role == "5":
        chord.double_cost = {"5": 0, "R": 2, "3": 4}
    if bass_role == "3":
        chord.double_cost = {"R": 0, "5": 0, "3": 1}
    if seventh:
        chord.no_double.add("7")
    if tonic != (0, 0) or (degree == 5 and triad == "M"):
        if triad == "M":
            chord.kind = "dominant"
            chord.leading = "3"
            chord.no_double.add("3")
    if triad == "o" and (degree == 7 or tonic != (0, 0)):
        chord.kind = "leading"
        chord.leading = "R"
        chord.no_double.add("R")
        chord.double_cost = {"3": 0, "5": 1}
    if triad == "o" and degree == 2:
        chord.double_cost = {"3": 0, "5": 2, "R": 2}
    # Altered tones (outside the key's scale) are tendency tones: never
    # doubled.
    for role, pc in members.items():
        if pc not in scale and not (not major and pc == (6, 0)):
            chord.no_double.add(role)
    if not seventh and bass_role == "R":
        chord.may_omit = {"5"}
    if seventh and bass_role == "R" and chord.kind == "dominant":
        chord.may_omit = {"5"}
    return chord


# -- Voicings.

def pitches_in(pc, low, high):
    out = []
    for octave in range(0, 9):
        p = Pitch(pc[0], pc[1], octave)
        if low <= p.midi <= high:
            out.append(p)
    return out


def voicings(chord, top_room=HEADROOM):
    roles = list(chord.members)
    found = []
    low_b, high_b = RANGES[3]
    for bass in pitches_in(chord.members[chord.bass], low_b, high_b - top_room):
        options = []
        for voice in range(3):
            low, high = RANGES[voice]
            choices = []
            for role in roles:
                for p in pitches_in(chord.members[role], low, high - top_room):
                    choices.append((p, role))
            options.append(choices)
        for tenor, tr in options[2]:
            if not bass.key < tenor.key or tenor.midi - bass.midi > 24:
                continue
            for alto, ar in options[1]:
                if not tenor.key < alto.key or alto.midi - tenor.midi > 12:
                    continue
                for soprano, sr in options[0]:
                    if not alto.key < soprano.key or soprano.midi - alto.midi > 12:
                        continue
                    used = [chord.bass, tr, ar, sr]
                    cost = doubling_cost(chord, used)
                    if cost is None:
                        continue
                    if tenor.midi - bass.midi > 19:
                        cost += 1.5
                    found.append(((bass, tenor, alto, soprano), (chord.bass, tr, ar, sr), cost))
    return found


def doubling_cost(chord, used):
    counts = {}
    for role in used:
        counts[role] = counts.get(role, 0) + 1
    missing = [role for role in chord.members if role not in counts]
    for role in missing:
        if role not in chord.may_omit:
            return None
    cost = 2.0 * len(missing)
    must = getattr(chord, "must_double", None)
    if must is not None and counts.get(must, 0) != 2:
        return None
    for role, n in counts.items():
        if n >= 2 and role in chord.no_double:
            return None
        if n == 2:
            cost += chord.double_cost.get(role, 3)
        if n == 3:
            if role != "R" or not missing:
                return None
            cost += 1
        if n > 3:
            return None
    return cost


def step_down(a, b):
    steps, semitones = interval(a, b)
    return steps == -1 and semitones in (-1, -2)


def transition(c1, v1, c2, v2):
    """The cost of moving from one voicing to the next; None when a rule
    forbids it."""
    (p1, r1, _), (p2, r2, _) = v1, v2
    # Overlap: a voice passing the neighbour's previous note.
    for lo in range(3):
        if p2[lo].key > p1[lo + 1].key or p2[lo + 1].key < p1[lo].key:
            return None
    motions = []
    for v in range(4):
        steps, semitones = interval(p1[v], p2[v])
        if abs(semitones) > 12:
            return None
        q = quality(steps, semitones)
        if q == "x" or (q == "A" and steps != 0):
            return None
        if q == "d" and abs(steps) > 1 and not (c1.kind == "N" and r1[v] == "R" and (steps == -2 or
                                                                               (v == 0 and steps == -4))):
            return None
        motions.append((steps, semitones))
    moves = [m[0] != 0 for m in motions]
    for a in range(4):
        for b in range(a + 1, 4):
            if not (moves[a] and moves[b]):
                continue
            after = perfect_kind(p2[a], p2[b])
            if after == 0:
                continue
            before = perfect_kind(p1[a], p1[b])
            if before and (before == after or {before, after} == {1, 8}):
                return None
            if a == 0 and b == 3:
                sa, sb = motions[a][1], motions[b][1]
                if (sa > 0) == (sb > 0) and abs(motions[b][0]) > 1:
                    return None
    # A seventh falls by step, or holds into a six-four.
    if c1.seventh or c1.kind in ("Fr", "Sw"):
        for v in range(4):
            if r1[v] == "7" and c1.seventh:
                if not step_down(p1[v], p2[v]):
                    held = p1[v].key == p2[v].key and c2.bass == "5" and not c2.seventh and "7" not in c2.members
                    if not held:
                        return None
    # Leading tones in the outer voices rise by a semitone to the chord of
    # resolution.
    if c1.leading is not None:
        resolves = root_motion(c1, c2) in ((3, 5), (-4, -7)) if c1.kind == "dominant" else \
            root_motion(c1, c2) in ((1, 1), (-6, -11))
        if resolves:
            for v in range(4):
                if r1[v] == c1.leading:
                    ok = motions[v] == (1, 1)
                    if not ok and v in (0, 3):
                        return None
    if c1.kind == "N":
        for v in range(4):
            if r1[v] == "R" and motions[v][1] > 0:
                return None
    if c1.kind in ("It", "Fr", "Ger", "Sw"):
        for v in range(4):
            pc = p1[v].pc()
            if pc == (5, -1) and motions[v] != (-1, -1):
                return None
            if pc in ((3, 1),) and motions[v] != (1, 1):
                return None
        target = c2.kind == "Cad" or (c2.bass == "R" and c2.kind == "dominant")
        if target:
            for v in range(4):
                pc = p1[v].pc()
                if c1.kind in ("Ger", "Fr", "Sw") and pc == (0, 0) and c2.kind == "Cad" and motions[v][1] != 0:
                    return None
                if c1.kind == "Fr" and pc == (0, 0) and c2.kind != "Cad" and motions[v] != (-1, -1):
                    return None
                if c1.kind == "Fr" and pc == (1, 0) and c2.kind != "Cad" and motions[v][1] != 0:
                    return None
                if c1.kind == "It" and pc == (0, 0):
                    wanted = ("R", "3") if c2.kind == "Cad" else ("3", "5")
                    if r2[v] not in wanted:
                        return None
            if c1.kind == "It":
                roles = sorted(r2[v] for v in range(4) if p1[v].pc() == (0, 0))
                if len(set(roles)) != 2:
                    return None
            if c1.kind in ("Ger", "Sw") and c2.kind == "Cad":
                for v in range(4):
                    if p1[v].pc() in ((2, -1), (1, 1)) and r2[v] != "3":
                        return None
            if c1.kind == "Fr" and c2.kind == "Cad":
                for v in range(4):
                    if p1[v].pc() == (1, 0) and r2[v] != "3":
                        return None
    # Voices by index: 0 bass, 1 tenor, 2 alto, 3 soprano.
    cost = 0.0
    for v in range(1, 4):
        semis = abs(motions[v][1])
        cost += semis
        if v == 3:
            cost += max(0, semis - 2) * 1.0
        else:
            cost += max(0, semis - 4) * 1.5
    cost += abs(motions[0][1]) * 0.15
    # Contrary motion against the bass is the smoother succession.
    if motions[0][1] != 0:
        same = sum(1 for v in range(1, 4) if motions[v][1] != 0 and (motions[v][1] > 0) == (motions[0][1] > 0))
        if same == 3:
            cost += 2
    # Inner leading tones still prefer to rise.
    if c1.leading is not None:
        for v in range(1, 3):
            if r1[v] == c1.leading and motions[v] != (1, 1) and root_motion(c1, c2) in ((3, 5), (-4, -7)):
                cost += 2
    return cost


def root_motion(c1, c2):
    a, b = c1.root_pc(), c2.root_pc()
    steps = (b[0] - a[0]) % 7
    semis = (NATURAL[b[0]] + b[1] - NATURAL[a[0]] - a[1]) % 12
    if steps > 3:
        return (steps - 7, semis - 12)
    return (steps, semis)


def member_of(chord, role_text):
    return {"R": "R", "1": "R", "3": "3", "5": "5", "8": "R"}.get(role_text, role_text)


def realise(chords, count, constraints, hold, label):
    """The count cheapest distinct realisations, each a list of voicings."""
    layers = []
    for chord in chords:
        layer = voicings(chord)
        if not layer:
            raise Failure("no voicing for %s" % label)
        layers.append(layer)
    start = constraints.get("start")
    end = constraints.get("end")
    pos = constraints.get("pos")

    def allowed_first(v):
        p, r, _ = v
        if start is not None and r[3] != member_of(chords[0], start):
            return False
        if pos == "c" and p[3].midi - p[1].midi > 12:
            return False
        if pos == "o" and p[3].midi - p[1].midi <= 12:
            return False
        return True

    def allowed_last(v):
        return end is None or v[1][3] == member_of(chords[-1], end)

    n = len(chords)
    best = [None] * n
    best[n - 1] = [(v[2], None) if allowed_last(v) else (None, None) for v in layers[n - 1]]
    for i in range(n - 2, -1, -1):
        row = []
        for v in layers[i]:
            choice = (None, None)
            for j, w in enumerate(layers[i + 1]):
                after = best[i + 1][j][0]
                if after is None:
                    continue
                if hold:
                    step = 0 if [p.key for p in v[0]] == [p.key for p in w[0]] else None
                else:
                    step = transition(chords[i], v, chords[i + 1], w)
                if step is None:
                    continue
                total = v[2] + step + after
                if choice[0] is None or total < choice[0] - 1e-9:
                    choice = (total, j)
            row.append(choice)
        best[i] = row
    starts = []
    for k, v in enumerate(layers[0]):
        if best[0][k][0] is not None and allowed_first(v):
            starts.append((round(best[0][k][0], 6), [p.midi for p in v[0]], k))
    starts.sort()
    results = []
    seen = set()
    for _, _, k in starts:
        path = [k]
        for i in range(n - 1):
            path.append(best[i][path[-1]][1])
        realisation = [layers[i][path[i]] for i in range(n)]
        soprano = tuple(v[0][3].key for v in realisation)
        if soprano in seen:
            continue
        seen.add(soprano)
        results.append(realisation)
        if len(results) == count:
            return results
    for _, _, k in starts:
        if len(results) == count:
            break
        path = [k]
        for i in range(n - 1):
            path.append(best[i][path[-1]][1])
        realisation = [layers[i][path[i]] for i in range(n)]
        if all(realisation != r for r in results):
            results.append(realisation)
    if len(results) < count:
        raise Failure("no voicing for %s" % label)
    return results


# -- Rhythm.

METERS = {"4/4": 4, "3/4": 3, "2/4": 2}


def auto_rhythm(chords, meter):
    beats = METERS[meter]
    n = chords
    if n == 1:
        return [fraction(beats, 4)]
    extra = (beats - (n - 1) % beats) % beats
    durations = [fraction(1 + extra, 4)] + [fraction(1, 4)] * (n - 2) + [fraction(beats, 4)]
    return durations


def fraction(num, den):
    from math import gcd
    g = gcd(num, den)
    num, den = num // g, den // g
    return str(num) if den == 1 else "%d/%d" % (num, den)


# -- Inputs.

def read_group(path):
    name = doc = None
    lines = []
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("group:"):
                name = line[6:].strip()
            elif line.startswith("doc:"):
                doc = line[4:].strip()
            else:
                lines.append((number, line))
    if name is None or doc is None:
        raise Failure("%s: a group file names its group and doc" % path)
    return name, doc, lines


def entry_of(fields, where, label):
    if len(fields) != 7:
        raise Failure("%s: expected 7 fields separated by '|'" % where)
    numerals, key, meter, rhythm, count, constraint_text, matches = [f.strip() for f in fields]
    if key not in ("CMajor", "CMinor"):
        raise Failure("%s: key must be CMajor or CMinor" % where)
    if meter not in METERS:
        raise Failure("%s: meter must be 4/4, 3/4 or 2/4" % where)
    major = key == "CMajor"
    tokens = numerals.split()
    chords = [read_numeral(token, major, where) for token in tokens]
    constraints = {}
    hold = False
    fixed = None
    for item in constraint_text.split(";"):
        item = item.strip()
        if not item or item == "-":
            continue
        if item == "hold":
            hold = True
        elif item.startswith("voices="):
            fixed = [v.strip() for v in item[7:].split("/")]
        elif "=" in item:
            k, v = item.split("=", 1)
            constraints[k.strip()] = v.strip()
        else:
            raise Failure("%s: unknown constraint %s" % (where, item))
    if rhythm == "auto":
        durations = auto_rhythm(len(chords), meter)
    else:
        durations = rhythm.split()
    tags = [] if matches == "-" else matches.split()
    return dict(numerals=tokens, chords=chords, key=key, meter=meter, rhythm=" ".join(durations),
                count=int(count), constraints=constraints, hold=hold, fixed=fixed, tags=tags)


def author_group(folder, path):
    name, doc, lines = read_group(path)
    names = dict(FOLDERS)[folder]
    if name not in names:
        raise Failure("not a group of %s: %s" % (folder, name))
    entries = []
    for number, line in lines:
        where = "%s:%d" % (os.path.relpath(path, ROOT), number)
        spec = entry_of(line.split("|"), where, name)
        label = "%s entry %d" % (name, len(entries))
        if spec["fixed"] is not None:
            voices = spec["fixed"]
            realisations = [voices]
        else:
            found = realise(spec["chords"], spec["count"], spec["constraints"], spec["hold"], label)
            realisations = []
            for realisation in found:
                realisations.append([" ".join(v[0][3 - s].name() for v in realisation) for s in range(4)])
        for voices in realisations:
            entry = {"gentype": "FourPart"}
            if spec["tags"]:
                entry["matches"] = spec["tags"]
            entry["key"] = spec["key"]
            entry["meter"] = spec["meter"]
            entry["satb"] = voices
            entry["rhythm"] = spec["rhythm"]
            entry["romans"] = " ".join(spec["numerals"])
            entries.append(entry)
    return {"gengroup": name, "doc": doc, "gens": entries}


def group_file(group):
    base = group.replace(" (", " ").replace(")", "").replace("|", "_")
    if "/" in base:
        head, tail = base.split("/", 1)
        base = head + "-of-" + tail if not head.endswith("5") and not head.endswith("7") else head + tail
    return base + ".json"


def main():
    args = sys.argv[1:]
    check = "--check" in args
    out = os.path.join(ROOT, "resources", "templates")
    if "--out" in args:
        out = args[args.index("--out") + 1]
    inputs = os.path.join(HERE, "progressions")
    if "--inputs" in args:
        inputs = args[args.index("--inputs") + 1]
    kept = read_manifest(out)
    failures = []
    written = {}
    manifest = ["# The built-in progression templates in archive order: each folder, then",
                "# its group files. Written by tools/templates/author.py.", ""]
    for folder, groups in FOLDERS:
        manifest.append(folder + "/")
        folder_in = os.path.join(inputs, folder)
        if not os.path.isdir(folder_in):
            # A folder not authored yet keeps the files it has.
            manifest.extend(kept.get(folder, []))
            for name in kept.get(folder, []):
                written[os.path.join(folder, name)] = None
            continue
        by_group = {}
        if os.path.isdir(folder_in):
            for name in sorted(os.listdir(folder_in)):
                if not name.endswith(".txt"):
                    continue
                path = os.path.join(folder_in, name)
                try:
                    group = author_group(folder, path)
                except Failure as failure:
                    failures.append(str(failure))
                    continue
                if group["gengroup"] in by_group:
                    failures.append("%s: group %s written twice" % (path, group["gengroup"]))
                by_group[group["gengroup"]] = group
        for group_name in groups:
            if group_name not in by_group:
                continue
            target = group_file(group_name)
            manifest.append(target)
            written[os.path.join(folder, target)] = by_group[group_name]
    for failure in failures:
        print("Error: " + failure, file=sys.stderr)
    if check:
        return 1 if failures else 0
    if failures:
        return 1
    # Replace the folder's contents with exactly what was written.
    for folder, _ in FOLDERS:
        path = os.path.join(out, folder)
        if os.path.isdir(path):
            for name in os.listdir(path):
                if os.path.join(folder, name) not in written:
                    os.remove(os.path.join(path, name))
    for relative, group in written.items():
        if group is None:
            continue
        path = os.path.join(out, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = json.dumps(group, indent=1, ensure_ascii=False) + "\n"
        write_if_changed(path, text)
    write_if_changed(os.path.join(out, "manifest.txt"), "\n".join(manifest) + "\n")
    return 0


def read_manifest(out):
    folders = {}
    current = None
    path = os.path.join(out, "manifest.txt")
    if not os.path.exists(path):
        return folders
    with open(path, encoding="utf-8") as manifest:
        for raw in manifest:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.endswith("/"):
                current = folders.setdefault(line[:-1], [])
            elif current is not None:
                current.append(line)
    return folders


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as current:
            if current.read() == text:
                return
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("Error: " + str(failure), file=sys.stderr)
        sys.exit(1)
