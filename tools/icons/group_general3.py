"""Alignment, keyboard, line break, list, envelope, man and minus."""
from geometry import (Outline, conform, fit, lerp, mirror_x, orient, polygon, reverse, rounded_rect)


def text_bar(x0, top, length, clockwise=True):
    # The bar of the alignment icons: 116.06 tall, corners of radius 19.34
    # whose control points lie 0.55 of the radius from their ends.
    return rounded_rect(x0, top, x0 + length, top + 116.06, 19.34, clockwise=clockwise, k=0.55)


def align_justify():
    full = 964.24 - 35.755
    recs = []
    for top in (146.14, 378.27, 610.39, 842.51):
        recs += text_bar(35.755, top, full)
    # The speck of miniature bars above the third bar: a justified and a
    # left-aligned group, traced the other way round.
    for i, length in enumerate((13.987, 21.987, 17.987, 24.0)):
        recs += rounded_rect(60.0, 590.0 + 6 * i, 60.0 + length, 593.0 + 6 * i, 0.5, clockwise=False)
    for i in range(4):
        recs += rounded_rect(204.0, 590.0 + 6 * i, 228.0, 593.0 + 6 * i, 0.5, clockwise=False)
    return recs


def piano_keys():
    frame = rounded_rect(16.667, 20.833, 983.33, 975.0, 126.08, 119.27, clockwise=False)
    x0, x1, y0, y1 = 100.72, 899.27, 259.37, 895.48
    key_top, key_bottom = 299.13, 656.94
    pts = [(x0, y0), (x1, y0), (x1, y1)]
    for gap_left in (689.13, 479.0, 268.84):
        gap_right = gap_left + 42.03
        centre = (gap_left + gap_right) / 2
        k0, k1 = centre - 63.04, centre + 63.04
        pts += [(gap_right, y1), (gap_right, key_bottom), (k1, key_bottom), (k1, key_top), (k0, key_top),
                (k0, key_bottom), (gap_left, key_bottom), (gap_left, y1)]
    pts.append((x0, y1))
    cut = conform(polygon(pts, home=True), l=30)
    band = polygon([(x0, y0), (x1, y0), (x1, key_top), (x0, key_top)], home=True)
    # The band runs with the frame: the framework's smoothing averages the
    # winding over a pixel, and a -1 beside a +1 along the band's top edge
    # would show as a light hairline there.
    return frame + orient(cut, True) + orient(band, False)


def line_break():
    upper = rounded_rect(39.605, 173.16, 39.605 + 732.57, 273.11, 16.66)
    lower = rounded_rect(39.605, 373.07, 39.605 + 599.29, 473.02, 16.66)
    arrow = polygon([(812.37, 125.58), (960.39, 11.749), (960.39, 851.54), (516.44, 851.54), (516.44, 988.25),
                     (222.0, 775.0), (516.44, 569.87), (516.44, 703.58), (812.37, 703.58)],
                    [0, 0, 24.66, 0, 14, 14, 14, 0, 0], home=True)
    arrow = conform(arrow, l=10, c=4)
    # Four small arrowheads at the origin, apart from the drawing; two are
    # the same outline.
    head = polygon([(8.72, -5.0), (8.72, 5.0), (-12.5, 0.0)])
    head3 = polygon([(8.0, -4.0), (8.0, 4.0), (-10.0, 0.0)], home=True)
    head4 = polygon([(8.72, -4.5), (8.72, 4.5), (-11.0, 0.0)], [0, 0, 2.0])
    head4 = conform(head4, l=2, c=2)
    return fit(upper + lower + arrow + head + head + head3 + head4, (-12.5, -5.0, 960.39, 992.0))


def bullet_list():
    recs = []
    for i in range(4):
        top = 20.0 + 275.43 * i
        bottom = top + 137.71
        recs += rounded_rect(20.0, top, 140.5, bottom, 20.09, 22.96)
        recs += rounded_rect(220.83, top, 984.0, bottom, 20.09, 22.96)
    return recs


def envelope():
    flap = polygon([(60.0, 112.0), (84.0, 112.0), (72.0, 124.0)], home=True)
    left = polygon([(60.0, 114.0), (66.0, 120.0), (60.0, 126.0)], home=True)
    right = polygon([(84.0, 114.0), (84.0, 126.0), (78.0, 120.0)], home=True)
    bottom = polygon([(60.0, 128.0), (67.0, 121.0), (72.0, 126.0), (77.0, 121.0), (84.0, 128.0)], home=True)
    return (orient(flap, True) + orient(left, True) + orient(right, True) + orient(bottom, True))


def man():
    # The right half from the middle of the crown down to the bottom right
    # corner; the left half is its mirror image about x 503.6.
    o = Outline()
    o.m((503.6, 95.0))
    o.c((560.0, 90.0), (600.0, 60.0), (625.0, 60.0))
    o.c((640.0, 60.0), (648.0, 66.0), (650.0, 80.0))
    o.l((701.0, 347.3))
    o.l((769.63, 347.3))
    o.c((800.0, 380.0), (760.0, 432.3), (688.38, 432.3))
    o.l((688.38, 500.0))
    o.c((688.38, 545.0), (670.0, 575.0), (647.32, 591.5))
    o.l((647.32, 694.0))
    o.c((700.0, 730.0), (960.0, 760.0), (975.82, 930.0))
    o.l((975.82, 1024.7))
    o.c((975.82, 1036.0), (966.6, 1045.2), (955.32, 1045.2))
    right = o.recs
    left = reverse(mirror_x(right, 503.6))
    # left starts at the mirrored bottom corner and ends at the crown
    out = list(right) + [('l', left[0][1])] + left[1:-1] + [('c',) + left[-1][1:]]
    out.append(('z',))
    out = conform(out, l=10, c=18)
    return fit(out, (31.495, 57.0, 975.82, 1045.2))


def minus():
    # The plus sign's crossbar: its two long edges are cubics whose control
    # points lie on the edge.
    recs = rounded_rect(30.525, 454.47, 969.47, 650.24, 24.7)
    out = []
    cur = None
    for r in recs:
        if r[0] == 'l' and cur is not None and abs(r[1][1] - cur[1]) < 1e-9:
            out.append(('c', lerp(cur, r[1], 1 / 3), lerp(cur, r[1], 2 / 3), r[1]))
        else:
            out.append(r)
        if r[0] in 'ml':
            cur = r[1]
        elif r[0] == 'c':
            cur = r[3]
    return out


def icons():
    return [
        ('IconAlignJustify', 'Four full-width text lines, with a speck of miniature lines above the third.',
         align_justify()),
        ('IconPianoKeys', 'A keyboard of four white and three black keys in a rounded frame.', piano_keys()),
        ('IconLineBreak', 'Two text lines and a return arrow; a speck of small arrowheads at the origin.',
         line_break()),
        ('IconBulletList', 'Four rows of a bullet and a line.', bullet_list()),
        ('IconEnvelope', 'A closed envelope seen from the back, in a small box of its own.', envelope()),
        ('IconMan', 'The head and shoulders of a man in a brimmed hat.', man()),
        ('IconMinus', 'A horizontal bar over the crossbar of the plus sign.', minus()),
    ]
