"""Mortarboard, padlock, page, pencil, plus, curved arrow, text box, drops and tools."""
import math

from geometry import Outline, add, conform, fit, map_points, mul, orient, polygon, reverse


def keyhole(cx, cy, r, half_slot, bottom, corner_r, clockwise=True):
    """A round hole over a slot: four cubics round the top, then the slot's
    sides and its foot with two rounded corners, and a line back."""
    a = math.degrees(math.asin(half_slot / r))
    o = Outline()
    o.arc((cx, cy), r, r, 90 + a, 90 - a + 360, 4, move=True)
    k = corner_r * 0.4477
    o.l((cx + half_slot, bottom - corner_r))
    o.c((cx + half_slot, bottom - k), (cx + half_slot - k, bottom), (cx + half_slot - corner_r, bottom))
    o.l((cx - half_slot + corner_r, bottom))
    o.c((cx - half_slot + k, bottom), (cx - half_slot, bottom - k), (cx - half_slot, bottom - corner_r))
    o.home()
    o.z()
    return o.recs if clockwise else reverse(o.recs)


def mortarboard():
    # The crown, a chevron band below the board; then the board with the
    # cord and the tassel hanging at its left.
    crown = polygon([(207.35, 519.12), (500.0, 697.38), (792.64, 519.12), (792.64, 731.05), (500.0, 909.68),
                     (207.35, 731.05)], home=True)
    edge = lambda x: 304.61 + 0.60922 * x  # noqa: E731  the board's lower-left edge
    o = Outline()
    o.m((500.0, 0.0))
    o.l((0.0, 304.61))
    o.l((115.06, edge(115.06)))
    o.c((80.0, 410.0), (51.272, 450.0), (51.272, 500.0))
    o.l((51.272, 623.47))
    o.l((12.252, 784.84))
    o.l((12.252, 1000.0))
    o.l((90.292, 893.76))
    o.l((168.33, 999.83))
    o.l((168.33, 784.84))
    o.l((129.31, 623.47))
    o.l((129.31, 490.0))
    o.l((199.66, edge(199.66)))
    o.l((500.0, 609.22))
    o.l((1000.0, 304.61))
    o.l((500.0, 0.0))
    o.z()
    board = orient(o.recs, False)
    return conform(orient(crown, True) + board, l=21, c=1)


def lock():
    # Body and shackle as one outline, traced anticlockwise; the shackle's
    # opening and the keyhole clockwise, so both are cut out.
    outer = polygon([(205, 1029), (207, 1029), (207, 1018), (224, 1018), (224, 1029), (226, 1029),
                     (226, 1044), (205, 1044)], [0.6, 0, 6, 6, 0, 0.6, 0.6, 0.6])
    opening = polygon([(211, 1029), (211, 1022), (220, 1022), (220, 1029)], [0, 2, 2, 0], home=True)
    hole = keyhole(215.5, 1034.7, 2.0, 1.0, 1039.5, 0.5)
    return fit(orient(outer, False) + orient(opening, True) + orient(hole, True), (205.0, 1018.0, 226.0, 1044.0))


def page():
    sheet = polygon([(125.75, 79.637), (598.48, 79.637), (598.48, 355.39), (874.23, 355.39), (874.23, 1025.0),
                     (125.75, 1025.0)], [19.7, 0, 19.7, 0, 19.7, 19.7])
    fold = polygon([(637.87, 316.0), (637.87, 79.637), (874.23, 316.0)], [19.7, 0, 0])
    return orient(sheet, True) + orient(fold, False)


def pencil():
    # Point, body and cap along an axis at 45 degrees, 221.9 wide, with gaps
    # of 67 between them; the tip at the lower left.
    tip = (36.0, 957.0)
    u = (math.sqrt(0.5), -math.sqrt(0.5))
    n = (math.sqrt(0.5), math.sqrt(0.5))
    h = 110.95

    def at(s, t):
        return add(add(tip, mul(u, s)), mul(n, t))

    point = polygon([at(239.0, -h), at(-6.0, 0.0), at(239.0, h)], [0, 14.0, 0])
    body = polygon([at(306.0, -h), at(1004.2, -h), at(1004.2, h), at(306.0, h)], home=True)
    cap = polygon([at(1071.2, -h), at(1209.9, -h), at(1209.9, h), at(1071.2, h)], [0, 27.7, 27.7, 0], home=True)
    cap = conform(cap, l=10, c=2)
    recs = orient(cap, True) + orient(body, True) + orient(point, True)
    return fit(recs, (32.0, 32.0, 961.0, 961.0))


