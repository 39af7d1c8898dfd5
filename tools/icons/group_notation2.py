"""Natural, sharp, rests and the treble clef. No subpath has a close record:
each ends with a line back to its own first point."""
from geometry import Outline, centre_drawn, conform, fit_drawn_within, half_turn, lerp, orient, translate
from group_notation1 import eighth_rest
from group_general5 import smooth_closed


def natural():
    # Two stems joined by two bars rising to the right; the space between
    # the bars cut out. The glyph is its own half turn about (500, 552.36).
    cut = Outline()
    r = 8.0
    cut.m((444.08, 487.5 + r))
    cut.c((444.08, 487.5), (444.08 + 4.0, 485.3), (444.08 + r, 483.3))
    cut.l((555.91 - r, 428.0 + 4.3))
    cut.c((555.91 - 4.0, 430.0), (555.91, 428.0), (555.91, 428.0 + r))
    turned = half_turn(cut.recs, 500.0, 552.36)
    cut_recs = cut.recs + [('l', turned[0][1])] + turned[1:] + [('l', cut.recs[0][1])]
    # the outline: left stem's round top, down its right edge into the upper
    # bar, over to the right stem and down its right edge; then the same
    # turned half round
    half = Outline()
    half.m((379.06, 110.2))
    half.c((379.06, 92.3), (393.6, 77.7), (411.57, 77.7))
    half.c((429.5, 77.7), (444.08, 92.3), (444.08, 110.2))
    half.l((444.08, 370.0))
    half.c((444.08, 385.0), (470.0, 376.0), (502.6, 357.3))
    half.l((598.8, 301.4))
    half.c((610.0, 295.0), (620.94, 298.0), (620.94, 312.0))
    half.l((620.94, 994.52))
    recs = half.recs
    # the turned half starts where this one ends and ends with the line back
    # to the first point
    outline = recs + half_turn(recs, 500.0, 552.36)[1:]
    return orient(cut_recs, False) + orient(outline, True)


def sharp():
    # Two stems, the right one higher, crossed by two bars rising to the
    # right; the glyph is its own half turn about (500, 552.36). The space
    # enclosed by stems and bars is cut out.
    half = Outline()
    half.m((394.02, 172.8))
    half.c((394.02, 160.6), (408.6, 150.8), (426.53, 150.8))
    half.c((444.5, 150.8), (459.04, 160.6), (459.04, 172.8))
    half.l((459.04, 344.0))
    half.c((486.0, 344.0), (514.0, 332.0), (540.96, 332.0))
    half.l((540.96, 114.32))
    half.c((540.96, 102.1), (555.5, 92.32), (573.47, 92.32))
    half.c((591.4, 92.32), (605.98, 102.1), (605.98, 114.32))
    half.l((605.98, 318.0))
    half.c((630.0, 318.0), (652.78, 330.0), (652.78, 350.4))
    half.c((652.78, 380.0), (630.0, 432.4), (605.98, 432.4))
    half.l((605.98, 624.6))
    half.c((630.0, 624.6), (652.78, 637.0), (652.78, 657.0))
    half.c((652.78, 690.0), (630.0, 739.0), (605.98, 739.0))
    half.l((605.98, 931.92))
    outline = half.recs + half_turn(half.recs, 500.0, 552.36)[1:]
    cut = Outline()
    cut.m((459.04, 458.4))
    cut.c((486.0, 458.4), (514.0, 446.4), (540.96, 446.4))
    cut.l((540.96, 646.32))
    cut.c((514.0, 646.32), (486.0, 658.32), (459.04, 658.32))
    cut.l((459.04, 458.4))
    return orient(conform(outline, c=30), True) + orient(cut.recs, False)


def quarter_rest():
    # A thick zigzag from a rounded top down to a hook that opens to the
    # right; the middle stroke the thickest.
    pts = [(470.1, 176.1), (560.0, 280.0), (626.3, 391.3), (540.0, 470.0), (515.0, 560.0), (609.8, 742.2),
           (560.0, 760.0), (530.0, 830.0), (544.0, 912.0), (516.8, 928.6), (420.0, 880.0), (373.7, 779.1),
           (430.0, 700.0), (518.7, 691.3), (470.0, 600.0), (416.5, 514.9), (470.0, 420.0), (500.0, 330.0),
           (430.0, 230.0)]
    sharp = [False, False, True, False, False, True, False, False, True, False, False, False, False, True, False,
             True, False, False, False]
    recs = smooth_closed(pts, sharp)[:-1]
    recs.append(('l', pts[0]))
    recs = conform(recs, c=36)
    return fit_drawn_within(recs, (373.7, 176.1, 626.3, 928.6))


def whole_rest():
    # The staff line, and the block hanging from it with a shallow curved
    # bottom; the last line, back to the start, has no length.
    o = Outline()
    o.m((200.62, 482.48))
    o.l((799.37, 482.48))
    o.l((799.37, 496.11))
    o.l((647.49, 496.11))
    o.l((647.49, 583.24))
    o.c((600.0, 600.0), (550.0, 623.0), (500.48, 622.18))
    o.c((450.0, 623.0), (400.0, 600.0), (352.98, 583.24))
    o.l((352.98, 496.11))
    o.l((200.62, 496.11))
    o.l((200.62, 482.48))
    o.l((200.62, 482.48))
    return centre_drawn(o.recs)


