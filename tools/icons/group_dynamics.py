"""The dynamic marks: five letters, f, m, p, s and z, each drawn once and
moved into every mark that holds it. Letters that meet are merged into one
outline. No close records: each subpath ends with a line back to its first
point. Letter bodies run clockwise on screen, the p's counters against them."""
from geometry import (Outline, conform, fit, fit_drawn, half_turn, lerp, orient, split_cubic, subpaths,
                      translate)

F_BAR_TOP, F_BAR_BOTTOM = 434.07, 464.09
F_BAR_LEFT, F_BAR_RIGHT = 409.72, 632.08
F_BOUNDS = (288.47, 237.57, 711.52, 867.15)


def _bez(p0, r, t):
    u = 1 - t
    return tuple(u ** 3 * p0[k] + 3 * u * u * t * r[1][k] + 3 * u * t * t * r[2][k] + t ** 3 * r[3][k]
                 for k in range(2))


def _split_at_y(p0, r, y):
    """A cubic from p0 cut where it crosses the height y: (before, after)."""
    a, b = 0.0, 1.0
    fa = _bez(p0, r, a)[1] - y
    for _ in range(80):
        m = (a + b) / 2
        fm = _bez(p0, r, m)[1] - y
        if (fa <= 0) == (fm <= 0):
            a, fa = m, fm
        else:
            b = m
    first, second = split_cubic(p0, r, (a + b) / 2)
    first = first[:3] + ((first[3][0], y),)
    return first, second, (first[3][0], y)


def _f_halves():
    """The f without its bar as the part from the left edge of the stem at
    the bar's top, over the upper hook and ball, down to the right edge at
    the bar's top; and the part from the right edge at the bar's bottom
    round the lower hook and ball up to the left edge at the bar's bottom.
    The f without its bar is its own half turn about (500, 552.36)."""
    a = (456.5, 552.36)
    half = [
        ('c', (466.0, 505.0), (474.0, 455.0), (484.0, 405.0)),
        ('c', (494.0, 350.0), (518.0, 296.0), (565.0, 262.0)),
        ('c', (590.0, 245.0), (615.0, 237.57), (639.3, 237.57)),
        ('c', (672.0, 237.57), (711.5, 262.0), (711.5, 312.3)),
        ('c', (711.5, 336.0), (692.0, 355.8), (668.0, 355.8)),
        ('c', (644.0, 355.8), (624.5, 336.0), (624.5, 312.3)),
        ('c', (624.5, 296.0), (632.0, 284.0), (644.0, 276.0)),
        ('c', (620.0, 272.0), (590.0, 285.0), (575.0, 320.0)),
        ('c', (563.0, 350.0), (558.0, 400.0), (555.0, 440.0)),
        ('c', (552.0, 480.0), (548.0, 520.0), (543.5, 552.36)),
    ]
    whole = [('m', a)] + half + half_turn(half, 500.0, 552.36)
    whole = fit(whole, F_BOUNDS)
    # cut at the bar: the left edge's first curve crosses both heights, the
    # right edge's curves each one
    segs = []
    cur = whole[0][1]
    for r in whole[1:]:
        segs.append((cur, r))
        cur = r[3]
    p0, r0 = segs[0]
    below_bar, rest, left_bottom = _split_at_y(p0, r0, F_BAR_BOTTOM)
    _, above_bar, left_top = _split_at_y(left_bottom, rest, F_BAR_TOP)
    p8, r8 = segs[8]
    upper_end, _, right_top = _split_at_y(p8, r8, F_BAR_TOP)
    p9, r9 = segs[9]
    _, lower_start, right_bottom = _split_at_y(p9, r9, F_BAR_BOTTOM)
    upper = [above_bar] + [r for _, r in segs[1:8]] + [upper_end]
    lower = [lower_start] + [r for _, r in segs[10:]] + [below_bar]
    return (left_top, upper, right_top), (right_bottom, lower, left_bottom)


