#!/usr/bin/env python3
"""Writes the icon tables of icons/ from the outlines drawn in this folder.

usage: make_icons.py OUT_DIR

Every run writes the same bytes: the outlines are computed from the numbers
in the group modules, rounded to four decimals, and printed in a fixed form.
"""
import os
import sys

# Run from the source tree by the tests: leave no compiled files behind.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from geometry import rounded  # noqa: E402
import group_dynamics  # noqa: E402
import group_general1  # noqa: E402
import group_general2  # noqa: E402
import group_general3  # noqa: E402
import group_general4  # noqa: E402
import group_general5  # noqa: E402
import group_notation1  # noqa: E402
import group_notation2  # noqa: E402
import group_time  # noqa: E402
import group_transport  # noqa: E402

FILES = [
    ('IconsGeneral1.cpp', group_general1),
    ('IconHeadphones.cpp', None),
    ('IconsNotation1.cpp', group_notation1),
    ('IconsDynamics.cpp', group_dynamics),
    ('IconsGeneral2.cpp', group_general2),
    ('IconsGeneral3.cpp', group_general3),
    ('IconsTransport.cpp', group_transport),
    ('IconsGeneral4.cpp', group_general4),
    ('IconsGeneral5.cpp', group_general5),
    ('IconsNotation2.cpp', group_notation2),
    ('IconsTimeSignatures.cpp', group_time),
]


def number(v):
    s = '%.4f' % v
    s = s.rstrip('0')
    if s.endswith('.'):
        s += '0'
    if s == '-0.0':
        s = '0.0'
    return s


def point(p):
    return '{%s, %s}' % (number(p[0]), number(p[1]))


def record(r):
    pts = [point(p) for p in r[1:]]
    pts += ['{}'] * (3 - len(pts))
    return "    {'%s', %s}," % (r[0], ', '.join(pts))


def table(name, comment, recs):
    lines = ['']
    for c in comment.strip().split('\n'):
        lines.append(('// ' + c.strip()).rstrip())
    if recs is None:
        # The empty table: one record whose every field is zero, no end.
        lines.append('const IconPathRecord %s[] = {' % name)
        lines.append('    {0, {}, {}, {}},')
        lines.append('};')
        return lines
    lines.append('const IconPathRecord %s[] = {' % name)
    for r in rounded(recs):
        lines.append(record(r))
    lines.append("    {'0', {}, {}, {}},")
    lines.append('};')
    return lines


def source(icons):
    lines = ['// Written by tools/icons/make_icons.py from the outlines drawn there;',
             '// change the tool and run it again rather than editing this file.',
             '#include "icons/IconOutline.h"']
    for name, comment, recs in icons:
        lines += table(name, comment, recs)
    return '\n'.join(lines) + '\n'


def all_icons():
    """Every table the tool draws, by name: (comment, records)."""
    out = {}
    for module in (group_general1, group_notation1, group_dynamics, group_general2, group_general3, group_transport,
                   group_general4, group_general5, group_notation2, group_time):
        for name, comment, recs in module.icons():
            if recs is not None:
                out[name] = (comment, rounded(recs))
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: make_icons.py OUT_DIR\n')
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for filename, module in FILES:
        if module is None:
            icons = [i for i in group_general1.icons() if i[0] == 'IconHeadphones']
        else:
            icons = [i for i in module.icons() if i[0] != 'IconHeadphones']
        data = source(icons)
        path = os.path.join(out, filename)
        tmp = path + '.tmp'
        with open(tmp, 'w', newline='\n') as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
