"""Outline building blocks for the icon tables.

A record is a tuple: ('m', p), ('l', p), ('c', p1, p2, p3), ('z',) with
points as (x, y) tuples in design units, y pointing down. An outline is a
list of records without the end record; the writer adds it.
"""
import math

DIGITS = 4


def rnd(v):
    r = round(v, DIGITS)
    return 0.0 if r == 0 else r


def rp(p):
    return (rnd(p[0]), rnd(p[1]))


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, s):
    return (a[0] * s, a[1] * s)


def length(a):
    return math.hypot(a[0], a[1])


def unit(a):
    n = length(a)
    return (a[0] / n, a[1] / n) if n else (0.0, 0.0)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


class Outline:
    """Collects records; every method returns self so calls chain."""

    def __init__(self):
        self.recs = []
        self.cur = None
        self.start = None

    def m(self, p):
        self.recs.append(('m', p))
        self.cur = self.start = p
        return self

    def l(self, p):
        self.recs.append(('l', p))
        self.cur = p
        return self

    def c(self, p1, p2, p3):
        self.recs.append(('c', p1, p2, p3))
        self.cur = p3
        return self

    def z(self):
        self.recs.append(('z',))
        self.cur = self.start
        return self

    def home(self):
        """An explicit line back to the subpath's first point."""
        return self.l(self.start)

    def straight_c(self, p):
        """A straight edge as a cubic whose control points lie on it."""
        a = self.cur
        return self.c(lerp(a, p, 1 / 3), lerp(a, p, 2 / 3), p)

    def arc(self, centre, rx, ry, a0, a1, n=1, move=False):
        """An elliptical arc from angle a0 to a1 (degrees, y down, so
        positive angles turn clockwise on screen) as n cubics."""
        cx, cy = centre

        def pt(a):
            r = math.radians(a)
            return (cx + rx * math.cos(r), cy + ry * math.sin(r))

        def tan(a):
            r = math.radians(a)
            return (-rx * math.sin(r), ry * math.cos(r))

        if move:
            self.m(pt(a0))
        step = (a1 - a0) / n
        k = 4.0 / 3.0 * math.tan(math.radians(step) / 4)
        for i in range(n):
            s = a0 + step * i
            e = s + step
            p0, p3 = pt(s), pt(e)
            t0, t3 = tan(s), tan(e)
            k_rad = k  # tangents are per radian already
            self.c(add(p0, mul(t0, k_rad)), sub(p3, mul(t3, k_rad)), p3)
        return self

    def extend(self, recs):
        for r in recs:
            getattr(self, r[0])(*r[1:])
        return self


def corner(prev, v, nxt, r):
    """A corner at v between edges from prev and to nxt, rounded by a circular
    arc of radius r as one cubic: (entry point, c1, c2, exit point)."""
    d1 = unit(sub(prev, v))
    d2 = unit(sub(nxt, v))
    cosang = max(-1.0, min(1.0, d1[0] * d2[0] + d1[1] * d2[1]))
    phi = math.acos(cosang)  # interior angle
    t = r / math.tan(phi / 2)
    sweep = math.pi - phi
    k = 4.0 / 3.0 * math.tan(sweep / 4) * r
    a = add(v, mul(d1, t))
    b = add(v, mul(d2, t))
    return a, add(a, mul(d1, -k)), add(b, mul(d2, -k)), b


