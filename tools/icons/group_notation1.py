"""Clefs, metre signs, flats, double sharp, rests and the flip-note pictogram.
No subpath here but the flip note's has a close record: each ends with a
line back to its own first point."""
import group_time
from geometry import Outline, centre_drawn, conform, drawn_extent, fit, fit_centred, orient, translate


def flat_outline(split=True):
    # The stem (its left edge the closing line), the rounded cap, and the
    # bowl swelling out of the stem's right edge down to a point at the
    # lower left.
    o = Outline()
    o.m((362.59, 191.6))
    o.c((362.59, 176.0), (380.0, 165.58), (402.25, 165.58))
    o.c((424.5, 165.58), (441.91, 176.0), (441.91, 191.6))
    o.l((422.41, 550.48))
    o.c((450.0, 540.0), (490.0, 536.7), (522.0, 536.7))
    o.c((640.0, 536.7), (641.0, 560.0), (636.0, 760.0))
    o.c((632.0, 800.0), (600.0, 830.0), (540.0, 860.0))
    o.c((480.0, 892.0), (420.0, 915.0), (380.2, 939.1))
    o.c((374.0, 940.3), (364.0, 925.0), (362.59, 908.47))
    o.home()
    return conform(o.recs, c=9) if split else o.recs


def flat_counter():
    # A leaf, widest near y 700 and pointed at its bottom.
    o = Outline()
    o.m((428.3, 836.6))
    o.c((420.0, 780.0), (414.0, 730.0), (413.9, 690.0))
    o.c((413.9, 650.0), (430.0, 615.0), (460.0, 606.1))
    o.c((490.0, 600.0), (528.0, 620.0), (528.0, 660.0))
    o.c((528.0, 700.0), (500.0, 760.0), (428.3, 836.6))
    o.home()
    recs = o.recs
    from geometry import conform
    return conform(recs, c=8)


def flat():
    recs = orient(flat_outline(), True) + orient(flat_counter(), False)
    return recs




def cut_cubic(p0, r, t):
    from geometry import split_cubic
    return split_cubic(p0, r, t)


def x_crossings(recs, x):
    """(record index, parameter) where the outline's curves cross the
    vertical line x, in order."""
    out = []
    cur = None
    for i, r in enumerate(recs):
        if r[0] == 'm':
            cur = r[1]
            continue
        if r[0] == 'c':
            def bx(t, p0=cur, r=r):
                u = 1 - t
                return u ** 3 * p0[0] + 3 * u * u * t * r[1][0] + 3 * u * t * t * r[2][0] + t ** 3 * r[3][0]
            n = 400
            for k in range(n):
                a, b = k / n, (k + 1) / n
                if (bx(a) - x) * (bx(b) - x) < 0:
                    for _ in range(60):
                        mid = (a + b) / 2
                        if (bx(a) - x) * (bx(mid) - x) <= 0:
                            b = mid
                        else:
                            a = mid
                    out.append((i, (a + b) / 2))
            cur = r[3]
        elif r[0] == 'l':
            cur = r[1]
    return out


def double_flat():
    # The flat moved 130.36 left (and 0.64 down) and 130.37 right (and 0.66
    # up); the left bowl runs into the right stem, so one outline takes in
    # both: it leaves the left bowl where it meets the right stem's left edge,
    # goes round the right flat, and comes back into the left bowl below.
    left = translate(flat_outline(False), -130.36, 0.64)
    right = translate(flat_outline(False), 130.37, -0.66)
    stem_x = right[0][1][0]
    cross = x_crossings(left, stem_x)
    (i1, t1), (i2, t2) = cross[0], cross[-1]

    def start_of(recs, i):
        r = recs[i - 1]
        return r[1] if r[0] in 'ml' else r[3]

    a1, _ = cut_cubic(start_of(left, i1), left[i1], t1)
    _, b2 = cut_cubic(start_of(left, i2), left[i2], t2)
    a2, _ = cut_cubic(start_of(left, i2), left[i2], t2)
    bottom_cross = a2[3]
    o = []
    o += left[:i1] + [a1]
    o.append(('l', right[0][1]))
    # the right flat from its cap round its bowl to its stem's left edge
    body = right[1:-1]
    o += body
    o.append(('l', (stem_x, bottom_cross[1])))
    o.append(b2)
    o += left[i2 + 1:-1]
    o.append(('l', left[0][1]))
    o = conform(o, c=17)
    lc = translate(flat_counter(), -130.36, 0.64)
    rc = translate(flat_counter(), 130.37, -0.66)
    return orient(lc, False) + orient(rc, False) + orient(o, True)