def _moved(recs, dx, dy):
    return translate(recs, dx, dy)


def _end(r):
    return r[3] if r[0] == 'c' else r[1]


def _stem_join(notch, join, top):
    """From a flag's notch up to the stem's left edge, and up that edge to
    the next flag's underside."""
    mid = (join[0] + (top[0] - join[0]) * 0.4, join[1] + (top[1] - join[1]) * 0.4)
    rise = ('c', (notch[0] + 18.0, notch[1] - 6.0), (mid[0] - 18.0, mid[1] + 14.0), mid)
    edge = ('c', lerp(mid, top, 1 / 3), lerp(mid, top, 2 / 3), top)
    return [rise, edge]


# The eighth rest's records: 0 the move to the stem's top right, 1 its
# straight right edge, 2 the foot, then the stem's left edge up to the flag
# (to record JOIN), the flag and knob down to the notch (record NOTCH), and
# up over the stem's top; the last record the line of no length.
EIGHTH = eighth_rest()
JOIN = max(i for i, r in enumerate(EIGHTH) if r[0] == 'c' and _end(r)[0] > 575.0 and _end(r)[1] > 440.0
           and _end(r)[1] < 460.0)
NOTCH = [i for i, r in enumerate(EIGHTH) if r[0] == 'c' and abs(_end(r)[1] - 401.6) < 1.0][0]
LOWER = (-16.2, 120.8)
UPPER = (16.0, -123.0)


def sixteenth_outline(dip=2.5):
    # The eighth rest's foot, stem and flag moved down and left make the
    # lower part; its flag moved up and right makes the upper flag; the
    # stem's right edge runs straight from top to foot.
    e = EIGHTH
    top = _end(_moved([e[0]], *UPPER)[0])
    foot = _end(_moved([e[1]], *LOWER)[0])
    lower = _moved(e[2:NOTCH + 1], *LOWER)
    upper = _moved(e[JOIN + 1:-1], *UPPER)
    # Drawn on its own in the same manner: its knob's top a little flatter
    # than the eighth rest's.
    k = min(range(len(upper)), key=lambda i: _end(upper[i])[1])
    p = _end(upper[k])
    upper[k] = upper[k][:3] + ((p[0], p[1] + dip),)
    join_up = _end(_moved([e[JOIN]], *UPPER)[0])
    join_low = _end(_moved([e[JOIN]], *LOWER)[0])
    del join_low
    recs = [('m', top), ('l', foot)] + lower + _stem_join(_end(lower[-1]), _end(_moved([e[JOIN]], *LOWER)[0]),
                                                              join_up) + upper + [('l', top)]
    return recs


def sixteenth_rest():
    return centre_drawn(conform(sixteenth_outline(), c=33))


SIXTEENTH_MOVE = (-17.14, 121.85)
TOP = (33.34, -242.56)


def thirty_second_rest():
    # The sixteenth rest moved down and left below a top flag that is the
    # eighth rest's flag moved up and right, record for record.
    e = EIGHTH
    s16 = sixteenth_outline(0.0)
    top = _end(_moved([e[0]], *TOP)[0])
    d = (e[1][1][0] - e[0][1][0], e[1][1][1] - e[0][1][1])
    bend_start = (top[0] + d[0] * (338.28 - top[1]) / d[1], 338.28)
    below = _moved(s16, *SIXTEENTH_MOVE)
    v = below[0][1]
    bend = ('c', lerp(bend_start, v, 0.3), lerp(bend_start, v, 0.7), v)
    body = below[1:-1]
    # the sixteenth's upper flag ends over the stem's top: here it turns
    # into the stem's left edge under the top flag instead
    notch16 = [i for i, r in enumerate(body) if r[0] == 'c' and abs(_end(r)[1] - (401.6 + UPPER[1] + SIXTEENTH_MOVE[1])) < 1.0]
    cut = notch16[-1]
    join_top = _end(_moved([e[JOIN]], *TOP)[0])
    join_mid = _end(_moved([e[JOIN]], UPPER[0] + SIXTEENTH_MOVE[0], UPPER[1] + SIXTEENTH_MOVE[1])[0])
    tie = _stem_join(_end(body[cut]), join_mid, (join_top[0] - 0.3, join_top[1] + 0.2))
    flag = _moved(e[JOIN + 1:-1], *TOP)
    # More curve records where the sixteenth's copy has its longest curves;
    # the top flag stays the eighth rest's records exactly.
    lower = conform([('m', v)] + body[:cut + 1] + tie, c=50 - 1 - len(flag))
    recs = [('m', top), ('l', bend_start), bend] + lower[1:] + [('l', join_top)] + flag + [('l', top)]
    return recs