def polygon(points, radii=None, close=True, home=False, entry=False):
    """A polygon whose corners are rounded by one cubic each where the radius
    is above zero: m, one line per corner (the one back to a sharp first
    corner only with home), one cubic per rounded corner, z."""
    n = len(points)
    if radii is None:
        radii = [0] * n
    elif not isinstance(radii, (list, tuple)):
        radii = [radii] * n
    cs = [corner(points[i - 1], points[i], points[(i + 1) % n], radii[i]) if radii[i] else None
          for i in range(n)]
    o = Outline()
    if entry and cs[0]:
        # Starts where the first corner begins, so the close draws the edge
        # into it.
        a, c1, c2, b = cs[0]
        o.m(a)
        o.c(c1, c2, b)
        for i in range(1, n):
            a, c1, c2, b = cs[i] if cs[i] else (points[i],) * 4
            o.l(a)
            if cs[i]:
                o.c(c1, c2, b)
        if home:
            o.l(cs[0][0])
        if close:
            o.z()
        return o.recs
    o.m(cs[0][3] if cs[0] else points[0])
    for i in list(range(1, n)) + [0]:
        if cs[i]:
            a, c1, c2, b = cs[i]
            o.l(a)
            o.c(c1, c2, b)
        elif i != 0 or home:
            o.l(points[i])
    if close:
        o.z()
    return o.recs


def rounded_rect(x0, y0, x1, y1, rx, ry=None, clockwise=True, home=True, k=0.5523):
    """A rectangle with elliptical corners of one cubic each: m, 4 cubics, 4
    lines (3 without home, the close drawing the left edge), z. It starts on
    the left edge just below the top left corner."""
    ry = rx if ry is None else ry
    o = Outline()
    o.m((x0, y0 + ry))
    o.c((x0, y0 + ry * (1 - k)), (x0 + rx * (1 - k), y0), (x0 + rx, y0))
    o.l((x1 - rx, y0))
    o.c((x1 - rx * (1 - k), y0), (x1, y0 + ry * (1 - k)), (x1, y0 + ry))
    o.l((x1, y1 - ry))
    o.c((x1, y1 - ry * (1 - k)), (x1 - rx * (1 - k), y1), (x1 - rx, y1))
    o.l((x0 + rx, y1))
    o.c((x0 + rx * (1 - k), y1), (x0, y1 - ry * (1 - k)), (x0, y1 - ry))
    if home:
        o.l((x0, y0 + ry))
    o.z()
    return o.recs if clockwise else reverse(o.recs)


def ellipse(cx, cy, rx, ry, clockwise=True, n=4, start=0.0, close=True):
    o = Outline()
    end = start + 360 if clockwise else start - 360
    o.arc((cx, cy), rx, ry, start, end, n, move=True)
    if close:
        o.z()
    return o.recs


def rect(x0, y0, x1, y1, clockwise=True, home=False):
    pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    if not clockwise:
        pts = [pts[0]] + pts[:0:-1]
    return polygon(pts, home=home)


# --- transforms -----------------------------------------------------------

def map_points(recs, f):
    out = []
    for r in recs:
        out.append((r[0],) + tuple(f(p) for p in r[1:]))
    return out


def translate(recs, dx, dy):
    return map_points(recs, lambda p: (p[0] + dx, p[1] + dy))


def scale(recs, s, centre=(0.0, 0.0), sy=None):
    sy = s if sy is None else sy
    cx, cy = centre
    return map_points(recs, lambda p: (cx + (p[0] - cx) * s, cy + (p[1] - cy) * sy))


def mirror_x(recs, x):
    return map_points(recs, lambda p: (2 * x - p[0], p[1]))


def mirror_y(recs, y):
    return map_points(recs, lambda p: (p[0], 2 * y - p[1]))


def half_turn(recs, cx, cy):
    return map_points(recs, lambda p: (2 * cx - p[0], 2 * cy - p[1]))


def affine(recs, ax, bx, ay, by):
    return map_points(recs, lambda p: (ax * p[0] + bx, ay * p[1] + by))


def rotate(recs, deg, centre):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    cx, cy = centre
    return map_points(recs, lambda p: (cx + (p[0] - cx) * c - (p[1] - cy) * s,
                                        cy + (p[0] - cx) * s + (p[1] - cy) * c))