def f_letter(dx=0.0, curves=37):
    """The f moved dx: one subpath from the stem's left edge at the bar's
    bottom, round the bar's left end, over the top, round the bar's right
    end, round the bottom; the line back to the start of no length."""
    (lt, upper, rt), (rb, lower, lb) = _f_halves()
    o = [('m', lb), ('l', (F_BAR_LEFT, F_BAR_BOTTOM)), ('l', (F_BAR_LEFT, F_BAR_TOP)), ('l', lt)]
    o += upper
    o += [('l', (F_BAR_RIGHT, F_BAR_TOP)), ('l', (F_BAR_RIGHT, F_BAR_BOTTOM)), ('l', rb)]
    o += lower
    o = _conform_body(o, curves)
    o.append(('l', lb))
    return translate(o, dx, 0.0)


def _conform_body(recs, curves):
    """Splits curves (keeping the lines) until there are as many as asked;
    the longest curve of the upper half goes first, so a 38th splits a curve
    of the upper ball."""
    return conform(recs, c=curves)


def f_row(offsets, bar_right=None):
    """Several f's whose bars run into one: one subpath from the bar's lower
    left corner, its last line the last piece of the bar's lower edge."""
    (lt, upper, rt), (rb, lower, lb) = _f_halves()
    left = F_BAR_LEFT + offsets[0]
    right = F_BAR_RIGHT + offsets[-1] if bar_right is None else bar_right
    o = [('m', (left, F_BAR_BOTTOM)), ('l', (left, F_BAR_TOP))]
    for i, dx in enumerate(offsets):
        o.append(('l', (lt[0] + dx, lt[1])))
        o += translate([('m', (0, 0))] + upper, dx, 0.0)[1:]
    o += [('l', (right, F_BAR_TOP)), ('l', (right, F_BAR_BOTTOM))]
    for i, dx in enumerate(reversed(offsets)):
        o.append(('l', (rb[0] + dx, rb[1])))
        o += translate([('m', (0, 0))] + lower, dx, 0.0)[1:]
    o.append(('l', (left, F_BAR_BOTTOM)))
    return conform(o[:-1], c=37 * len(offsets) + 1) + o[-1:]


P_BOUNDS = (318.31, 337.23, 681.68, 767.48)


def p_body(short=False):
    """The p's body as placed alone: the entry stroke's cut, over the crest
    to the notch, round the bowl back into the stem, down the stem's right
    edge, round the serif, up the stem's left edge and under the entry
    stroke back to the cut."""
    if short:
        cut_low, cut_high = (626.76 - 232.0, 445.55), (600.15 - 232.0, 434.15)
        entry = [('c', (375.0, 400.0), (400.0, 337.23), (430.0, 337.23))]
        under = ('c', (440.0, 410.0), (410.0, 440.0), cut_low)
    else:
        cut_low, cut_high = (374.94, 494.26), (348.33, 483.36)
        entry = [('c', (352.0, 420.0), (385.0, 337.23), (430.0, 337.23))]
        under = ('c', (430.0, 425.0), (400.0, 470.0), cut_low)
    o = [('m', cut_low), ('l', cut_high)] + entry + [
        ('c', (462.0, 337.23), (495.0, 350.0), (517.48, 368.02)),
        ('c', (540.0, 345.0), (570.0, 337.23), (605.7, 337.23)),
        ('c', (650.0, 337.23), (681.68, 390.0), (681.68, 443.65)),
        ('c', (681.68, 560.0), (600.0, 641.38), (535.3, 641.38)),
        ('c', (508.0, 641.38), (488.0, 632.0), (476.43, 615.69)),
        ('l', (452.14, 737.13)),
        ('l', (511.4, 737.13)),
        ('l', (511.4, 767.48)),
        ('l', (318.31, 767.48)),
        ('l', (318.31, 737.13)),
        ('l', (380.26, 737.13)),
        ('l', (447.16, 402.6)),
        under,
    ]
    return o


