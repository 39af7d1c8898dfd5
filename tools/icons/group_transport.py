"""Transport and volume pictograms."""
import math

from geometry import Outline, fit, mirror_x, polygon, rounded_rect


def triangle_left(back_x, top_y, bottom_y, depth):
    mid = (top_y + bottom_y) / 2
    return (back_x - depth, mid), (back_x, top_y), (back_x, bottom_y)


def edge_y(tip, corner_pt, x):
    """y of the straight edge from tip to corner_pt at x."""
    t = (x - tip[0]) / (corner_pt[0] - tip[0])
    return tip[1] + (corner_pt[1] - tip[1]) * t


def fast_backward():
    # Two short triangles (edges at 38 degrees, depth 0.64 of the back
    # edge), the right one moved 411.1 so that its tip enters the left one:
    # their union as one outline, with a short collinear piece at each place
    # where an edge meets the left triangle's back edge.
    tip, top, bottom = triangle_left(513.4, 203.6, 901.2, 446.2)
    dx = 411.1
    tip2, top2, bottom2 = (tip[0] + dx, tip[1]), (top[0] + dx, top[1]), (bottom[0] + dx, bottom[1])
    j1 = (513.4, edge_y(tip2, top2, 513.4))
    j2 = (513.4, edge_y(tip2, bottom2, 513.4))
    pts = [tip, top, (513.4, j1[1] - 0.6), j1, top2, bottom2, j2, (513.4, j2[1] + 0.6), bottom]
    radii = [14.5, 12, 0, 0, 12, 12, 0, 0, 12]
    recs = polygon(pts, radii)
    return fit(recs, (72.5, 213.0, 924.4, 891.0))


def pause():
    # Two bars 4 by 16, 2 apart, corners of 0.5; each ends with a line back
    # to its first point before the close.
    return rounded_rect(259, 880, 263, 896, 0.5) + rounded_rect(265, 880, 269, 896, 0.5)


def play():
    # The long triangle: edges at 27.6 degrees, depth 0.957 of the back edge.
    recs = polygon([(27.7, 45.8), (997.1, 552.4), (27.7, 1059.0)], [21, 23, 21])
    return fit(recs, (27.7, 48.8, 976.0, 1055.9))


def bar_play():
    bar = rounded_rect(90.2, 228.4, 252.1, 876.3, 20.25, home=False)
    tri = polygon([(311.05, 231.2), (925.6, 552.36), (311.05, 873.6)], [9.6, 14.4, 9.6])
    return fit(bar + tri, (90.2, 228.4, 912.0, 876.3))


def skip_to_start():
    # A bar 3 by 18 and the short triangle at 1/37.4 of the fast-backward
    # size, its tip inside the bar: one outline.
    tip, top, bottom = (67.06, 887.97), (79.0, 878.65), (79.0, 897.32)
    j1 = (68.0, edge_y(tip, top, 68.0))
    j2 = (68.0, edge_y(tip, bottom, 68.0))
    pts = [(65, 879), (68, 879), j1, top, bottom, j2, (68, 897), (65, 897)]
    recs = polygon(pts, [0.5, 0.5, 0, 0.3, 0.3, 0, 0.5, 0.5])
    return fit(recs, (65.0, 878.91, 79.0, 897.06))


def skip_to_end():
    tip, top, bottom = (839.7, 501.3), (31.25, 8.0), (31.25, 996.5)
    j1 = (776.0, edge_y(tip, top, 776.0))
    j2 = (776.0, edge_y(tip, bottom, 776.0))
    pts = [top, j1, (776.0, 26.0), (979.2, 26.0), (979.2, 979.2), (776.0, 979.2), j2, bottom]
    recs = polygon(pts, [22, 0, 30, 30, 30, 30, 0, 22])
    return fit(recs, (31.25, 21.7, 979.2, 982.6))


