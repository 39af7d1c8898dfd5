"""Arrows, at-sign, headphones, half-filled circle, book and document, speech
bubble, the two message-box badges, clock, cloud and cog."""
import math

from geometry import (Outline, add, affine, conform, ellipse, fit, mirror_x, mul, polygon, reverse,
                      rounded_rect, sub, unit)


def arrow_left():
    # Head: point at the middle of the left edge, back edge at x 549.83,
    # sides at about 42.4 degrees; shaft 354.6 thick to the right edge.
    pts = [(-13.3, 500.0), (549.83, -14.3), (549.83, 322.7), (1000.0, 322.7), (1000.0, 677.29),
           (549.83, 677.29), (549.83, 1014.3)]
    recs = polygon(pts, [27.5, 15, 0, 27, 27, 0, 15])
    return fit(recs, (-3.0, -5.0, 1000.0, 1005.0))


def at_sign_ring(close=False):
    """The a's bowl and stem joined to the ring, which ends in a straight cut
    at the lower right; it ends on its first point."""
    cx, cy = 487.45, 554.25
    orx, ory, irx, iry = 486.75, 494.45, 383.75, 391.45
    o = Outline()
    o.m((609.7, 320.2))
    o.l((724.8, 320.2))
    o.l((724.8, 720.0))
    inner20 = (cx + irx * math.cos(math.radians(20)), cy + iry * math.sin(math.radians(20)))
    o.c((724.8, 790.0), (830.0, 760.0), inner20)
    o.arc((cx, cy), irx, iry, 20, 47.3 - 360, 6)
    cut_end = (cx + orx * math.cos(math.radians(49.3 - 360)), cy + ory * math.sin(math.radians(49.3 - 360)))
    o.l(cut_end)
    o.arc((cx, cy), orx, ory, 49.3 - 360, 14, 6)
    o.c((945.0, 760.0), (850.0, 806.4), (724.8, 806.4))
    o.l((609.7, 806.4))
    o.arc((491.5, 557.0), 207.5, 245.0, 78.0, 304.7, 5)
    o.l((609.7, 320.2))
    if close:
        o.z()
    return o.recs


def at_sign():
    # The counter of the a, then the ring. Neither has a close record; each
    # ends on its first point.
    counter = ellipse(491.5, 557.0, 107.5, 145.0, clockwise=False, n=8, start=-90, close=False)
    ring = conform(at_sign_ring(), l=6, c=40)
    return fit(counter + ring, (0.7, 59.8, 974.2, 1048.7))


def headphones():
    # The band: an outer half-circle about (500, 510.3), an inner
    # half-ellipse, legs down to y 778 with rounded corners; then the two
    # ear cups inside the legs, their inner sides bulging towards the middle.
    c = (500.0, 510.3)
    o = Outline()
    o.m((5.7, 510.3))
    o.arc(c, 494.3, 494.3, 180, 360, 2)
    r = 20.6
    leg_in = 500 + 411.9
    o.l((994.3, 778.0 - r))
    o.c((994.3, 778.0 - r * 0.4477), (994.3 - r * 0.4477, 778.0), (994.3 - r, 778.0))
    o.l((leg_in + r, 778.0))
    o.c((leg_in + r * 0.4477, 778.0), (leg_in, 778.0 - r * 0.4477), (leg_in, 778.0 - r))
    o.l((leg_in, 510.3))
    o.arc(c, 411.9, 370.7, 0, -180, 2)
    leg_in_l = 500 - 411.9
    o.l((leg_in_l, 778.0 - r))
    o.c((leg_in_l, 778.0 - r * 0.4477), (leg_in_l - r * 0.4477, 778.0), (leg_in_l - r, 778.0))
    o.l((5.7 + r, 778.0))
    o.c((5.7 + r * 0.4477, 778.0), (5.7, 778.0 - r * 0.4477), (5.7, 778.0 - r))
    o.l((5.7, 510.3))
    o.z()

    def cup(x_out, x_in, bulge):
        s = 1 if x_in > x_out else -1
        q = Outline()
        rr = 17.0
        k = rr * 0.4477
        q.m((x_out, 613.3 + rr))
        q.c((x_out, 613.3 + k), (x_out + s * k, 613.3), (x_out + s * rr, 613.3))
        q.l((x_in - s * rr, 613.3))
        q.c((x_in - s * k, 613.3), (x_in, 613.3 + k), (x_in, 613.3 + rr))
        q.c((x_in, 700.0), (bulge, 720.0), (bulge, 798.6))
        q.c((bulge, 877.0), (x_in, 897.0), (x_in, 984.0 - rr))
        q.c((x_in, 984.0 - k), (x_in - s * k, 984.0), (x_in - s * rr, 984.0))
        q.l((x_out + s * rr, 984.0))
        q.c((x_out + s * k, 984.0), (x_out, 984.0 - k), (x_out, 984.0 - rr))
        q.l((x_out, 613.3 + rr))
        q.z()
        return q.recs if s > 0 else reverse(q.recs)

    return o.recs + cup(129.3, 268.2, 288.8) + cup(870.7, 731.8, 711.2)