def p_counter(curves=12):
    o = [('m', (546.0, 368.02)), ('l', (494.0, 598.0)),
         ('c', (498.0, 606.0), (506.0, 608.69), (518.0, 608.69)),
         ('c', (575.0, 608.69), (605.66, 530.0), (605.66, 450.0)),
         ('c', (605.66, 400.0), (585.0, 368.02), (560.0, 368.02)),
         ('c', (555.0, 368.02), (550.0, 368.02), (546.0, 368.02))]
    o = fit_drawn(o, (488.59, 368.02, 605.66, 608.69))
    o = conform(o, c=curves)
    return orient(o + [('l', o[0][1])], False)


def p_letter(dx=0.0, short=False, counter_curves=12, curves=21):
    body = p_body(short)
    if curves:
        body = conform(body, c=curves)
    body = orient(body + [('l', body[0][1])], True)
    return translate(body, dx, 0.0), translate(p_counter(counter_curves), dx, 0.0)


def m_letter(dx=0.0, dy=0.0):
    def s(k, y):
        return k + 0.2 * (636.71 - y)
    s1, s2, s3 = 137.94, 280.48, 422.98
    w = 71.84
    o = [('m', (112.86, 494.26)), ('l', (86.26, 483.36)),
         ('c', (96.0, 420.0), (160.0, 337.23), (218.9, 337.23)),
         ('c', (245.0, 337.23), (258.0, 352.0), (s(s1 + w, 368.02), 368.02)),
         ('c', (285.0, 345.0), (325.0, 337.23), (358.0, 337.23)),
         ('c', (385.0, 337.23), (400.0, 352.0), (s(s2 + w, 368.02), 368.02)),
         ('c', (428.0, 345.0), (468.0, 337.23), (500.6, 337.23)),
         ('c', (535.0, 337.23), (s(s3 + w, 400.0), 370.0), (s(s3 + w, 420.0), 420.0)),
         ('l', (s(s3 + w, 575.0), 575.0)),
         ('c', (s(s3 + w, 600.0) - 2.0, 600.0), (515.0, 604.0), (535.0, 598.0)),
         ('c', (560.0, 588.0), (575.0, 530.0), (579.24, 484.14)),
         ('l', (605.85, 495.82)),
         ('c', (603.0, 575.0), (580.0, 641.38), (525.0, 641.38)),
         ('c', (470.0, 641.38), (440.0, 615.0), (s(s3, 575.0), 575.0)),
         ('l', (s(s3, 420.0), 420.0)),
         ('c', (455.0, 380.0), (405.0, 380.0), (s(s2 + w, 420.0), 420.0)),
         ('l', (s2 + w, 636.71)),
         ('l', (s2, 636.71)),
         ('l', (s(s2, 420.0), 420.0)),
         ('c', (312.0, 380.0), (262.0, 380.0), (s(s1 + w, 420.0), 420.0)),
         ('l', (s1 + w, 636.71)),
         ('l', (s1, 636.71)),
         ('l', (s(s1, 420.0), 420.0)),
         ('c', (170.0, 450.0), (135.0, 480.0), (112.86, 494.26))]
    o = conform(o, c=37)
    o = orient(o + [('l', o[0][1])], True)
    return translate(o, dx, dy)


S_BOUNDS = (111.72, 429.89, 353.09, 737.15)


def s_letter():
    c = ((S_BOUNDS[0] + S_BOUNDS[2]) / 2, (S_BOUNDS[1] + S_BOUNDS[3]) / 2)
    a = (c[0] - 58.0, c[1])
    half = [
        ('c', (150.0, 565.0), (126.0, 535.0), (126.0, 500.0)),
        ('c', (126.0, 455.0), (195.0, 429.89), (264.1, 429.89)),
        ('c', (315.0, 429.89), (353.09, 450.0), (353.09, 480.0)),
        ('c', (353.09, 505.0), (337.0, 525.67), (315.0, 525.67)),
        ('c', (293.0, 525.67), (277.0, 510.0), (277.0, 490.0)),
        ('c', (277.0, 478.0), (266.0, 466.0), (248.0, 466.0)),
        ('c', (222.0, 466.0), (200.0, 478.0), (200.0, 500.0)),
        ('c', (200.0, 535.0), (262.0, 555.0), (c[0] + 58.0, c[1])),
    ]
    o = [('m', a)] + half + half_turn(half, c[0], c[1])
    o = fit(o, S_BOUNDS)
    o = conform(o, c=40)
    return orient(o + [('l', o[0][1])], True)


