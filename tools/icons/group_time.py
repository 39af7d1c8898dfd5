"""The time signatures: seven digits, each drawn once and moved into every
table that holds it. Every edge is a cubic; each subpath ends with a line of
no length back to its first point. Counters come before their digit's body
and run against it."""
from geometry import Outline, conform, drawn_extent, ellipse, fit_drawn, half_turn, orient, scale, translate


def _cubics(start, segments):
    """An outline from start through (c1, c2, end) triples, ending with the
    line back to start."""
    o = Outline()
    o.m(start)
    for c1, c2, end in segments:
        o.c(c1, c2, end)
    return o.recs


def _home(recs):
    return recs + [('l', recs[0][1])]


def _straight(a, b):
    return ((a[0] + (b[0] - a[0]) / 3, a[1] + (b[1] - a[1]) / 3), (a[0] + 2 * (b[0] - a[0]) / 3,
                                                                    a[1] + 2 * (b[1] - a[1]) / 3), b)


def _finish(recs, curves, box, clockwise):
    recs = conform(recs, c=curves)
    recs = fit_drawn(recs, box)
    return _home(orient(recs, clockwise))


def _oval(box, curves, clockwise, start=0.0):
    x0, y0, x1, y1 = box
    recs = ellipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, True, curves, start, False)
    return _home(orient(fit_drawn(recs, box), clockwise))


def one():
    # A stem with a rounded top, a flag sweeping down to the left, and a
    # foot serif on curved brackets. As placed over the 2 of one-two.
    body = _cubics((525.0, 79.0), [
        ((548.0, 79.0), (564.0, 98.0), (564.0, 128.0)),
        _straight((564.0, 128.0), (560.5, 420.0)),
        ((560.5, 462.0), (590.0, 481.0), (628.0, 481.5)),
        ((647.0, 481.5), (647.0, 520.5), (628.0, 520.5)),
        _straight((628.0, 520.5), (372.0, 518.0)),
        ((358.0, 518.0), (358.0, 483.0), (372.0, 483.0)),
        ((414.0, 482.0), (443.0, 464.0), (443.0, 420.0)),
        _straight((443.0, 420.0), (445.0, 205.0)),
        ((420.0, 200.0), (392.0, 196.0), (374.0, 193.0)),
        ((362.0, 191.0), (355.3, 182.0), (356.08, 171.5)),
        ((355.3, 160.0), (362.0, 152.0), (370.0, 150.0)),
        ((420.0, 130.0), (470.0, 100.0), (490.0, 86.0)),
        ((500.0, 80.0), (512.0, 79.0), (525.0, 79.0)),
    ])
    return _finish(body, 22, (356.08, 79.50, 643.91, 520.82), True)


def two():
    # A ball at the upper left, the bowl's top stroke and right side, the
    # spine down to the lower left and the base with a spur at its right.
    # As placed under the 1 of one-two.
    body = _cubics((446.0, 652.0), [
        ((468.0, 612.0), (490.0, 584.0), (530.0, 581.0)),
        ((612.0, 580.2), (657.0, 630.0), (657.0, 698.0)),
        ((657.0, 760.0), (632.0, 792.0), (598.0, 822.0)),
        ((560.0, 858.0), (500.0, 895.0), (446.0, 926.0)),
        ((500.0, 922.0), (560.0, 924.0), (602.0, 925.0)),
        ((630.0, 924.0), (650.0, 900.0), (661.3, 876.2)),
        ((665.0, 876.2), (669.6, 884.0), (668.5, 898.2)),
        ((667.0, 950.0), (652.0, 1013.0), (612.0, 1013.0)),
        ((530.0, 1013.0), (450.0, 988.0), (400.0, 988.0)),
        ((378.0, 988.0), (364.0, 1000.0), (354.6, 1026.0)),
        ((353.0, 1028.3), (362.0, 960.0), (400.0, 920.0)),
        ((450.0, 870.0), (532.0, 820.0), (546.0, 760.0)),
        ((552.0, 730.0), (550.0, 700.0), (546.0, 685.0)),
        ((540.0, 650.0), (525.0, 626.0), (500.0, 626.0)),
        ((478.0, 626.0), (466.0, 650.0), (467.8, 680.0)),
        ((470.0, 712.0), (470.0, 773.0), (402.0, 773.0)),
        ((368.0, 773.0), (348.0, 755.0), (340.4, 738.0)),
        ((329.0, 722.0), (329.0, 700.0), (340.4, 684.0)),
        ((352.0, 655.0), (372.0, 645.0), (400.0, 645.0)),
        ((420.0, 645.0), (436.0, 648.0), (446.0, 652.0)),
    ])
    return _finish(body, 40, (331.85, 580.82, 668.14, 1025.18), True)