def half_filled_circle():
    disc = ellipse(120.0, 504.0, 12.25, 12.25, clockwise=True, start=-90)
    o = Outline()
    a = math.degrees(math.acos(-1 / 9.75))
    o.arc((120.0, 504.0), 9.75, 9.75, -a, -360 + a, 2, move=True)
    o.home()
    o.z()
    return disc + o.recs


def book():
    # Front block, the L-shaped band of pages behind it, the diagonal strip
    # that joins them at the top left; the gap between block and band is a
    # notch of the one outline, open at its lower right.
    o = Outline()
    o.m((24.0, 170.0))
    o.l((176.72, 20.0))
    o.l((809.45, 20.0))
    o.arc((809.45, 180.0), 174.55, 160.0, -90, 0, 2)
    o.l((984.0, 780.0))
    o.l((896.72, 860.0))
    o.l((896.72, 130.0))
    o.c((896.72, 113.0), (884.0, 100.0), (866.72, 100.0))
    o.l((230.57, 100.0))
    o.l((143.3, 179.99))
    o.l((678.55, 179.99))
    o.arc((678.55, 299.99), 130.9, 120.0, -90, 0, 1)
    o.l((809.45, 860.0))
    o.arc((678.55, 860.0), 130.9, 120.0, 0, 90, 1)
    o.l((24.0, 980.0))
    o.z()
    return conform(o.recs, l=9, c=6)


def speech_bubble():
    # An ellipse with a tail at its lower left that ends in a rounded point
    # touching y 1000.
    cx, cy, rx, ry = 500.0, 438.4, 500.0, 438.4
    o = Outline()
    o.arc((cx, cy), rx, ry, 137.8, 113.9 + 360, 4, move=True)
    o.l((103.0, 985.0))
    o.c((92.0, 995.0), (84.0, 1003.9), (84.0, 990.0))
    o.l((129.4, 732.7))
    o.z()
    recs = conform(o.recs, l=2, c=6)
    return fit(recs, (0.0, 0.0, 1000.0, 1003.9))


def disc(clockwise=True, start=-90):
    return ellipse(24.0, 24.0, 12.25, 12.25, clockwise=clockwise, start=start)


def exclamation_circle():
    # The disc with the bar and the dot of the mark wound the other way.
    bar = Outline()
    bar.m((22.0, 16.5))
    bar.c((22.0, 16.22), (22.22, 16.0), (22.5, 16.0))
    bar.l((25.5, 16.0))
    bar.c((25.78, 16.0), (26.0, 16.22), (26.0, 16.5))
    bar.l((26.0, 20.5))
    bar.l((25.0, 26.2))
    bar.c((24.9, 27.1), (23.1, 27.1), (23.0, 26.2))
    bar.l((22.0, 20.5))
    bar.l((22.0, 16.5))
    bar.z()
    dot = rounded_rect(22.0, 28.0, 26.0, 32.0, 0.5)
    recs = disc(clockwise=False) + bar.recs + dot
    return conform(recs, l=10, c=14)


