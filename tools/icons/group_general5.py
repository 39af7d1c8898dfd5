"""Note list, bird square, open padlock, up arrow, signal, woman, magnifiers."""
import math

from geometry import (Outline, add, conform, ellipse, fit, half_turn, lerp, mirror_x, mul, orient, polygon,
                      reverse, rounded_rect)
from group_general1 import ARROW_DOWN
from group_general4 import keyhole


def note_list():
    # Three text lines left of an eighth note: the note head and stem as one
    # outline, the flag as an open outline whose root lies inside the stem,
    # wound the same way, so the overlap stays filled under the non-zero rule.
    r = 19.7
    k = r * 0.4477
    bars = []
    for top in (296.0, 532.0):
        o = Outline()
        o.m((20.9, top + r))
        o.c((20.9, top + k), (20.9 + k, top), (20.9 + r, top))
        o.l((650.2, top))
        o.l((650.2, top + 118.0))
        o.l((20.9 + r, top + 118.0))
        o.c((20.9 + k, top + 118.0), (20.9, top + 118.0 - k), (20.9, top + 118.0 - r))
        o.z()
        bars += o.recs
    top = 768.0
    o = Outline()
    o.m((20.9, top + r))
    o.c((20.9, top + k), (20.9 + k, top), (20.9 + r, top))
    o.l((438.8, top))
    o.c((400.0, 800.0), (385.0, 850.0), (376.9, top + 118.0))
    o.l((20.9 + r, top + 118.0))
    o.c((20.9 + k, top + 118.0), (20.9, top + 118.0 - k), (20.9, top + 118.0 - r))
    o.z()
    bars += o.recs
    note = Outline()
    note.m((723.5, 60.0))
    note.c((723.5, 50.0), (728.0, 44.6), (734.9, 44.6))
    note.c((741.8, 44.6), (746.3, 50.0), (746.3, 60.0))
    note.l((746.3, 860.0))
    note.c((746.3, 930.0), (640.0, 972.0), (550.0, 955.0))
    note.c((480.0, 942.0), (442.0, 905.0), (442.0, 870.0))
    note.c((442.0, 800.0), (530.0, 719.0), (630.0, 719.0))
    note.c((670.0, 719.0), (705.0, 730.0), (723.5, 760.0))
    note.l((723.5, 60.0))
    note.z()
    flag = Outline()
    flag.m((739.1, 54.0))
    flag.l((746.3, 54.0))
    flag.c((760.0, 140.0), (830.0, 200.0), (890.0, 270.0))
    flag.c((950.0, 340.0), (966.0, 420.0), (966.0, 500.0))
    flag.c((966.0, 590.0), (940.0, 660.0), (905.0, 709.0))
    flag.c((925.0, 640.0), (935.0, 580.0), (930.0, 520.0))
    flag.c((920.0, 400.0), (830.0, 320.0), (746.3, 278.0))
    flag.l((739.1, 278.0))
    flag.l((739.1, 54.0))
    flag = conform(flag.recs, l=6, c=13)
    recs = bars + orient(conform(note.recs, l=2, c=6), True) + flag
    return fit(recs, (20.9, 44.6, 966.6, 972.0))


def smooth_closed(points, sharp):
    """A closed outline through the points, one cubic between neighbours,
    smooth except at the points marked sharp."""
    n = len(points)
    o = Outline()
    o.m(points[0])
    for i in range(n):
        p0, p1 = points[i], points[(i + 1) % n]
        pm, p2 = points[i - 1], points[(i + 2) % n]
        s0 = 0.0 if sharp[i] else 1.0
        s1 = 0.0 if sharp[(i + 1) % n] else 1.0
        c1 = add(p0, mul((p1[0] - pm[0], p1[1] - pm[1]), s0 / 6))
        c2 = add(p1, mul((p2[0] - p0[0], p2[1] - p0[1]), -s1 / 6))
        o.c(c1, c2, p1)
    o.z()
    return o.recs


def twitter_square():
    square = rounded_rect(33.3, 20.8, 979.2, 979.2, 98.5, 99.8)
    pts = [(646, 235), (700, 240), (760, 275), (839, 246), (812, 292), (858, 302), (815, 340), (800, 450),
           (740, 600), (620, 730), (480, 795), (330, 802), (170, 738), (300, 712), (228, 640), (300, 612),
           (212, 515), (292, 486), (215, 362), (400, 430), (590, 300)]
    sharp = [False, False, False, True, True, True, False, False, False, False, False, False, True, True, True,
             False, True, False, True, False, False]
    bird = smooth_closed([(float(x), float(y)) for x, y in pts], sharp)
    return orient(square, True) + orient(bird, False)