def three():
    # Two bowls meeting in a tongue at the left and a notch at the right,
    # each ending at the left in a ball. As placed over the 8 of three-eight.
    body = _cubics((500.0, 96.8), [
        ((585.0, 95.6), (638.5, 135.0), (638.5, 190.0)),
        ((638.5, 240.0), (622.0, 272.0), (603.9, 288.1)),
        ((640.0, 305.0), (657.86, 350.0), (657.86, 400.9)),
        ((657.86, 480.0), (590.0, 528.66), (500.0, 528.66)),
        ((440.0, 528.66), (400.0, 515.0), (380.0, 497.0)),
        ((356.0, 480.0), (342.13, 458.0), (342.13, 431.9)),
        ((342.13, 392.0), (368.0, 363.3), (402.0, 363.3)),
        ((436.0, 363.3), (461.0, 388.0), (461.0, 420.0)),
        ((462.0, 450.0), (476.0, 473.66), (500.0, 473.66)),
        ((560.0, 473.66), (592.0, 440.0), (592.0, 398.0)),
        ((592.0, 355.0), (552.0, 333.0), (500.0, 333.0)),
        ((462.0, 333.0), (432.0, 318.0), (414.5, 302.7)),
        ((432.0, 286.0), (462.0, 271.0), (500.0, 271.0)),
        ((548.0, 271.0), (572.0, 242.0), (572.0, 204.0)),
        ((572.0, 172.0), (542.0, 153.63), (502.0, 153.63)),
        ((478.0, 153.63), (466.0, 172.0), (466.0, 196.0)),
        ((466.0, 226.0), (442.0, 248.9), (411.0, 248.9)),
        ((380.0, 248.9), (356.0, 226.0), (356.0, 196.0)),
        ((356.0, 150.0), (400.0, 110.0), (440.0, 102.0)),
        ((460.0, 98.5), (480.0, 95.6), (500.0, 96.8)),
    ])
    return _finish(body, 43, (342.13, 97.64, 657.86, 528.66), True)


def four():
    # A stem with a flat top on a foot serif, a thin diagonal from the top of
    # the stem to the rounded left end of the crossbar, and the crossbar's
    # spur right of the stem; the triangle between them cut out. As placed
    # under the 3 of three-four.
    body = _cubics((592.0, 578.02), [
        _straight((592.0, 578.02), (516.0, 578.02)),
        ((508.0, 578.02), (503.0, 580.0), (501.0, 586.0)),
        _straight((501.0, 586.0), (332.0, 852.0)),
        ((320.0, 864.0), (314.04, 872.0), (314.04, 880.1)),
        ((314.04, 896.0), (322.0, 910.0), (338.0, 910.0)),
        _straight((338.0, 910.0), (487.0, 912.0)),
        _straight((487.0, 912.0), (487.0, 955.0)),
        ((487.0, 970.0), (470.0, 975.0), (446.0, 975.0)),
        ((432.0, 975.0), (432.0, 1007.05), (446.0, 1007.05)),
        _straight((446.0, 1007.05), (680.0, 1007.05)),
        ((685.9, 1006.0), (685.9, 976.0), (680.0, 975.0)),
        ((640.0, 975.0), (609.0, 970.0), (609.0, 955.0)),
        _straight((609.0, 955.0), (609.0, 914.0)),
        _straight((609.0, 914.0), (662.0, 910.0)),
        ((677.0, 906.0), (678.0, 856.0), (664.0, 852.0)),
        _straight((664.0, 852.0), (607.0, 854.0)),
        _straight((607.0, 854.0), (605.0, 592.0)),
        ((605.0, 583.0), (600.0, 578.02), (592.0, 578.02)),
    ])
    body = _finish(body, 28, (314.04, 578.02, 685.95, 1007.05), False)
    # the counter: a rounded triangle against the diagonal, the crossbar and
    # the stem
    c = Outline()
    c.m((498.6, 700.0))
    c.c(*_straight((498.6, 700.0), (498.6, 842.0)))
    c.c((498.6, 851.0), (494.0, 855.44), (486.0, 855.44))
    c.c(*_straight((486.0, 855.44), (392.0, 855.44)))
    c.c((382.0, 855.44), (378.0, 849.0), (384.0, 840.0))
    c.c(*_straight((384.0, 840.0), (484.0, 688.0)))
    c.c((490.0, 679.0), (498.6, 682.0), (498.6, 700.0))
    counter = conform(c.recs, c=9)
    counter = _home(orient(fit_drawn(counter, (382.63, 683.61, 498.59, 855.44)), True))
    return counter + body


def nine():
    # A bowl with a tall oval counter, and a tail down the right side that
    # sweeps left under the bowl into a ball. As placed over the 8 of
    # nine-eight.
    body = _cubics((420.0, 86.0), [
        ((445.0, 68.0), (555.0, 68.0), (585.0, 86.0)),
        ((630.0, 110.0), (658.66, 165.0), (658.66, 240.0)),
        ((658.66, 320.0), (655.0, 380.0), (638.0, 425.0)),
        ((620.0, 470.0), (600.0, 505.0), (560.0, 525.0)),
        ((530.0, 543.0), (430.0, 543.0), (400.0, 528.0)),
        ((370.0, 515.0), (346.0, 478.0), (346.0, 440.0)),
        ((346.0, 398.0), (374.0, 367.3), (409.0, 367.3)),
        ((445.0, 367.3), (472.0, 395.0), (472.0, 430.0)),
        ((472.0, 455.0), (467.0, 475.0), (462.0, 488.5)),
        ((475.0, 481.0), (488.0, 476.0), (502.0, 476.0)),
        ((545.0, 474.0), (582.0, 445.0), (592.0, 395.0)),
        ((596.0, 378.0), (598.0, 362.0), (598.0, 346.0)),
        ((572.0, 356.0), (535.0, 362.0), (500.0, 362.0)),
        ((460.0, 362.0), (425.0, 357.0), (400.0, 347.0)),
        ((362.0, 330.0), (341.33, 295.0), (341.33, 245.0)),
        ((341.33, 170.0), (375.0, 112.0), (420.0, 86.0)),
    ])
    body = _finish(body, 22, (341.33, 75.12, 658.66, 538.17), True)
    counter = _oval((450.71, 121.22, 553.07, 310.91), 8, False, start=90.0)
    return counter + body


