"""Mail and Facebook squares, eyedropper, globe, check mark, group of two,
house and picture. Bold and italic are kept in IconTextStyle.cpp."""
import math

from geometry import (Outline, conform, ellipse, fit, map_points, mirror_x, mirror_y, orient, polygon,
                      rotate, rounded_rect, lerp)
from group_general1 import at_sign_ring, check_band


def at_sign_square():
    # The square, the at-sign cut out of it (its stem leaning), and the
    # counter of the a filled again.
    square = rounded_rect(21.0, 25.0, 979.0, 979.0, 99.8, 99.4, home=True)
    ring = at_sign_ring(close=True)
    ring = map_points(ring, lambda p: (p[0] + (554.0 - p[1]) * 0.3, p[1]))
    ring = fit(conform(ring, l=6, c=38), (192.0, 205.0, 777.0, 770.0))
    ring = orient(ring, clockwise=False)
    counter = ellipse(0.0, 0.0, 30.5, 46.0, n=4, start=-90)
    counter = rotate(counter, 17.0, (0.0, 0.0))
    counter = fit(counter, (461.0, 443.0, 522.0, 534.0))
    return orient(counter, True) + orient(square, True) + ring


def facebook_square():
    r = 96.0
    k = r * 0.4477
    x0, y0, x1, y1 = 35.0, 42.0, 958.0, 965.0
    o = Outline()
    o.m((650.0, y1))
    o.l((x1 - r, y1))
    o.c((x1 - k, y1), (x1, y1 - k), (x1, y1 - r))
    o.l((x1, y0 + r))
    o.c((x1, y0 + k), (x1 - k, y0), (x1 - r, y0))
    o.l((x0 + r, y0))
    o.c((x0 + k, y0), (x0, y0 + k), (x0, y0 + r))
    o.l((x0, y1 - r))
    o.c((x0, y1 - k), (x0 + k, y1), (x0 + r, y1))
    o.l((497.0, y1))
    o.l((497.0, 619.0))
    o.l((381.0, 619.0))
    o.l((381.0, 465.0))
    o.l((494.0, 465.0))
    o.l((494.0, 400.0))
    o.c((494.0, 250.0), (580.0, 176.0), (700.0, 176.0))
    o.c((750.0, 176.0), (790.0, 180.0), (816.0, 188.0))
    o.l((798.0, 326.0))
    o.l((710.0, 326.0))
    o.c((675.0, 326.0), (654.0, 350.0), (654.0, 386.0))
    o.l((654.0, 465.0))
    o.l((795.0, 465.0))
    o.l((766.0, 619.0))
    o.l((650.0, 619.0))
    o.l((650.0, y1))
    o.z()
    return o.recs


def eyedropper():
    # Drawn along its own axis (u from the tip to the bulb, v across), then
    # turned to 45 degrees with the tip at the lower left.
    outline = polygon([(-0.6, 0.0), (1.0, -1.8), (2.5, -3.9), (20.0, -3.9), (20.0, -6.3), (23.6, -6.3),
                       (23.6, -3.3), (31.0, -3.3), (31.0, 3.3), (23.6, 3.3), (23.6, 6.3), (20.0, 6.3),
                       (20.0, 3.9), (2.5, 3.9), (1.0, 1.8)],
                      [1.2, 0, 0, 0, 0.8, 0.8, 0, 2.5, 2.5, 0, 0.8, 0.8, 0, 0, 0])
    hollow = polygon([(0.9, 0.0), (2.6, -2.5), (22.0, -2.5), (22.0, 2.5), (2.6, 2.5)], [0.6, 0, 0, 0, 0])

    def place(recs):
        recs = rotate(recs, -45.0, (0.0, 0.0))
        return map_points(recs, lambda p: (p[0] + 61.6, p[1] + 513.6))

    outline = place(outline)
    hollow = place(hollow)
    # The liquid: the part of the hollow below the level y 509.
    level = 509.0
    pts = []
    for r in hollow:
        if r[0] in 'ml':
            pts.append(r[1])
        elif r[0] == 'c':
            pts.append(r[3])
    poly = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        if a[1] >= level:
            poly.append(a)
        if (a[1] - level) * (b[1] - level) < 0:
            t = (level - a[1]) / (b[1] - a[1])
            poly.append(lerp(a, b, t))
    liquid = polygon(poly)
    recs = orient(outline, True) + orient(hollow, False) + orient(liquid, True)
    recs = conform(recs, l=23, c=26)
    return fit(recs, (59.76, 491.23, 84.49, 515.98))