def plus():
    # Two arms 195.8 thick crossing square; the eight corners of the arms'
    # ends rounded by 24.7.
    x0, x1, y0, y1 = 30.525, 969.47, 454.66, 650.42
    v0, v1, w0, w1 = 82.903, 1021.8, 402.1, 597.95
    pts = [(w0, v0), (w1, v0), (w1, y0), (x1, y0), (x1, y1), (w1, y1), (w1, v1), (w0, v1), (w0, y1),
           (x0, y1), (x0, y0), (w0, y0)]
    r = 24.7
    return polygon(pts, [r, r, 0, r, r, 0, r, r, 0, r, r, 0])


def curved_arrow():
    head = [(168.0, 1119.7), (179.3, 1128.0), (168.0, 1136.3)]
    o = Outline()
    o.m((168.0, 1124.5))
    from geometry import corner
    for i, v in enumerate(head):
        prev = head[i - 1] if i else (168.0, 1124.5)
        nxt = head[i + 1] if i < 2 else (168.0, 1130.9)
        a, c1, c2, b = corner(prev, v, nxt, 0.5)
        o.l(a)
        o.c(c1, c2, b)
    o.l((168.0, 1130.9))
    o.c((162.0, 1130.9), (158.0, 1132.0), (156.5, 1135.5))
    o.c((157.5, 1129.0), (160.0, 1124.5), (168.0, 1124.5))
    o.z()
    return fit(o.recs, (156.5, 1119.6, 179.31, 1136.3))


def text_box():
    # The frame's outer outline takes in the four handles; its inner outline
    # steps round the parts of the handles inside the frame; the handles'
    # holes; and the letter T, filled again inside the frame.
    ox0, oy0, ox1, oy1 = 56.681, 106.06, 943.31, 992.7
    w = 36.94
    ix0, iy0, ix1, iy1 = ox0 + w, oy0 + w, ox1 - w, oy1 - w
    hh = 55.41
    hx = [ox0 + w / 2, ox1 - w / 2]
    hy = [oy0 + w / 2, oy1 - w / 2]
    L, R = hx[0] - hh, hx[1] + hh
    T, B = hy[0] - hh, hy[1] + hh
    l_in, r_in = hx[0] + hh, hx[1] - hh
    t_in, b_in = hy[0] + hh, hy[1] - hh
    outer = polygon([(L, T), (l_in, T), (l_in, oy0), (r_in, oy0), (r_in, T), (R, T), (R, t_in), (ox1, t_in),
                     (ox1, b_in), (R, b_in), (R, B), (r_in, B), (r_in, oy1), (l_in, oy1), (l_in, B), (L, B),
                     (L, b_in), (ox0, b_in), (ox0, t_in), (L, t_in)], home=True)
    inner = polygon([(l_in, iy0), (r_in, iy0), (r_in, t_in), (ix1, t_in), (ix1, b_in), (r_in, b_in),
                     (r_in, iy1), (l_in, iy1), (l_in, b_in), (ix0, b_in), (ix0, t_in), (l_in, t_in)], home=True)
    holes = []
    for x in (ox0, ix1):
        for y in (oy0, iy1):
            holes += orient(polygon([(x, y), (x + w, y), (x + w, y + w), (x, y + w)], home=True), True)
    o = Outline()
    o.m((130.56, 216.89))
    o.l((869.43, 216.89))
    o.l((869.43, 401.61))
    o.l((832.63, 401.61))
    o.c((832.63, 340.0), (800.0, 290.78), (760.0, 290.78))
    o.l((573.88, 290.78))
    o.l((573.88, 807.98))
    o.c((573.88, 830.0), (600.0, 844.93), (684.71, 844.93))
    o.l((684.71, 881.87))
    o.l((315.28, 881.87))
    o.l((315.28, 844.93))
    o.c((400.0, 844.93), (426.11, 830.0), (426.11, 807.98))
    o.l((426.11, 290.78))
    o.l((240.0, 290.78))
    o.c((200.0, 290.78), (167.36, 340.0), (167.36, 401.61))
    o.l((130.56, 401.61))
    o.z()
    letter = conform(o.recs, l=8, c=10)
    return orient(outer, False) + orient(inner, True) + holes + orient(letter, False)


def drop(point, half_w, height):
    """A drop, point at the top and a round bottom, traced anticlockwise."""
    px, py = point
    bottom = py + height
    mid = bottom - half_w
    o = Outline()
    o.m(point)
    o.c((px - half_w * 0.35, py + height * 0.25), (px - half_w, mid - half_w * 0.7), (px - half_w, mid))
    o.c((px - half_w, mid + half_w * 0.5523), (px - half_w * 0.5523, bottom), (px, bottom))
    o.c((px + half_w * 0.5523, bottom), (px + half_w, mid + half_w * 0.5523), (px + half_w, mid))
    o.c((px + half_w, mid - half_w * 0.7), (px + half_w * 0.35, py + height * 0.25), point)
    o.z()
    return o.recs