# The speaker: one drawing, shared by the four volume icons at the same
# place. Sound arcs are bands 2 wide about (256.57, 936).
ARC_CENTRE = (256.57, 936.0)


def mouth_corner_y(target, top):
    """The mouth's sharp corner y for which the rounded corner's outermost
    control point lies at target."""
    lo, hi = target - 2, target + 2
    for _ in range(60):
        y = (lo + hi) / 2
        pts = body_points(y, 942.75) if top else body_points(928.3, y)
        ext = min(p[1] for p in pts) if top else max(p[1] for p in pts)
        if ext < target:
            lo = y
        else:
            hi = y
    return (lo + hi) / 2


def body_points(mouth_top, mouth_bottom):
    recs = body(mouth_top, mouth_bottom)
    return [p for r in recs for p in r[1:]]


def body(mouth_top=None, mouth_bottom=None, home=False):
    """Box x 252-256, y 933-938, cone flaring to a vertical mouth at x 262;
    the close draws the mouth."""
    if mouth_top is None:
        mouth_top = MOUTH[0]
        mouth_bottom = MOUTH[1]
    pts = [(262, mouth_bottom), (256, 938), (252, 938), (252, 933), (256, 933), (262, mouth_top)]
    return polygon(pts, [0.2, 1.5, 0.5, 0.5, 1.5, 0.2], entry=True, home=home)


MOUTH = (928.3, 942.75)
MOUTH = (mouth_corner_y(927.94, True), mouth_corner_y(943.09, False))


def sound_arc(r_outer, half_angle):
    """A band 2 wide from half_angle above to half_angle below the level of
    the centre, cut off radially at both ends."""
    r_inner = r_outer - 2
    o = Outline()
    o.arc(ARC_CENTRE, r_outer, r_outer, -half_angle, half_angle, 2, move=True)
    a = math.radians(half_angle)
    o.l((ARC_CENTRE[0] + r_inner * math.cos(a), ARC_CENTRE[1] + r_inner * math.sin(a)))
    o.arc(ARC_CENTRE, r_inner, r_inner, half_angle, -half_angle, 2)
    o.home()
    o.z()
    return o.recs


def arc_angle(r_outer, top):
    return math.degrees(math.asin((ARC_CENTRE[1] - top) / r_outer))


OUTER = sound_arc(19.18, arc_angle(19.18, 923.96))
MIDDLE = sound_arc(15.18, arc_angle(15.18, 926.41))
INNER = sound_arc(11.18, 39.0)


def sliver():
    # Encloses next to nothing, but carries the bounds of the medium icon
    # down to the lower edge of the high one.
    o = Outline()
    end = OUTER[2][3]
    o.m(end)
    o.c((258.42, 948.01), (264.95, 948.03), end)
    o.z()
    return o.recs


def icons():
    fb = fast_backward()
    return [
        ('IconFastBackward', 'Two left-pointing triangles joined into one outline.', fb),
        ('IconFastForward', 'The fast-backward outline mirrored about x 500.', mirror_x(fb, 500)),
        ('IconPause', 'Two upright bars: the play button while playing.', pause()),
        ('IconPlay', 'A right-pointing triangle: the play button.', play()),
        ('IconBarPlay', 'A bar, then a right-pointing triangle.', bar_play()),
        ('IconSkipToStart', 'A bar with a left-pointing triangle against it: rewind.', skip_to_start()),
        ('IconSkipToEnd', 'A right-pointing triangle against a bar: to the end.', skip_to_end()),
        ('IconVolumeHigh', 'The speaker with three sound arcs.', OUTER + MIDDLE + INNER + body(home=True)),
        ('IconVolumeLow', 'The speaker with one sound arc.', INNER + body()),
        ('IconVolumeMedium', 'The speaker with two sound arcs, after a sliver that sets the bounds.',
         sliver() + MIDDLE + INNER + body()),
        ('IconVolumeOff', 'The speaker alone.', body()),
    ]