def globe():
    # A disc with sixteen cells cut out, leaving the rim, three parallels
    # and three meridians (the outer two curved).
    cx, cy = 501.0, 500.0
    R = 393.5
    par = [297.0, 500.0, 703.0]
    half = 38.5
    rows = [(None, par[0] - half), (par[0] + half, par[1] - half), (par[1] + half, par[2] - half),
            (par[2] + half, None)]
    mid_left = 463.0
    in_c, in_a, in_b = (463.0, 500.0), 172.0, 367.0
    out_c, out_a, out_b = (463.0, 500.0), 245.0, 413.0

    def ell_t(c, a, b, y):
        return 180.0 - math.degrees(math.asin((y - c[1]) / b))

    def ell_pt(c, a, b, t):
        return (c[0] + a * math.cos(math.radians(t)), c[1] + b * math.sin(math.radians(t)))

    def rim_t(y):
        return 180.0 - math.degrees(math.asin((y - cy) / R))

    def rim_pt(t):
        return (cx + R * math.cos(math.radians(t)), cy + R * math.sin(math.radians(t)))

    # where the outer meridian edge meets the rim, above the equator
    lo, hi = 100.0, 260.0
    for _ in range(60):
        y = (lo + hi) / 2
        xm = ell_pt(out_c, out_a, out_b, ell_t(out_c, out_a, out_b, y))[0]
        xr = rim_pt(rim_t(y))[0]
        if xm > xr:
            hi = y
        else:
            lo = y
    y_meet = (lo + hi) / 2
    cells = []
    # inner cells, left half
    for top, bottom in rows:
        o = Outline()
        if top is None:
            o.m((mid_left, in_c[1] - in_b))
            o.l((mid_left, bottom))
            o.l(ell_pt(in_c, in_a, in_b, ell_t(in_c, in_a, in_b, bottom)))
            o.arc(in_c, in_a, in_b, ell_t(in_c, in_a, in_b, bottom), 270.0, 1)
            o.z()
            cells.append(o.recs)
            cells.append(mirror_y(o.recs, 500.0))
        elif top < 500:
            o.m((mid_left, top))
            o.l((mid_left, bottom))
            o.l(ell_pt(in_c, in_a, in_b, ell_t(in_c, in_a, in_b, bottom)))
            o.arc(in_c, in_a, in_b, ell_t(in_c, in_a, in_b, bottom), ell_t(in_c, in_a, in_b, top), 1)
            o.z()
            cells.append(o.recs)
            cells.append(mirror_y(o.recs, 500.0))
    # outer cells, left half
    for top, bottom in rows:
        o = Outline()
        if top is None:
            t0 = ell_t(out_c, out_a, out_b, bottom)
            o.m(ell_pt(out_c, out_a, out_b, t0))
            o.arc(out_c, out_a, out_b, t0, ell_t(out_c, out_a, out_b, y_meet), 1)
            o.arc((cx, cy), R, R, rim_t(y_meet), rim_t(bottom), 1)
            o.z()
            cells.append(o.recs)
            cells.append(mirror_y(o.recs, 500.0))
        elif top < 500:
            t0 = ell_t(out_c, out_a, out_b, bottom)
            o.m(ell_pt(out_c, out_a, out_b, t0))
            o.arc(out_c, out_a, out_b, t0, ell_t(out_c, out_a, out_b, top), 1)
            o.l(rim_pt(rim_t(top)))
            o.arc((cx, cy), R, R, rim_t(top), rim_t(bottom), 1)
            o.z()
            cells.append(o.recs)
            cells.append(mirror_y(o.recs, 500.0))
    right = [mirror_x(c, 501.5) for c in cells]
    disc = ellipse(cx, cy, 488.0, 487.0, start=-90)
    recs = orient(disc, True)
    for c in cells + right:
        recs += orient(c, False)
    return fit(conform(recs, l=32, c=28), (13.0, 13.0, 990.0, 987.0))


def check_mark():
    v = (20.0, 29.5)
    a = (v[0] - 7.0, v[1] - 7.0)
    b = (v[0] + 14.0, v[1] - 14.0)
    a_up, notch, b_up, b_lo, outer, a_lo = check_band(a, v, b, 5.6, 5.6)
    # The short arm's outer edge carries two extra points on its line.
    p1 = lerp(outer, a_lo, 0.35)
    p2 = lerp(outer, a_lo, 0.65)
    pts = [a_up, notch, b_up, b_lo, outer, p1, p2, a_lo]
    recs = polygon(pts, [0.5, 0.5, 0.5, 0.5, 0.5, 0, 0, 0.5])
    out = []
    prev = None
    for r in recs:
        if r[0] == 'l' and prev is not None and r[1] == p2:
            out.append(('c', lerp(p1, p2, 1 / 3), lerp(p1, p2, 2 / 3), p2))
        else:
            out.append(r)
        prev = r
    return fit(out, (11.78, 14.85, 35.20, 33.64))