def z_letter():
    o = [('m', (668.57, 434.07)), ('l', (888.27, 434.07)), ('l', (888.27, 477.4)), ('l', (695.94, 659.31)),
         ('c', (725.0, 688.0), (762.0, 694.0), (792.0, 688.0)),
         ('c', (812.0, 684.0), (828.0, 676.0), (834.0, 662.0)),
         ('c', (838.0, 650.0), (826.0, 642.0), (812.0, 642.0)),
         ('c', (792.0, 642.0), (776.0, 628.0), (776.0, 610.0)),
         ('c', (776.0, 592.0), (792.0, 578.0), (812.0, 578.0)),
         ('c', (850.0, 578.0), (878.0, 612.0), (878.0, 660.0)),
         ('c', (878.0, 715.0), (845.0, 748.05), (800.0, 748.05)),
         ('c', (760.0, 748.05), (735.0, 731.0), (700.0, 731.0)),
         ('c', (670.0, 731.0), (640.0, 729.37), (620.0, 729.37)),
         ('l', (584.18, 729.37)), ('l', (584.18, 715.36)), ('l', (786.4, 499.44)), ('l', (700.0, 499.44)),
         ('c', (690.0, 505.0), (676.0, 515.0), (673.13, 529.47)),
         ('l', (649.56, 529.47)), ('l', (668.57, 434.07))]
    o = conform(o, c=22)
    return orient(o + [('l', o[0][1])], True)


# --- merging a p's entry stroke into the bowl of the p before it ------------

def _segments(recs):
    out = []
    cur = None
    for r in recs:
        if r[0] == 'm':
            cur = r[1]
        else:
            out.append((cur, r))
            cur = r[-1]
    return out


def _point(seg, t):
    p0, r = seg
    return lerp(p0, r[1], t) if r[0] == 'l' else _bez(p0, r, t)


def _cut(seg, t0, t1):
    """The record of the part of a segment between two parameters."""
    p0, r = seg
    if r[0] == 'l':
        return ('l', lerp(p0, r[1], t1))
    if t0 > 0:
        _, r = split_cubic(p0, r, t0)
        p0 = _point(seg, t0)
        t1 = (t1 - t0) / (1 - t0)
    if t1 < 1:
        r, _ = split_cubic(p0, r, t1)
    return r


def _crossings(a, b, n=200):
    """(index in a, t, index in b, s) of every crossing of two outlines."""
    import math
    out = []
    pa = [[_point(s, k / n) for k in range(n + 1)] for s in a]
    pb = [[_point(s, k / n) for k in range(n + 1)] for s in b]
    for i, la in enumerate(pa):
        for j, lb in enumerate(pb):
            for k in range(n):
                p, q = la[k], la[k + 1]
                for m in range(n):
                    u, v = lb[m], lb[m + 1]
                    d = (q[0] - p[0]) * (v[1] - u[1]) - (q[1] - p[1]) * (v[0] - u[0])
                    if abs(d) < 1e-12:
                        continue
                    t = ((u[0] - p[0]) * (v[1] - u[1]) - (u[1] - p[1]) * (v[0] - u[0])) / d
                    s = ((u[0] - p[0]) * (q[1] - p[1]) - (u[1] - p[1]) * (q[0] - p[0])) / d
                    if 0 <= t < 1 and 0 <= s < 1:
                        out.append((i, (k + t) / n, j, (m + s) / n))
    del math
    return out