def reverse(recs):
    """The same subpaths traced the other way round. An open subpath that
    ends with a line back to its first point keeps that form: it starts
    where that line began and ends with a line back there."""
    out = []
    for sub in subpaths(recs):
        closed = sub[-1][0] == 'z'
        body = sub[:-1] if closed else sub
        homing = (not closed and len(body) > 2 and body[-1][0] == 'l'
                  and length(sub_points(body[-1][1], body[0][1])) < 1e-9)
        if homing:
            body = body[:-1]
        pts = [body[0][1]]
        segs = []
        for r in body[1:]:
            segs.append(r)
            pts.append(r[-1])
        o = [('m', pts[-1])]
        for i in range(len(segs) - 1, -1, -1):
            r = segs[i]
            if r[0] == 'l':
                o.append(('l', pts[i]))
            else:
                o.append(('c', r[2], r[1], pts[i]))
        if homing:
            o.append(('l', pts[-1]))
        if closed:
            o.append(('z',))
        out.extend(o)
    return out


def sub_points(a, b):
    return (a[0] - b[0], a[1] - b[1])


def subpaths(recs):
    subs = []
    for r in recs:
        if r[0] == 'm':
            subs.append([])
        subs[-1].append(r)
    return subs


def points(recs):
    for r in recs:
        for p in r[1:]:
            yield p


def bounds(recs):
    ps = list(points(recs))
    xs = [p[0] for p in ps]
    ys = [p[1] for p in ps]
    return (min(xs), min(ys), max(xs), max(ys))


def fit(recs, box):
    """Stretches the outline so that its bounds (control points included)
    become the box exactly."""
    x0, y0, x1, y1 = bounds(recs)
    X0, Y0, X1, Y1 = box
    ax = (X1 - X0) / (x1 - x0)
    ay = (Y1 - Y0) / (y1 - y0)
    return affine(recs, ax, X0 - ax * x0, ay, Y0 - ay * y0)


def counts(recs):
    c = {'m': 0, 'l': 0, 'c': 0, 'z': 0}
    for r in recs:
        c[r[0]] += 1
    return c


def split_cubic(p0, r, t=0.5):
    p1, p2, p3 = r[1], r[2], r[3]
    a = lerp(p0, p1, t)
    b = lerp(p1, p2, t)
    c = lerp(p2, p3, t)
    d = lerp(a, b, t)
    e = lerp(b, c, t)
    f = lerp(d, e, t)
    return ('c', a, d, f), ('c', e, c, p3)


def _segments(recs):
    """(index, start point, record) of every line and curve."""
    cur = start = None
    for i, r in enumerate(recs):
        if r[0] == 'm':
            cur = start = r[1]
        elif r[0] in 'lc':
            yield i, cur, r
            cur = r[-1]
        elif r[0] == 'z':
            cur = start


def conform(recs, l=None, c=None):
    """Meets record counts without changing the drawing: splits the longest
    lines into collinear pieces and the longest curves in two, and turns
    surplus lines into straight cubics when curves are short."""
    recs = list(recs)
    while True:
        k = counts(recs)
        if c is not None and k['c'] < c and l is not None and k['l'] > l:
            segs = [(length(sub(r[1], p0)), i, p0, r) for i, p0, r in _segments(recs) if r[0] == 'l']
            _, i, p0, r = max(segs)
            recs[i] = ('c', lerp(p0, r[1], 1 / 3), lerp(p0, r[1], 2 / 3), r[1])
            continue
        if c is not None and k['c'] < c:
            # Curves whose control points set the bounds are split last, so
            # that splitting keeps the bounds.
            b = bounds(recs)

            def on_bounds(r):
                return any(abs(p[0] - b[0]) < 1e-9 or abs(p[0] - b[2]) < 1e-9 or abs(p[1] - b[1]) < 1e-9
                           or abs(p[1] - b[3]) < 1e-9 for p in r[1:3])

            segs = [(not on_bounds(r), length(sub(r[3], p0)), i, p0, r) for i, p0, r in _segments(recs)
                    if r[0] == 'c']
            _, _, i, p0, r = max(segs)
            a, b2 = split_cubic(p0, r)
            recs[i:i + 1] = [a, b2]
            continue
        if l is not None and k['l'] < l:
            segs = [(length(sub(r[1], p0)), i, p0, r) for i, p0, r in _segments(recs) if r[0] == 'l']
            _, i, p0, r = max(segs)
            recs[i:i + 1] = [('l', lerp(p0, r[1], 0.5)), r]
            continue
        break
    k = counts(recs)
    if (l is not None and k['l'] != l) or (c is not None and k['c'] != c):
        raise ValueError('cannot meet counts l=%s c=%s from %s' % (l, c, k))
    return recs