def half_rest():
    # The staff line, and the block standing on it with a low dome.
    o = Outline()
    o.m((200.62, 604.65))
    o.l((352.98, 604.65))
    o.l((352.98, 516.05))
    o.c((400.0, 478.0), (450.0, 481.98), (500.48, 481.98))
    o.c((550.0, 481.98), (600.0, 478.0), (647.49, 516.05))
    o.l((647.49, 604.65))
    o.l((799.37, 604.65))
    o.l((799.37, 623.38))
    o.l((200.62, 623.38))
    o.l((200.62, 604.65))
    o.l((200.62, 604.65))
    return centre_drawn(o.recs)


def _bez(p0, r, t):
    u = 1 - t
    return tuple(u ** 3 * p0[k] + 3 * u * u * t * r[1][k] + 3 * u * t * t * r[2][k] + t ** 3 * r[3][k]
                 for k in range(2))


def _meet(e1, e2):
    """Parameters (t1, t2) where two cubic edges (start, record) cross."""
    import math
    best = None
    n = 120
    a = [_bez(e1[0], e1[1], i / n) for i in range(n + 1)]
    b = [_bez(e2[0], e2[1], j / n) for j in range(n + 1)]
    for i in range(n + 1):
        for j in range(n + 1):
            d = math.hypot(a[i][0] - b[j][0], a[i][1] - b[j][1])
            if best is None or d < best[0]:
                best = (d, i / n, j / n)
    _, t1, t2 = best
    step = 1.0 / n
    for _ in range(40):
        step /= 2
        cands = [(t1 + d1, t2 + d2) for d1 in (-step, 0, step) for d2 in (-step, 0, step)]
        t1, t2 = min(cands, key=lambda c: math.hypot(*(x - y for x, y in zip(_bez(e1[0], e1[1], min(max(c[0], 0), 1)),
                                                                            _bez(e2[0], e2[1], min(max(c[1], 0), 1))))))
        t1, t2 = min(max(t1, 0), 1), min(max(t2, 0), 1)
    return t1, t2


def cushion(cx, cy, side=143.0, bow_tb=22.0, bow_lr=8.0):
    """The four edges (start, cubic) of a square whose sides bow outwards,
    clockwise from the top left corner: top, right, bottom, left."""
    h = side / 2
    tl, tr, br, bl = (cx - h, cy - h), (cx + h, cy - h), (cx + h, cy + h), (cx - h, cy + h)
    k = 4.0 / 3.0
    top = (tl, ('c', (tl[0] + side / 3, tl[1] - bow_tb * k), (tl[0] + 2 * side / 3, tl[1] - bow_tb * k), tr))
    right = (tr, ('c', (tr[0] + bow_lr * k, tr[1] + side / 3), (tr[0] + bow_lr * k, tr[1] + 2 * side / 3), br))
    bottom = (br, ('c', (br[0] - side / 3, br[1] + bow_tb * k), (br[0] - 2 * side / 3, br[1] + bow_tb * k), bl))
    left = (bl, ('c', (bl[0] - bow_lr * k, bl[1] - side / 3), (bl[0] - bow_lr * k, bl[1] - 2 * side / 3), tl))
    return [top, right, bottom, left]


def _piece(edge, t0, t1):
    """The part of a cubic edge between two parameters, as (start, record)."""
    from geometry import split_cubic
    p0, r = edge
    if t0 > 0:
        a, r = split_cubic(p0, r, t0)
        p0 = a[3]
        t1 = (t1 - t0) / (1 - t0)
    if t1 < 1:
        r, _ = split_cubic(p0, r, t1)
    return p0, r