def unlock():
    # Body and shackle as one outline; the shackle's left leg stops short of
    # the body, which opens the lock. The keyhole runs the other way.
    pts = [(13.4, 55.0), (84.9, 55.0), (84.9, 21.6), (42.0, 21.6), (42.0, 35.9), (23.0, 35.9),
           (23.0, 2.6), (104.0, 2.6), (104.0, 55.0), (113.5, 55.0), (113.5, 126.5), (13.4, 126.5)]
    outer = polygon(pts, [3, 0, 9.5, 9.5, 0, 0, 28.5, 28.5, 0, 3, 3, 3])
    hole = keyhole(63.5, 82.2, 9.55, 4.75, 105.0, 2.4)
    return fit(orient(outer, True) + orient(hole, False), (13.44, 2.55, 113.54, 126.49))


def wifi():
    # A sector of 70.6 degrees from the point (500.6, 1000): the wedge and
    # three bands whose square ends lie on its sides; each arc edge is two
    # cubics meeting on the centre line.
    apex = (500.6, 1000.0)
    half = math.radians(35.3)

    def side(d, s):
        return (apex[0] + s * d * math.sin(half), apex[1] - d * math.cos(half))

    def edge(o, d, yc, forward=True):
        # from the left side point over the top to the right (or back)
        left, right = side(d, -1), side(d, 1)
        top = (apex[0], yc)
        h = (right[0] - left[0]) * 0.28
        rise = (top[1] - left[1])
        if forward:
            o.c((left[0] + h * 0.35, left[1] + rise * 0.55), (top[0] - h, yc), top)
            o.c((top[0] + h, yc), (right[0] - h * 0.35, right[1] + rise * 0.55), right)
        else:
            o.c((right[0] - h * 0.35, right[1] + rise * 0.55), (top[0] + h, yc), top)
            o.c((top[0] - h, yc), (left[0] + h * 0.35, left[1] + rise * 0.55), left)

    def band(d_in, d_out, y_in, y_out):
        o = Outline()
        o.m(side(d_in, -1))
        o.l(side(d_out, -1))
        edge(o, d_out, y_out)
        o.l(side(d_in, 1))
        edge(o, d_in, y_in, forward=False)
        o.z()
        return o.recs

    wedge = Outline()
    wedge.m(apex)
    wedge.l(side(194.0, -1))
    edge(wedge, 194.0, 776.8)
    wedge.home()
    wedge.z()
    small = band(304.0, 413.0, 649.8, 523.7)
    middle = band(523.0, 643.0, 396.8, 258.0)
    large = band(753.0, 867.0, 131.0, 0.0)
    recs = orient(small, False) + orient(wedge.recs, True) + orient(large, True) + orient(middle, True)
    return fit(recs, (0.0, 0.0, 1000.0, 1000.0))


def woman():
    axis = 501.1
    o = Outline()
    o.m((axis, 56.3))
    o.c((620.0, 56.3), (707.6, 140.0), (707.6, 261.4))
    o.c((707.6, 380.0), (760.0, 500.0), (841.6, 557.9))
    o.c((845.0, 565.0), (840.0, 573.0), (833.4, 576.5))
    o.c((760.0, 610.0), (680.0, 640.0), (636.1, 667.9))
    o.straight_c((636.1, 771.5))
    o.c((760.0, 800.0), (990.0, 860.0), (996.4, 968.6))
    o.l((996.4, 1023.8))
    o.c((996.4, 1036.2), (986.3, 1046.3), (973.9, 1046.3))
    right = o.recs
    left = reverse(mirror_x(right, axis))
    out = list(right) + [('l', left[0][1])] + left[1:] + [('z',)]
    return conform(out, l=3, c=16)


def zoom():
    # The lens, the plus and the minus cut out of it (both left open: the
    # fill closes them), and the handle, open but ending on its first point.
    lens = ellipse(353.0, 402.7, 268.1, 269.5, start=-90)
    cx, cy = 355.2, 299.3

    def bar_edges(y_shift):
        top_l, bot_l = cy - 19.05 + y_shift, cy + 19.05 + y_shift
        top_r, bot_r = cy - 18.15 + y_shift, cy + 18.15 + y_shift
        return top_l, bot_l, top_r, bot_r

    tl, bl, tr, br = bar_edges(0.0)
    x0, x1 = 260.5, 449.9
    v0, v1 = 338.0, 372.4

    def at(x, y_left, y_right):
        return y_left + (y_right - y_left) * (x - x0) / (x1 - x0)

    plus = Outline()
    plus.m((v0, 392.5))
    for p in [(v1, 392.5), (v1, at(v1, bl, br)), (x1, br), (x1, tr), (v1, at(v1, tl, tr)), (v1, 206.1),
              (v0, 206.1), (v0, at(v0, tl, tr)), (x0, tl), (x0, bl), (v0, at(v0, bl, br))]:
        plus.l(p)
    tl, bl, tr, br = bar_edges(234.7)
    minus = Outline()
    minus.m((x1, br))
    minus.l((x1, tr))
    minus.c((x1 - 60.0, tr - 0.3), (x0 + 60.0, tl - 0.3), (x0, tl))
    minus.l((x0, bl))
    a = math.radians(47.6)
    d = (math.cos(a), math.sin(a))
    n = (-d[1], d[0])
    c = (353.0, 402.7)
    near = add(c, mul(d, 300.0))
    far = add(c, mul(d, 785.5))
    handle = Outline()
    handle.m(add(near, mul(n, -58.9)))
    handle.l(add(far, mul(n, -64.1)))
    handle.l(add(far, mul(n, 64.1)))
    handle.l(add(near, mul(n, 58.9)))
    handle.home()
    recs = orient(lens, True) + plus.recs + minus.recs + handle.recs
    return fit(recs, (84.9, 133.2, 930.0, 1026.0))