def six():
    """The 9 turned about (500.07, 309.48), then set straight on x 500 and
    stretched the few hundredths that bring it to its own extents."""
    turned = half_turn(nine(), 500.07, 309.48)
    body = [r for r in turned]
    x0, y0, x1, y1 = drawn_extent(body)
    X0, Y0, X1, Y1 = 341.30, 80.78, 658.69, 543.94
    ax, ay = (X1 - X0) / (x1 - x0), (Y1 - Y0) / (y1 - y0)
    return [(r[0],) + tuple((X0 + (p[0] - x0) * ax, Y0 + (p[1] - y0) * ay) for p in r[1:]) for r in body]


def eight():
    # One body with two counters, the lower larger and further left; the
    # body runs anticlockwise. As placed under the 9 of nine-eight.
    body = _cubics((514.03, 563.72), [
        ((450.0, 563.72), (385.0, 600.0), (385.0, 660.0)),
        ((385.0, 715.0), (399.8, 745.0), (399.8, 774.5)),
        ((399.8, 805.0), (327.17, 840.0), (327.17, 905.0)),
        ((327.17, 960.0), (360.0, 1008.0), (405.0, 1016.0)),
        ((440.0, 1020.0), (545.0, 1020.0), (585.0, 1016.0)),
        ((640.0, 1004.0), (672.82, 960.0), (672.82, 900.0)),
        ((672.82, 840.0), (611.8, 805.0), (611.8, 774.5)),
        ((611.8, 745.0), (634.0, 715.0), (634.0, 660.0)),
        ((634.0, 605.0), (590.0, 563.72), (514.03, 563.72)),
    ])
    body = _finish(body, 22, (327.17, 563.72, 672.82, 1020.93), False)
    upper = _oval((443.35, 596.97, 570.49, 726.00), 7, True, start=270.0)
    lower = _oval((405.39, 825.34, 562.58, 976.45), 8, True, start=270.0)
    return upper + lower + body


def _at(recs, dx, dy):
    return translate(recs, dx, dy)


def four_four():
    # The 4 twice, 485.72 apart, the pair centred on y 552.34; the upper
    # copy's last curve stops a thousandth short of its start.
    f = four()
    x0, y0, x1, y1 = drawn_extent(f)
    top = 552.34 - (485.72 + (y1 - y0)) / 2
    upper = _at(f, 0.0, top - y0)
    lower = _at(f, 0.0, top + 485.72 - y0)
    last = upper[-2]
    upper = upper[:-2] + [(last[0], last[1], last[2], (last[3][0] + 0.001, last[3][1]))] + upper[-1:]
    return lower + upper


def icons():
    one_, two_, three_, four_, six_, eight_, nine_ = one(), two(), three(), four(), six(), eight(), nine()
    # the 12: the 1 moved 176.40 left and 3.63 down, the 2 152.17 right and
    # 499.23 up from their places in one-two
    return [
        ('IconTimeNineEight', 'The time signature 9/8: the 8, then the 9.', eight_ + nine_),
        ('IconTimeOneTwo', 'The time signature 1/2: the 2, then the 1.', two_ + one_),
        ('IconTimeSixEight', 'The time signature 6/8: the 8, then the 6.', eight_ + six_),
        ('IconTimeThreeEight', 'The time signature 3/8: the 3, then the 8.', three_ + eight_),
        ('IconTimeThreeFour', 'The time signature 3/4: the 4, then the 3.', four_ + three_),
        ('IconTimeThreeTwo', 'The time signature 3/2: the 2, then the 3.',
         _at(two_, 0.0, -2.77) + _at(three_, 0.0, -15.37)),
        ('IconTimeTwelveEight', 'The time signature 12/8: the 8, then the 2 and the 1 of the 12.',
         eight_ + _at(two_, 152.17, -499.23) + _at(one_, -176.40, 3.63)),
        ('IconTimeTwoFour', 'The time signature 2/4: the 4, then the 2.',
         _at(four_, 0.0, 4.93) + _at(two_, 0.0, -488.11)),
        ('IconTimeTwoTwo', 'The time signature 2/2: the lower 2, then the upper.',
         _at(two_, 0.0, -2.47) + _at(two_, 0.0, -498.84)),
    ]