def rounded(recs):
    return [(r[0],) + tuple(rp(p) for p in r[1:]) for r in recs]


def area(recs):
    """Signed area of the flattened outline; positive is clockwise on
    screen (y pointing down)."""
    total = 0.0
    pts = []
    for r in recs:
        if r[0] == 'm':
            pts.append([r[1]])
        elif r[0] == 'l':
            pts[-1].append(r[1])
        elif r[0] == 'c':
            p0 = pts[-1][-1]
            for i in range(1, 9):
                t = i / 8
                u = 1 - t
                pts[-1].append(tuple(u ** 3 * p0[j] + 3 * u * u * t * r[1][j] + 3 * u * t * t * r[2][j]
                                     + t ** 3 * r[3][j] for j in range(2)))
    for poly in pts:
        for i in range(len(poly)):
            a = poly[i]
            b = poly[(i + 1) % len(poly)]
            total += a[0] * b[1] - b[0] * a[1]
    return total / 2


def orient(recs, clockwise=True):
    """The outline turned to run clockwise (or anticlockwise) on screen."""
    return recs if (area(recs) > 0) == clockwise else reverse(recs)


def drawn_extent(recs, steps=200):
    """The extent of the outline itself (curves sampled finely), not of the
    control points."""
    xs, ys = [], []
    cur = None
    for r in recs:
        if r[0] in 'ml':
            cur = r[1]
            xs.append(cur[0])
            ys.append(cur[1])
        elif r[0] == 'c':
            p0 = cur
            for i in range(1, steps + 1):
                t = i / steps
                u = 1 - t
                xs.append(u ** 3 * p0[0] + 3 * u * u * t * r[1][0] + 3 * u * t * t * r[2][0] + t ** 3 * r[3][0])
                ys.append(u ** 3 * p0[1] + 3 * u * u * t * r[1][1] + 3 * u * t * t * r[2][1] + t ** 3 * r[3][1])
            cur = r[3]
    return (min(xs), min(ys), max(xs), max(ys))


def centre_drawn(recs, cx=500.0, cy=552.36):
    """Moves the outline so that the middle of its drawn extent is at
    (cx, cy)."""
    x0, y0, x1, y1 = drawn_extent(recs)
    return translate(recs, cx - (x0 + x1) / 2, cy - (y0 + y1) / 2)


def fit_drawn(recs, box):
    """Stretches the outline so that its drawn extent becomes the box."""
    x0, y0, x1, y1 = drawn_extent(recs)
    X0, Y0, X1, Y1 = box
    ax = (X1 - X0) / (x1 - x0)
    ay = (Y1 - Y0) / (y1 - y0)
    return affine(recs, ax, X0 - ax * x0, ay, Y0 - ay * y0)


def fit_drawn_within(recs, box, rounds=8):
    """Like fit_drawn, with the control points pulled inside the box, so that
    the bounds over all points and the drawn extent coincide."""
    X0, Y0, X1, Y1 = box
    for _ in range(rounds):
        recs = fit_drawn(recs, box)
        recs = [r if r[0] != 'c' else ('c',) + tuple((min(max(p[0], X0), X1), min(max(p[1], Y0), Y1))
                                                     for p in r[1:]) for r in recs]
    return fit_drawn(recs, box)


def fit_centred(recs, box, cx=500.0, cy=552.36):
    """Stretches the outline so that, moved to centre its drawn extent on
    (cx, cy), its bounds over all points are the box (as nearly as the
    stretch allows)."""
    target = box
    out = recs
    for _ in range(6):
        out = centre_drawn(fit(recs, target), cx, cy)
        b = bounds(out)
        target = tuple(t + (w - g) for t, w, g in zip(target, box, b))
    return out