def double_sharp():
    # Five cushion squares, one at each corner and one in the middle over
    # their inner corners, as one outline: the middle square shows between
    # each pair of corner squares, with sharp inward corners where edges
    # meet.
    TL = cushion(382.0, 453.0)
    TR = cushion(618.0, 449.0)
    BL = cushion(382.0, 656.0)
    BR = cushion(614.0, 656.0)
    M = cushion(497.0, 555.0)
    T, R, B, L = 0, 1, 2, 3
    pieces = []
    # TL right edge meets M top; M top meets TR left; and so round.
    a, m1 = _meet(TL[R], M[T])
    m2, b = _meet(M[T], TR[L])
    pieces += [TL[T], _piece(TL[R], 0, a), _piece(M[T], m1, m2), _piece(TR[L], b, 1), TR[T], TR[R]]
    a, m1 = _meet(TR[B], M[R])
    m2, b = _meet(M[R], BR[T])
    pieces += [_piece(TR[B], 0, a), _piece(M[R], m1, m2), _piece(BR[T], b, 1), BR[R], BR[B]]
    a, m1 = _meet(BR[L], M[B])
    m2, b = _meet(M[B], BL[R])
    pieces += [_piece(BR[L], 0, a), _piece(M[B], m1, m2), _piece(BL[R], b, 1), BL[B], BL[L]]
    a, m1 = _meet(BL[T], M[L])
    m2, b = _meet(M[L], TL[B])
    pieces += [_piece(BL[T], 0, a), _piece(M[L], m1, m2), _piece(TL[B], b, 1), TL[L]]
    o = [('m', pieces[0][0])] + [p[1] for p in pieces]
    o.append(('l', pieces[0][0]))
    o = conform(o, c=40)
    return centre_drawn(fit(o, (310.0, 377.0, 690.0, 728.0)))


def eighth_rest_flag(knob=348.0):
    """The eighth rest's flag and knob: from the stem's left edge, where the
    knob's underside leaves it, round the knob, down into the notch and up
    over the stem's rounded top to the top of its right edge."""
    o = Outline()
    o.m((578.55, 443.57))
    o.c((555.0, 470.0), (520.0, 490.0), (470.0, 494.0))
    o.c((430.0, 497.0), (390.0, 485.0), (368.0, 460.0))
    o.c((knob, 445.0), (knob, 400.0), (352.0, 372.0))
    o.c((362.0, 340.0), (395.0, 324.5), (432.0, 324.5))
    o.c((478.0, 324.5), (515.0, 358.0), (520.0, 395.0))
    o.c((522.0, 400.0), (528.0, 401.0), (533.77, 399.77))
    o.c((570.0, 390.0), (605.0, 370.0), (625.0, 345.0))
    o.c((633.0, 333.0), (655.0, 334.0), (650.11, 357.42))
    return o.recs


def eighth_rest(knob=348.0, foot=770.0):
    # One outline: the stem's straight right edge, the rounded foot, the
    # stem's left edge up to the flag, and the flag with its knob.
    flag = eighth_rest_flag(knob)
    o = Outline()
    o.m((650.11, 357.42))
    o.l((590.72, 762.47))
    o.c((589.0, foot), (536.0, foot), (534.5, 758.0))
    o.c((545.0, 650.0), (562.0, 540.0), (578.55, 443.57))
    recs = o.recs + flag[1:]
    recs.append(('l', (650.11, 357.42)))
    return fit_centred(conform(recs, c=19), (347.0, 323.8, 655.0, 783.0))


def icons():
    return [
        ('IconCommonTime', 'The common-time sign: a serif C whose upper end curls into a ball.', common_time()),
        ('IconCutTime', 'The cut-time sign: the common-time C crossed by a vertical stroke.', cut_time()),
        ('IconDoubleFlat', 'Two flats side by side, the counters first, then one outline round both.',
         double_flat()),
        ('IconDoubleSharp', 'The double sharp: five cushion-shaped squares as one outline.', double_sharp()),
        ('IconFlat', 'The flat: its outline, then the counter of its bowl cut out.', flat()),
        ('IconFlipNote', 'A quarter note with a curved arrow round its right side.', flip_note()),
        ('IconEighthRest', 'The eighth rest: a slanting stem with a flag ending in a knob.', eighth_rest()),
        ('IconHalfRest', 'The half rest standing on its staff line.', half_rest()),
        ('IconBassClef', 'The bass clef: the lower dot, the upper dot, then the body.', bass_clef()),
        ('IconCClef', 'The C clef: the thin bar, chevron and curls as one outline, then the thick bar.', c_clef()),
        ('IconTimeFourFour', 'The time signature 4/4: the 4 of the time signatures twice, the lower copy first.',
         group_time.four_four()),
    ]