def icons():
    return [
        ('IconNatural', 'The natural sign: the space between its bars cut out, then its outline.', natural()),
        ('IconQuarterRest', 'The quarter rest: a zigzag ending in a hook.', quarter_rest()),
        ('IconSixteenthRest', 'The sixteenth rest: the eighth rest moved down below a second flag.',
         sixteenth_rest()),
        ('IconThirtySecondRest', 'The thirty-second rest: the sixteenth rest moved down below the eighth '
                                 "rest's flag.", thirty_second_rest()),
        ('IconSharp', 'The sharp sign: its outline, then the space between stems and bars cut out.', sharp()),
        ('IconWholeRest', 'The whole rest hanging from its staff line.', whole_rest()),
        ('IconTrebleClef', 'The treble clef: its outline, then the two insides of the main loop and the eye of the '
                           'upper loop cut out.', treble_clef()),
    ]


def treble_clef():
    # The outline round the upper loop, the stem, the main loop and the tail
    # with its knob; then the inside of the main loop right of the stem, the
    # inside left of it wrapped round the curl that hangs from the stem, and
    # the eye of the upper loop. The stem's edges lean 10.5 degrees, the lower
    # end to the right.
    from geometry import conform, ellipse, fit_drawn, orient

    def right(y):
        return 537.1 + 0.1853 * (y - 626.3)

    def left(y):
        return right(y) - 26.4

    def straight(a, b):
        return ('c', lerp(a, b, 1 / 3), lerp(a, b, 2 / 3), b)

    o = Outline()
    o.m((535.5, 70.2))
    o.c((575.0, 70.2), (606.8, 130.0), (606.8, 200.0))
    o.c((606.8, 280.0), (578.0, 340.0), (540.0, 380.0))
    o.c((522.0, 400.0), (508.0, 420.0), (right(440.0), 440.0))
    o.l((right(570.0), 570.0))
    o.c((600.0, 548.0), (645.0, 585.0), (660.0, 620.0))
    o.c((676.9, 650.0), (676.9, 715.0), (655.0, 745.0))
    o.c((640.0, 790.0), (615.0, 835.0), (right(842.0), 842.0))
    o.l((right(900.0), 900.0))
    o.c((600.0, 975.0), (575.0, 1012.0), (540.0, 1025.0))
    o.c((508.0, 1037.8), (458.0, 1037.8), (430.0, 1023.0))
    o.c((408.0, 1010.0), (395.0, 985.0), (395.0, 955.0))
    o.c((395.0, 925.0), (420.0, 900.0), (450.0, 900.0))
    o.c((480.0, 900.0), (505.0, 925.0), (505.0, 955.0))
    o.c((505.0, 972.0), (515.0, 986.0), (530.0, 986.0))
    o.c((550.0, 986.0), (left(900.0) + 2.0, 950.0), (left(900.0), 900.0))
    o.l((left(860.0), 860.0))
    o.c((530.0, 862.0), (480.0, 860.0), (440.0, 846.0))
    o.c((370.0, 822.0), (327.2, 740.0), (327.8, 651.0))
    o.c((327.2, 560.0), (370.0, 500.0), (420.0, 470.0))
    o.c((445.0, 452.0), (460.0, 425.0), (left(400.0), 400.0))
    o.l((left(170.0), 170.0))
    o.c((430.0, 110.0), (480.0, 70.2), (535.5, 70.2))
    outline = conform(o.recs, c=36)
    outline = orient(outline + [('l', outline[0][1])], True)
    # inside the main loop, right of the stem: its last line runs up the stem
    r = [('m', (right(777.6), 777.6)),
         ('c', (590.0, 777.6), (620.9, 740.0), (620.9, 700.0)),
         ('c', (620.9, 650.0), (580.0, 626.3), (537.1, 626.3))]
    r = conform(r, c=4)
    right_in = orient(r + [('l', r[0][1])], False)
    # inside left of the stem, round the curl whose hook ends near (451, 751)
    s2 = (left(700.0), 700.0)
    a = (left(600.0), 600.0)
    b = (left(500.0), 500.0)
    lft = [('m', s2),
           ('c', (505.0, 742.0), (482.0, 770.0), (460.0, 770.0)),
           ('c', (445.0, 770.0), (438.0, 756.0), (440.0, 742.0)),
           ('c', (446.0, 690.0), (470.0, 652.0), (500.0, 636.0)),
           ('c', (507.0, 625.0), (a[0], 612.0), a),
           straight(a, b),
           ('c', (470.0, 491.0), (450.0, 487.9), (430.0, 489.0)),
           ('c', (400.0, 520.0), (384.8, 580.0), (384.8, 640.0)),
           ('c', (384.8, 730.0), (410.0, 793.9), (460.0, 793.9)),
           ('c', (500.0, 793.9), (525.0, 790.0), (left(785.0), 785.0))]
    lft = conform(lft, c=13)
    left_in = orient(lft + [('l', s2)], False)
    eye = ellipse(526.6, 264.4, 44.0, 93.2, True, 8, 90.0, False)
    eye = fit_drawn(eye, (482.6, 171.2, 570.6, 357.6))
    eye = orient(eye + [('l', eye[0][1])], False)
    return centre_drawn(outline + right_in + left_in + eye)
