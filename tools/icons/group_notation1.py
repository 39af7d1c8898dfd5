"""Clefs, metre signs, flats, double sharp, rests and the flip-note pictogram.
No subpath here but the flip note's has a close record: each ends with a
line back to its own first point."""
from geometry import Outline, centre_drawn, conform, fit, fit_centred, orient, translate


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
        ('IconDoubleFlat', 'Two flats side by side, the counters first, then one outline round both.',
         double_flat()),
        ('IconDoubleSharp', 'The double sharp: five cushion-shaped squares as one outline.', double_sharp()),
        ('IconFlat', 'The flat: its outline, then the counter of its bowl cut out.', flat()),
        ('IconEighthRest', 'The eighth rest: a slanting stem with a flag ending in a knob.', eighth_rest()),
        ('IconHalfRest', 'The half rest standing on its staff line.', half_rest()),
    ]