def flip_note():
    # A quarter note, its head tilted up to the right and merging with the
    # stem; a band that leaves a square end right of the stem, sweeps round
    # to the right and back to a head pointing left; and a speck wound
    # against the band where it narrows at the far right.
    note = Outline()
    note.m((465.9, 89.5))
    note.c((465.9, 84.0), (470.2, 79.5), (475.39, 79.5))
    note.c((480.6, 79.5), (484.88, 84.0), (484.88, 89.5))
    note.l((484.88, 640.0))
    note.c((490.0, 700.0), (440.0, 745.0), (375.0, 754.3))
    note.c((310.0, 763.0), (246.7, 735.0), (246.7, 680.0))
    note.c((246.7, 630.0), (300.0, 590.0), (365.0, 580.5))
    note.c((410.0, 574.0), (450.0, 585.0), (465.9, 605.0))
    note.l((465.9, 89.5))
    note.z()
    band = Outline()
    band.m((527.15, 328.29))
    band.c((700.0, 328.29), (913.0, 430.0), (913.0, 640.0))
    band.c((913.0, 760.0), (850.0, 850.0), (760.0, 890.0))
    band.c((720.0, 912.0), (680.0, 935.0), (627.0, 950.0))
    band.l((627.0, 1006.4))
    band.l((528.24, 916.92))
    band.l((624.0, 810.0))
    band.l((624.0, 850.0))
    band.c((700.0, 830.0), (800.0, 780.0), (904.25, 646.93))
    band.c((850.0, 490.0), (700.0, 428.01), (527.15, 428.01))
    band.l((527.15, 328.29))
    band.z()
    speck = Outline()
    speck.m((909.7, 669.5))
    speck.l((909.7, 672.5))
    speck.l((910.4, 672.5))
    speck.l((910.3, 669.8))
    speck.z()
    note_recs = conform(note.recs, c=12)
    band_recs = conform(band.recs, l=9, c=23)
    recs = orient(note_recs, True) + orient(band_recs, True) + orient(speck.recs, False)
    return recs


def common_c(dy=0.0, left_curves=2):
    """The serif C of common time as pieces, moved dy down: (top part from
    the top of the outer edge round the ball to the stroke's underside,
    the lower end from the inner bottom edge round the cut and the beak to
    the outer bottom, and the left side's outer and inner edges)."""
    def p(x, y):
        return (x, y + dy)

    upper = [
        ('c', p(560.0, 338.12), p(640.0, 352.0), p(655.0, 400.0)),
        ('c', p(662.0, 420.0), p(665.4, 445.0), p(665.4, 470.0)),
        ('c', p(665.4, 520.0), p(630.0, 555.9), p(588.85, 555.9)),
        ('c', p(545.0, 555.9), p(512.3, 525.0), p(512.3, 485.0)),
        ('c', p(512.3, 455.0), p(530.0, 430.0), p(556.0, 414.2)),
        ('c', p(540.0, 385.0), p(520.0, 370.03), p(500.0, 370.03)),
    ]
    lower = [
        ('c', p(545.0, 731.76), p(600.0, 700.0), p(629.67, 639.47)),
        ('l', p(637.75, 622.05)),
        ('c', p(650.0, 625.0), p(662.0, 626.0), p(672.19, 628.15)),
        ('c', p(650.0, 720.0), p(580.0, 766.59), p(500.0, 766.59)),
    ]
    if left_curves == 2:
        outer_left = [('c', p(390.0, 766.59), p(327.8, 670.0), p(327.8, 551.55)),
                      ('c', p(327.8, 430.0), p(400.0, 338.12), p(500.0, 338.12))]
        inner_left = [('c', p(450.0, 370.03), p(419.64, 450.0), p(419.64, 551.55)),
                      ('c', p(419.64, 650.0), p(450.0, 731.76), p(500.0, 731.76))]
    return upper, lower, outer_left, inner_left