def drops():
    large = drop((164.57, 492.47), 7.68, 22.59)
    o = Outline()
    o.m((160.4, 502.09))
    o.c((159.4, 504.5), (158.93, 506.0), (158.93, 507.5))
    o.c((158.93, 509.0), (159.6, 510.6), (161.0, 511.2))
    o.c((161.9, 511.5), (162.9, 511.51), (163.61, 511.2))
    o.c((162.2, 510.6), (161.0, 509.6), (160.5, 507.8))
    o.c((160.2, 506.6), (160.3, 505.0), (160.6, 503.6))
    o.c((160.7, 503.0), (160.6, 502.4), (160.4, 502.09))
    o.z()
    light = orient(o.recs, True)

    def small(recs):
        return map_points(recs, lambda p: (175.5 + (p[0] - 164.57) / 2, 491.0 + (p[1] - 492.47) / 2))

    return large + light + small(large) + small(light)


def tools():
    # The wrench from its head at the upper right to its handle at the lower
    # left; the screwdriver across it in two pieces, the blade at the upper
    # left and the handle at the lower right.
    hc = (747.5, 250.5)
    hr = 238.5
    end = (70.0, 930.0)
    ln = math.hypot(end[0] - hc[0], end[1] - hc[1])
    d = ((end[0] - hc[0]) / ln, (end[1] - hc[1]) / ln)
    n = (-d[1], d[0])
    hw = 103.0

    def pt(s, t):
        return add(add(hc, mul(d, s)), mul(n, t))

    def angle(p):
        return math.degrees(math.atan2(p[1] - hc[1], p[0] - hc[0]))

    join = math.sqrt(hr * hr - hw * hw)
    tip1 = (876.56, 53.336)
    tip2 = (985.65, 245.52)
    mid = ((tip1[0] + tip2[0]) / 2, (tip1[1] + tip2[1]) / 2)
    md = math.hypot(mid[0] - hc[0], mid[1] - hc[1])
    mdir = ((mid[0] - hc[0]) / md, (mid[1] - hc[1]) / md)
    o = Outline()
    start = pt(join, hw)
    o.m(start)
    o.l(pt(ln - 41.0, hw))
    o.c(pt(ln - 18.0, hw), pt(ln, hw - 18.0), pt(ln, hw - 41.0))
    o.l(pt(ln, -hw + 41.0))
    o.c(pt(ln, -hw + 18.0), pt(ln - 18.0, -hw), pt(ln - 41.0, -hw))
    o.l(pt(join, -hw))
    a_minus = angle(pt(join, -hw))
    a_plus = angle(start)
    a2 = angle(tip2)
    a1 = angle(tip1)
    o.arc(hc, hr, hr, a_minus, a2, 2)
    o.l(add(tip2, mul(mdir, -228.0)))
    o.l(add(tip1, mul(mdir, -228.0)))
    o.l(tip1)
    o.arc(hc, hr, hr, a1, a_plus - 360.0, 3)
    o.z()
    wrench = o.recs
    u = (d[1] * -1, d[0]) if d[1] * -1 > 0 else (d[1], -d[0])
    v = (-u[1], u[0])
    sc = add(hc, mul(d, 520.0))

    def sp(s, t):
        return add(add(sc, mul(u, s)), mul(v, t))

    blade = polygon([sp(-480.0, -70.0), sp(-480.0, 70.0), sp(-380.0, 91.5), sp(-300.0, 54.0), sp(-171.0, 54.0),
                     sp(-171.0, -54.0), sp(-300.0, -54.0), sp(-380.0, -91.5)], [20, 20, 0, 0, 0, 0, 0, 0],
                    home=True)
    blade = conform(blade, l=9, c=4)
    handle = polygon([sp(171.0, -105.0), sp(526.0, -102.5), sp(526.0, 102.5), sp(171.0, 105.0)], [0, 20, 20, 0],
                     home=True)
    handle = conform(handle, l=4, c=3)
    recs = orient(wrench, False) + orient(blade, False) + orient(handle, False)
    return fit(recs, (9.0, -3.135, 993.0, 988.0))


def empty():
    return None


def icons():
    return [
        ('IconMortarboard', 'A mortarboard with its tassel hanging at the left.', mortarboard()),
        ('IconLock', 'A closed padlock in a small box of its own.', lock()),
        ('IconPage', 'A page with its top right corner folded down.', page()),
        ('IconPencil', 'A pencil at 45 degrees, point at the lower left, in three pieces.', pencil()),
        ('IconPlus', 'A plus sign whose crossbar the minus bar matches.', plus()),
        ('IconCurvedArrow', 'An arrow curving up and to the right, in a small box of its own.', curved_arrow()),
        ('IconTextBox', 'A serif T in a selection frame with a hollow handle at each corner.', text_box()),
        ('IconDrops', 'A large and a small drop, each with a highlight cut out.', drops()),
        ('IconEmpty', 'The empty table of the set: it holds no outline and is never drawn.', None),
        ('IconTools', 'A wrench and a screwdriver crossing at right angles.', tools()),
    ]