def _refine(sa, t, sb, s):
    for _ in range(60):
        h = 1e-7
        pa, pb = _point(sa, t), _point(sb, s)
        da = [(_point(sa, min(t + h, 1))[k] - pa[k]) / h for k in range(2)]
        db = [(_point(sb, min(s + h, 1))[k] - pb[k]) / h for k in range(2)]
        # solve pa + da dt = pb + db ds
        det = da[0] * (-db[1]) - da[1] * (-db[0])
        if abs(det) < 1e-12:
            break
        rx, ry = pb[0] - pa[0], pb[1] - pa[1]
        dt = (rx * (-db[1]) - ry * (-db[0])) / det
        ds = (da[0] * ry - da[1] * rx) / det
        t, s = min(max(t + dt, 0.0), 1.0), min(max(s + ds, 0.0), 1.0)
    return t, s


def merge(a, b):
    """One outline round two clockwise outlines that cross twice: a from its
    start to where it enters b, b round to where it leaves a, and a on to
    its end. Both end with their line home; the result keeps a's."""
    sa, sb = _segments(a[:-1]), _segments(b[:-1])
    xs = sorted(_crossings(sa, sb))
    (i1, t1, j1, s1), (i2, t2, j2, s2) = xs[0], xs[-1]
    t1, s1 = _refine(sa[i1], t1, sb[j1], s1)
    t2, s2 = _refine(sa[i2], t2, sb[j2], s2)
    out = [a[0]] + [r for _, r in sa[:i1]] + [_cut(sa[i1], 0.0, t1)]
    # b from the first crossing forward (round its start) to the second
    k = j1
    first = True
    while True:
        start = s1 if first else 0.0
        if k == j2 and not first or (k == j2 and first and s2 > s1):
            out.append(_cut(sb[k], start, s2))
            break
        out.append(_cut(sb[k], start, 1.0))
        first = False
        k = (k + 1) % len(sb)
    out.append(_cut(sa[i2], t2, 1.0))
    out += [r for _, r in sa[i2 + 1:]]
    out.append(a[-1])
    return out


def _conform_merged(recs, l, c):
    body = conform(recs[:-1], l=l - 1, c=c)
    return body + recs[-1:]


def icons():
    pp_left, pp_left_counter = p_letter(-149.95, counter_curves=10, curves=0)
    pp_right, pp_right_counter = p_letter(149.95, curves=0)
    ppp_left, ppp_left_counter = p_letter(-294.95, counter_curves=10, curves=0)
    ppp_mid, ppp_mid_counter = p_letter(4.94, curves=0)
    ppp_right, ppp_right_counter = p_letter(294.96, curves=0)
    mp_p, mp_counter = p_letter(232.06, short=True, counter_curves=10)
    p_body_, p_counter_ = p_letter()
    pp = _conform_merged(merge(pp_left, pp_right), 16, 37)
    ppp = _conform_merged(merge(merge(ppp_left, ppp_mid), ppp_right), 23, 53)
    return [
        ('IconDynamicF', 'The dynamic mark f.', f_letter()),
        ('IconDynamicFF', 'The dynamic mark ff: two f\'s whose bars run into one.', f_row([-111.94, 111.94])),
        ('IconDynamicFFF', 'The dynamic mark fff: three f\'s whose bars run into one.',
         f_row([-223.5, 0.0, 223.5], 856.33)),
        ('IconDynamicMF', 'The dynamic mark mf: the f, then the m.',
         f_letter(193.85, 38) + m_letter(8.37, 92.66)),
        ('IconDynamicMP', 'The dynamic mark mp: the m, the p\'s body with its shorter entry stroke, its counter.',
         m_letter() + mp_p + mp_counter),
        ('IconDynamicP', 'The dynamic mark p: the body, then its counter.', p_body_ + p_counter_),
        ('IconDynamicPP', 'The dynamic mark pp: the two counters, then the two bodies as one outline.',
         pp_left_counter + pp_right_counter + pp),
        ('IconDynamicPPP', 'The dynamic mark ppp: the right counter, the three bodies as one outline, the '
                           'middle and left counters.', ppp_right_counter + ppp + ppp_mid_counter + ppp_left_counter),
        ('IconDynamicSFZ', 'The dynamic mark sfz: the z, the f, the s.',
         z_letter() + f_letter(-13.31, 38) + s_letter()),
    ]


del subpaths