def common_time_outline():
    upper, lower, outer_left, inner_left = common_c()
    return ([('m', lower[1][1])] + lower[2:] + outer_left + upper
            + [('c', (460.0, 370.03), (419.64, 450.0), (419.64, 551.55))] + inner_left[1:] + lower[:1]
            + [('l', lower[1][1])])


def common_time():
    # The C: the outer edge from the top round the ball, the inner edge of
    # the top stroke, down the inner left side to the bottom, the lower end
    # up to its cut, the beak, and the outer edge back round the left.
    # start at the top of the cut; the cut itself is the closing line
    recs = conform(common_time_outline(), l=2, c=36)
    return centre_drawn(recs)


def _cut_at(p0, r, x, first):
    """The part of cubic r (from p0) before (first) or after its crossing
    of the vertical line x, with the crossing point."""
    from geometry import split_cubic
    (i, t), = x_crossings([('m', p0), r], x)
    a, b = split_cubic(p0, r, t)
    return (a if first else b), a[3]


def _start(recs, i):
    r = recs[i - 1]
    return r[1] if r[0] in 'ml' else r[-1]


def cut_time():
    # The common-time C moved 2.45 down, crossed by a vertical stroke with
    # rounded tips, as one outline; the part of the C's opening left of the
    # stroke is cut out.
    base = common_time_outline()
    x0, y0, x1, y1 = drawn_extent(base)
    sx, sy = 500.0 - (x0 + x1) / 2, 552.36 - (y0 + y1) / 2
    upper, lower, outer_left, inner_left = (translate(part, sx, sy + 2.45) for part in common_c())
    top = translate([('m', (500.0, 338.12))], sx, sy + 2.45)[0][1]
    inner_top = translate([('m', (500.0, 370.03))], sx, sy + 2.45)[0][1]
    bottom_in = translate([('m', (500.0, 731.76))], sx, sy + 2.45)[0][1]
    bottom_out = translate([('m', (500.0, 766.59))], sx, sy + 2.45)[0][1]
    L, R = 469.38, 501.27
    # The tips: one curve each, drawn to y 226.86 and 877.86, their control
    # points a little beyond.
    e0, c0, e1, c1 = 229.44, 226.0, 875.04, 878.8
    o = Outline()
    o.m((L, e0))
    o.c((L + 2.0, c0), (R - 2.0, c0), (R, e0))
    first, a1 = _cut_at(top, upper[0], R, False)
    o.l(a1)
    o.recs.append(first)
    o.recs.extend(upper[1:5])
    ball_end = upper[4][3]
    part, a2 = _cut_at(ball_end, upper[5], R, True)
    o.recs.append(part)
    part, a3 = _cut_at(bottom_in, lower[0], R, False)
    o.l(a3)
    o.recs.append(part)
    o.recs.extend(lower[1:3])
    part, a4 = _cut_at(lower[2][3], lower[3], R, True)
    o.recs.append(part)
    o.l((R, e1))
    o.c((R - 2.0, c1), (L + 2.0, c1), (L, e1))
    part, b1 = _cut_at(bottom_out, outer_left[0], L, False)
    o.l(b1)
    o.recs.append(part)
    part, b2 = _cut_at(outer_left[0][3], outer_left[1], L, True)
    o.recs.append(part)
    o.l((L, e0))
    del a2, a4, b2
    # the cut-out: the C's inner curve from under the top stroke round the
    # left to the bottom stroke, and up the stroke's left edge
    inner = [('c', translate([('m', (460.0, 370.03))], sx, sy + 2.45)[0][1],
              translate([('m', (419.64, 450.0))], sx, sy + 2.45)[0][1],
              translate([('m', (419.64, 551.55))], sx, sy + 2.45)[0][1])] + inner_left[1:]
    c_in1, p1 = _cut_at(inner_top, inner[0], L, False)
    c_in2, p2 = _cut_at(inner[0][3], inner[1], L, True)
    hole = [('m', p1), c_in1, c_in2, ('l', p1)]
    # straight edges of the stroke as cubics, all but the last line, which
    # returns to the start
    outline = conform(o.recs[:-1], l=3, c=35) + o.recs[-1:]
    return orient(outline, True) + orient(hole, False)