def line_meet(p, d, q, e):
    """Intersection of the lines p + s d and q + t e."""
    den = d[0] * e[1] - d[1] * e[0]
    s = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
    return (p[0] + s * d[0], p[1] + s * d[1])


def check_band(a, v, b, w1, w2):
    """The outline of a check mark of two straight arms meeting at v, the
    short arm towards a and the long towards b, w1 and w2 thick."""
    u1 = unit(sub(v, a))
    u2 = unit(sub(b, v))
    n1 = (u1[1], -u1[0])
    n2 = (u2[1], -u2[0])
    # upper side (inner notch) and lower side (outer vertex) of each arm
    a_up = add(a, mul(n1, w1 / 2))
    a_lo = add(a, mul(n1, -w1 / 2))
    b_up = add(b, mul(n2, w2 / 2))
    b_lo = add(b, mul(n2, -w2 / 2))
    notch = line_meet(a_up, u1, b_up, u2)
    outer = line_meet(a_lo, u1, b_lo, u2)
    return [a_up, notch, b_up, b_lo, outer, a_lo]


def check_circle():
    # The disc in four arcs that start at the 45-degree points, so their
    # control points stand out to 10.55 and 37.45; the check mark cut out.
    ring = disc(clockwise=True, start=45)
    pts = check_band((16.9, 24.1), (22.3, 29.5), (31.1, 20.8), 3.35, 3.67)
    mark = reverse(polygon(pts, 0.3))
    return ring + mark


def clock():
    # Ring (outer circle, inner circle cut out) and the hands as one island
    # inside the hole: a hub, a short hand to the left, a long hand up and to
    # the right at 45 degrees with a rounded end.
    ring = ellipse(500.0, 500.0, 500.0, 500.0, clockwise=True, start=-90)
    hole = ellipse(500.0, 500.0, 375.0, 375.0, clockwise=False, start=-90)
    c = (500.0, 500.0)
    hub = 83.5
    o = Outline()
    # short hand, traced clockwise: along its bottom edge out, up, back
    yb, yt = 541.7, 458.3
    xj = 500.0 - math.sqrt(hub * hub - 41.7 * 41.7)
    r = 21.0
    k = r * 0.4477
    o.m((xj, yb))
    o.l((291.7 + r, yb))
    o.c((291.7 + k, yb), (291.7, yb - k), (291.7, yb - r))
    o.l((291.7, yt + r))
    o.c((291.7, yt + k), (291.7 + k, yt), (291.7 + r, yt))
    o.l((xj, yt))
    # hub from the short hand's top round to the long hand's left side
    half = 41.4
    a_hand = -45.0
    off = math.degrees(math.asin(half / hub))
    start = math.degrees(math.atan2(yt - 500.0, xj - 500.0))
    o.arc(c, hub, hub, start, a_hand - off, 1)
    d = (math.cos(math.radians(a_hand)), math.sin(math.radians(a_hand)))
    n = (-d[1], d[0])
    reach = 284.5 - half
    left_end = add(add(c, mul(d, reach)), mul(n, -half))
    right_end = add(add(c, mul(d, reach)), mul(n, half))
    o.l(left_end)
    tip = add(c, mul(d, 284.5))
    kk = half * 0.5523
    o.c(add(left_end, mul(d, kk)), add(tip, mul(n, -kk)), tip)
    o.c(add(tip, mul(n, kk)), add(right_end, mul(d, kk)), right_end)
    o.l(add(c, add(mul(d, math.cos(math.radians(off)) * hub), mul(n, half))))
    end = math.degrees(math.atan2(yb - 500.0, xj - 500.0))
    o.arc(c, hub, hub, a_hand + off, end, 3)
    o.z()
    hands = conform(o.recs, l=6, c=9)
    return ring + hole + hands