def stadium(a, b, w, lines=2):
    """A dash from a to b, w wide, with round ends: two lines and two
    cubics, or one line and four cubics."""
    d = (b[0] - a[0], b[1] - a[1])
    ln = math.hypot(*d)
    d = (d[0] / ln, d[1] / ln)
    n = (-d[1], d[0])
    h = w / 2
    o = Outline()
    o.m(add(a, mul(n, h)))
    o.l(add(b, mul(n, h)))
    o.c(add(add(b, mul(n, h)), mul(d, h * 1.33)), add(add(b, mul(n, -h)), mul(d, h * 1.33)), add(b, mul(n, -h)))
    if lines == 2:
        o.l(add(a, mul(n, -h)))
    else:
        m = lerp(add(b, mul(n, -h)), add(a, mul(n, -h)), 0.5)
        o.straight_c(m)
        o.straight_c(add(a, mul(n, -h)))
    o.c(add(add(a, mul(n, -h)), mul(d, -h * 1.33)), add(add(a, mul(n, h)), mul(d, -h * 1.33)), add(a, mul(n, h)))
    o.z()
    return o.recs


def zoom_arrows():
    # A magnifier drawn as a black rim and handle with white highlights,
    # between two triangles, a plus above and a minus below.
    left = polygon([(0.7, 552.4), (234.9, 270.8), (234.9, 833.9)])
    right = reverse(mirror_x(left, 500.0))
    right = orient(right, False)
    left = orient(left, True)
    lc = (472.0, 532.0)
    ro = 229.0
    a = math.radians(45.0)
    d = (math.cos(a), math.sin(a))
    n = (-d[1], d[0])
    hw_near, hw_far = 40.0, 46.0
    reach = 706.0
    # outer outline: round the lens from the handle's upper side, the
    # handle's sides and its rounded end
    j = math.degrees(math.asin(hw_near / ro))
    o = Outline()
    o.arc(lc, ro, ro, 45.0 + j + 8.0, 45.0 + 360.0 - j - 8.0, 8, move=True)
    p_up = add(lc, mul(add(mul(d, math.sqrt(ro * ro - hw_near * hw_near) + 12.0), mul(n, -hw_near)), 1.0))
    o.c(lerp(o.cur, p_up, 0.5), lerp(o.cur, p_up, 0.8), p_up)
    end_c = add(lc, mul(d, reach - hw_far))
    o.l(add(end_c, mul(n, -hw_far)))
    tip = add(lc, mul(d, reach))
    k = hw_far * 0.5523
    o.c(add(add(end_c, mul(n, -hw_far)), mul(d, k)), add(tip, mul(n, -k)), tip)
    o.c(add(tip, mul(n, k)), add(add(end_c, mul(n, hw_far)), mul(d, k)), add(end_c, mul(n, hw_far)))
    p_lo = add(lc, add(mul(d, math.sqrt(ro * ro - hw_near * hw_near) + 12.0), mul(n, hw_near)))
    o.l(p_lo)
    first = o.recs[0][1]
    o.c(lerp(p_lo, first, 0.2), lerp(p_lo, first, 0.5), first)
    o.z()
    outer = conform(o.recs, l=2, c=13)
    hole = ellipse(lc[0], lc[1], 203.0, 203.0, n=6, start=-90)
    inner_near = math.sqrt(ro * ro - hw_near * hw_near) + 24.0
    inner_far = reach - 13.0
    ho = Outline()
    ho.m(add(lc, add(mul(d, inner_near), mul(n, -(hw_near - 13.0)))))
    ho.straight_c(add(lc, add(mul(d, (inner_near + inner_far) / 2 - 20), mul(n, -(hw_far - 13.0)))))
    ho.straight_c(add(lc, add(mul(d, inner_far - hw_far + 13.0), mul(n, -(hw_far - 13.0)))))
    tip_in = add(lc, mul(d, inner_far))
    ec = add(lc, mul(d, inner_far - hw_far + 13.0))
    r_in = hw_far - 13.0
    ho.c(add(add(ec, mul(n, -r_in)), mul(d, r_in * 0.55)), add(tip_in, mul(n, -r_in * 0.55)), tip_in)
    ho.c(add(tip_in, mul(n, r_in * 0.55)), add(add(ec, mul(n, r_in)), mul(d, r_in * 0.55)), add(ec, mul(n, r_in)))
    ho.straight_c(add(lc, add(mul(d, (inner_near + inner_far) / 2 - 20), mul(n, hw_far - 13.0))))
    ho.straight_c(add(lc, add(mul(d, inner_near), mul(n, hw_near - 13.0))))
    s = ho.cur
    ho.c(lerp(s, ho.start, 0.25), lerp(s, ho.start, 0.5), lerp(s, ho.start, 0.5))
    ho.c(lerp(s, ho.start, 0.5), lerp(s, ho.start, 0.75), ho.start)
    ho.z()
    hin = conform(ho.recs, c=10)
    # highlights: a crescent along the upper left inside of the rim, specks
    # in the rim and dashes along the handle
    cr = Outline()
    cr.arc(lc, 222.0, 222.0, 185.0, 275.0, 3, move=True)
    cr.arc((lc[0] + 5.0, lc[1] + 5.0), 214.0, 214.0, 275.0, 185.0, 3)
    cr.z()
    lights = [cr.recs]
    for i in range(24):
        ang = math.radians(290.0 + i * 12.5)
        rr = 2.6 if i % 8 < 5 else 5.0 + (i % 3) * 2.5
        p = (lc[0] + 216.0 * math.cos(ang), lc[1] + 216.0 * math.sin(ang))
        lights.append(ellipse(p[0], p[1], rr, rr * 0.8, start=-90, n=5 if i == 0 else 4))
    for i in range(12):
        t = 0.15 + 0.065 * i
        side = 1 if i % 2 else -1
        base = add(lc, add(mul(d, inner_near + (inner_far - inner_near) * t - 20.0), mul(n, side * (hw_near - 5.0))))
        lights.append(stadium(base, add(base, mul(d, 16.0)), 2.0, lines=2 if i < 6 else 1))
    recs_lights = []
    for h in lights:
        recs_lights += orient(h, False)
    # plus and minus: bars with slanted, slightly bevelled ends; left open,
    # each ends on its first point
    pv0, pv1 = 500.0 - 20.75, 500.0 + 20.75
    ph0, ph1 = 252.0 - 19.45, 252.0 + 19.45
    pl = Outline()
    pl.m((pv0, 56.6 + 6.0))
    for p in [(pv1, 56.6), (pv1, ph0), (621.4, ph0 - 3.0), (621.4, ph1), (pv1, ph1), (pv1, 290.5 - 6.0), (pv0, 290.5),
              (pv0, ph1), (378.6, ph1 + 3.0), (378.6, ph0), (pv0, ph0)]:
        pl.l(p)
    pl.home()
    mi = Outline()
    mi.m((411.4, 873.3 + 4.0))
    mi.c((411.4, 875.0), (413.0, 873.3), (415.0, 873.3))
    mi.l((596.9, 873.3))
    mi.l((596.9, 907.0))
    mi.c((596.9, 909.0), (595.0, 911.0), (593.0, 911.0))
    mi.l((411.4, 911.0))
    mi.c((411.4, 905.0), (411.4, 890.0), (411.4, 873.3 + 4.0))
    mi.l((411.4, 873.3 + 4.0))
    recs = (left + right + orient(outer, True) + orient(hole, False) + orient(hin, False) + recs_lights
            + orient(pl.recs, True) + mi.recs)
    return fit(recs, (0.7, 56.6, 1006.0, 1047.0))


def icons():
    return [
        ('IconNoteList', 'Three text lines beside an eighth note; the flag overlaps the stem.', note_list()),
        ('IconTwitterSquare', 'The Twitter bird cut out of a rounded square.', twitter_square()),
        ('IconUnlock', 'An open padlock in a small box of its own.', unlock()),
        ('IconArrowUp', 'The down arrow turned a half turn about (24, 24).', half_turn(ARROW_DOWN, 24.0, 24.0)),
        ('IconWifi', 'A wireless-signal sign: a wedge and three bands.', wifi()),
        ('IconWoman', "A woman's head and shoulders with shoulder-length hair.", woman()),
        ('IconZoom', 'A magnifying glass with a plus and a minus cut out of its lens.', zoom()),
        ('IconZoomArrows', 'A magnifying glass with highlights between two triangles, a plus above and a minus '
                           'below.', zoom_arrows()),
    ]