def group():
    man = Outline()
    man.m((222.0, 351.0))
    man.arc((361.0, 351.0), 139.0, 139.0, 180.0, 360.0, 2)
    man.l((500.0, 470.0))
    man.c((500.0, 530.0), (490.0, 560.0), (469.0, 580.0))
    man.l((469.0, 620.0))
    man.c((469.0, 650.0), (560.0, 660.0), (640.0, 690.0))
    man.c((700.0, 712.0), (716.0, 780.0), (716.0, 860.0))
    man.l((716.0, 876.5))
    man.c((716.0, 885.0), (709.0, 892.0), (700.5, 892.0))
    man.l((20.5, 892.0))
    man.c((12.0, 892.0), (5.0, 885.0), (5.0, 876.5))
    man.c((5.0, 780.0), (21.0, 712.0), (82.0, 690.0))
    man.c((162.0, 660.0), (253.0, 650.0), (253.0, 620.0))
    man.l((253.0, 580.0))
    man.c((232.0, 560.0), (222.0, 530.0), (222.0, 470.0))
    man.z()
    woman = Outline()
    woman.m((612.5, 427.0))
    woman.c((612.5, 360.0), (665.0, 305.0), (734.5, 305.0))
    woman.c((804.0, 305.0), (856.5, 360.0), (856.5, 427.0))
    woman.c((856.5, 520.0), (880.0, 590.0), (930.0, 614.0))
    woman.c((890.0, 630.0), (840.0, 640.0), (812.0, 650.0))
    woman.l((812.0, 680.0))
    woman.c((850.0, 700.0), (930.0, 720.0), (975.0, 760.0))
    woman.c((990.0, 775.0), (995.0, 790.0), (995.0, 810.0))
    woman.l((995.0, 876.5))
    woman.c((995.0, 885.0), (988.0, 892.0), (979.5, 892.0))
    woman.l((747.0, 892.0))
    woman.l((747.0, 800.0))
    woman.c((747.0, 750.0), (730.0, 700.0), (660.0, 668.0))
    woman.c((640.0, 650.0), (580.0, 630.0), (539.0, 614.0))
    woman.c((590.0, 590.0), (612.5, 520.0), (612.5, 427.0))
    woman.z()
    recs = orient(man.recs, True) + orient(woman.recs, True)
    return conform(recs, l=7, c=30)


def home():
    pts = [(765.0, 303.4), (765.0, 36.0), (623.0, 36.0), (623.0, 153.7), (498.27, 22.24), (498.2, 20.42),
           (17.0, 529.0), (159.0, 529.0), (159.0, 983.0), (409.0, 983.0), (409.0, 680.0), (587.0, 680.0),
           (587.0, 983.0), (837.0, 983.0), (837.0, 529.0), (979.0, 529.0)]
    return polygon(pts)


def picture():
    frame = rounded_rect(34.0, 170.0, 965.0, 945.0, 34.0, home=False)
    r = 10.0
    sky = Outline()
    sky.m((112.0, 247.0 + r))
    sky.c((112.0, 247.0 + r * 0.4477), (112.0 + r * 0.4477, 247.0), (112.0 + r, 247.0))
    sky.l((888.0 - r, 247.0))
    sky.c((888.0 - r * 0.4477, 247.0), (888.0, 247.0 + r * 0.4477), (888.0, 247.0 + r))
    sky.l((888.0, 619.0))
    sky.c((800.0, 520.0), (740.0, 441.0), (676.0, 441.0))
    sky.l((602.0, 480.0))
    sky.c((560.0, 520.0), (500.0, 590.0), (461.0, 635.0))
    sky.l((565.0, 778.0))
    sky.l((347.0, 674.0))
    sky.straight_c((112.0, 829.0))
    sky.l((112.0, 247.0 + r))
    sky.z()
    sun = ellipse(267.0, 402.0, 85.0, 85.0, start=-90)
    return orient(frame, True) + orient(sky.recs, False) + orient(sun, True)


def icons():
    return [
        ('IconAtSignSquare', 'An at-sign cut out of a rounded square; the counter of its a filled again.',
         at_sign_square()),
        ('IconFacebookSquare', 'The Facebook f cut into a rounded square from its bottom edge.', facebook_square()),
        ('IconEyedropper', 'An eyedropper at 45 degrees, partly filled, in a small box of its own.', eyedropper()),
        ('IconGlobe', 'A globe: a disc with sixteen cells cut out between meridians and parallels.', globe()),
        ('IconCheckMark', 'A check mark in a small box of its own.', check_mark()),
        ('IconGroup', 'Two people, a man in front and a woman behind.', group()),
        ('IconHome', 'A house with a chimney and a door, straight lines only.', home()),
        ('IconPicture', 'A framed landscape: two mountains under a sky with the sun.', picture()),
    ]