def cloud():
    # A flat base, a large lobe left of centre, a lower lobe at the right
    # and a small one at the far left.
    o = Outline()
    o.m((84.4, 409.3))
    o.l((359.5, 409.3))
    o.c((420.0, 409.3), (466.1, 360.0), (466.1, 290.0))
    o.c((466.1, 215.0), (430.0, 157.1), (390.0, 157.1))
    o.c((362.0, 157.1), (338.0, 160.0), (326.6, 163.2))
    o.c((318.0, 105.0), (268.0, 70.7), (203.6, 70.7))
    o.c((132.0, 70.7), (72.0, 135.0), (69.3, 243.8))
    o.c((36.0, 252.0), (13.9, 290.0), (13.9, 328.0))
    o.c((13.9, 372.0), (42.0, 409.3), (84.4, 409.3))
    o.z()
    return fit(conform(o.recs, l=1, c=8), (13.9, 70.7, 466.1, 409.3))


def cog():
    # Eight teeth along the axes and diagonals: tip arcs at radius 482,
    # straight flanks, root arcs at radius 362.6; a round hole at the centre.
    c = (502.0, 502.0)
    tip_r, root_r = 482.0, 362.6
    tip_half = math.degrees(math.asin(62.0 / tip_r))
    root_half = math.degrees(math.asin(94.0 / root_r))
    o = Outline()
    for i in range(8):
        a = -90.0 + 45.0 * i
        p = (c[0] + tip_r * math.cos(math.radians(a - tip_half)), c[1] + tip_r * math.sin(math.radians(a - tip_half)))
        if i == 0:
            o.m(p)
        o.arc(c, tip_r, tip_r, a - tip_half, a + tip_half, 1)
        ra = a + root_half
        o.l((c[0] + root_r * math.cos(math.radians(ra)), c[1] + root_r * math.sin(math.radians(ra))))
        o.arc(c, root_r, root_r, ra, a + 45.0 - root_half, 1)
        nxt = a + 45.0 - tip_half
        o.l((c[0] + tip_r * math.cos(math.radians(nxt)), c[1] + tip_r * math.sin(math.radians(nxt))))
    o.z()
    hole = ellipse(c[0], c[1], 168.6, 168.6, clockwise=False, n=8, start=-90)
    return fit(o.recs + hole, (20.0, 20.0, 984.0, 984.0))


def arrow_down():
    pts = [(21.0, 14.0), (27.0, 14.0), (27.0, 23.0), (32.2, 23.0), (24.0, 34.0), (15.8, 23.0), (21.0, 23.0)]
    recs = polygon(pts, [0.5, 0.5, 0, 0.3, 0.3, 0.3, 0])
    return fit(recs, (15.46, 14.0, 32.54, 34.05))


BOOK = book()
ARROW_LEFT = arrow_left()
ARROW_DOWN = arrow_down()


def icons():
    return [
        ('IconArrowLeft', 'A block arrow pointing left.', ARROW_LEFT),
        ('IconArrowRight', 'The left arrow mirrored about x 500.', mirror_x(ARROW_LEFT, 500)),
        ('IconAtSign', 'An at-sign; both outlines end on their first points without a close.', at_sign()),
        ('IconHeadphones', 'Headphones: the band and two ear cups. Also the mark of attached audio on a page.',
         headphones()),
        ('IconHalfFilledCircle', 'A circle whose left half is a ring and right half solid.', half_filled_circle()),
        ('IconBook', 'A book seen at an angle: the front block and the band of pages behind it.', BOOK),
        ('IconSpeechBubble', 'A speech bubble with its tail at the lower left.', speech_bubble()),
        ('IconExclamationCircle', 'A disc with an exclamation mark cut out: the warning badge.',
         exclamation_circle()),
        ('IconCheckCircle', 'A disc with a check mark cut out: the confirmation badge.', check_circle()),
        ('IconClock', 'A clock: the ring, and the hub with two hands filled inside its hole.', clock()),
        ('IconCloud', 'A cloud in the upper left part of the box.', cloud()),
        ('IconCog', 'A cog wheel of eight teeth with a round hole.', cog()),
        ('IconDocument', "The book's outline, slightly narrower for its height.",
         affine(BOOK, 0.98199, 2.474, 0.98740, 6.294)),
        ('IconArrowDown', 'A small block arrow pointing down.', ARROW_DOWN),
    ]