def bass_clef():
    # Two dots, lower then upper, and the body: a ball at the left whose
    # hairline rises over the top, swells down the right side and sweeps to
    # a blunt tip at the lower left.
    from geometry import ellipse, reverse
    dots = []
    for cy in (532.09, 392.43):
        d = ellipse(661.68, cy, 36.07, 36.07, True, 8, 0.0, False)
        dots += d + [('l', d[0][1])]
    body = Outline()
    body.m((332.5, 440.0))
    body.c((340.0, 372.0), (388.0, 316.0), (444.0, 316.0))
    body.c((540.0, 316.0), (603.0, 392.0), (603.0, 480.0))
    body.c((603.0, 560.0), (585.0, 625.0), (540.0, 672.0))
    body.c((480.0, 730.0), (400.0, 770.0), (302.9, 783.0))
    body.c((301.8, 785.5), (302.2, 790.4), (308.0, 790.0))
    body.c((404.0, 760.0), (465.0, 700.0), (492.0, 625.0))
    body.c((508.0, 580.0), (513.0, 540.0), (513.0, 490.0))
    body.c((513.0, 400.0), (485.0, 338.0), (444.0, 338.0))
    body.c((418.0, 338.0), (402.0, 362.0), (410.0, 415.0))
    body.arc((381.0, 468.0), 56.0, 56.0, -58.8, 210.0, 3)
    recs = conform(body.recs, c=37)
    recs = orient(recs + [('l', recs[0][1])], True)
    whole = dots + recs
    x0, y0, x1, y1 = drawn_extent(whole)
    return translate(whole, 500.0 - (x0 + x1) / 2, 552.36 - (y0 + y1) / 2)


def c_clef():
    # The thick bar; and one outline round the thin bar, the chevron and
    # the two curls, the lower half the upper mirrored about y 552.36.
    from geometry import mirror_y, reverse
    top, under, bar_l, bar_r = 276.72, 299.7, 422.06, 448.98
    half = [
        ('l', (650.0, top)),
        ('c', (680.0, top), (699.87, 292.0), (699.87, 322.0)),
        ('c', (699.87, 375.0), (686.0, 397.0), (655.0, 397.0)),
        ('c', (610.0, 397.0), (570.0, 395.0), (519.78, 395.0)),
        ('c', (495.5, 395.0), (475.9, 375.0), (475.9, 351.0)),
        ('c', (475.9, 327.0), (495.5, 307.0), (519.78, 307.0)),
        ('c', (544.0, 307.0), (563.66, 327.0), (563.66, 351.0)),
        ('c', (563.66, 366.0), (578.0, 375.5), (600.0, 375.5)),
        ('c', (626.0, 375.5), (641.72, 362.0), (641.72, 342.0)),
        ('c', (641.72, 316.0), (634.0, under), (615.0, under)),
        ('c', (560.0, under), (504.0, under), (bar_r, under)),
        ('l', (bar_r, 548.32)),
        ('c', (467.0, 512.0), (486.0, 474.0), (505.0, 437.0)),
        ('c', (508.0, 430.0), (570.0, 428.0), (578.0, 443.0)),
        ('l', (514.94, 552.36)),
    ]
    upper = [('m', (bar_l, top))] + half
    lower = reverse(mirror_y(upper, 552.36))
    outline = upper + lower[1:]
    outline = conform(outline, c=62)
    outline = outline + [('l', (bar_l, top))]
    thick = [('m', (300.12, top)), ('l', (374.96, top)), ('l', (374.96, 828.0)), ('l', (300.12, 828.0)),
             ('l', (300.12, top))]
    return orient(outline, True) + orient(thick, True)
