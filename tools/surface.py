#!/usr/bin/env python3
"""Writes docs/surface.md from the inventory (inventory/<framework>.txt): per framework or library,
its classes' members and its C names (functions, constants and notification names) counted apart,
then per class (the C names each kind as one group), how many are listed, built, built under a
limit, later and missing, so a user can see what an app may call.

    tools/surface.py [--inventory DIR] [--out FILE]   write the page
    tools/surface.py --check ...                      fail when the page differs from the inventory
"""
import argparse
import collections
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COLUMNS = ('listed', 'built', 'limit', 'later', 'missing')
GROUPS = {'func': 'C functions', 'const': 'constants', 'notification': 'notification names'}


def status_of(text):
    for word in ('built', 'limit', 'later', 'missing', 'own', 'inline'):
        if text == word or text.startswith(word + ':'):
            return word
    if text.startswith('sent by '):
        return 'sent'
    raise ValueError('unknown status: ' + text)


def read(path):
    """(owner, status) for each member line; the owner of a C name is its kind's group."""
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split(' ', 2)
            if len(parts) != 3:
                raise ValueError('%s:%d: expected <owner> <member> <status>' % (path, number))
            rows.append((parts[0], status_of(parts[2])))
    return rows


def counts(rows):
    c = collections.Counter(status for _, status in rows)
    # The system's own members, the delegate methods it sends and the header's inline functions are
    # not counted: the page counts what an app may call that the system must answer.
    listed = sum(v for k, v in c.items() if k not in ('own', 'sent', 'inline'))
    return [listed, c['built'], c['limit'], c['later'], c['missing']]


def table(header, rows):
    out = ['| %s | %s |' % (header, ' | '.join(COLUMNS)), '|---|' + '---:|' * len(COLUMNS)]
    for name, values in rows:
        out.append('| %s | %s |' % (name, ' | '.join(str(v) for v in values)))
    return out


def render(inventory):
    files = sorted(f for f in os.listdir(inventory) if f.endswith('.txt'))
    frameworks = [(f[:-4], read(os.path.join(inventory, f))) for f in files]
    lines = [
        '# The public surface',
        '',
        'What an app may call in each framework and library the system answers: for each class (and for the C',
        'functions, constants and notification names of each framework) the members of iPhone OS 5.1',
        'that the inventory lists, and how many of them are built, built under one of the limits the',
        'README names, later (newer than 5.1, answered as a later system does) and missing (an app that',
        'calls one stops with "unrecognized selector" or "called unimplemented function"). Made from',
        '`inventory/` by `tools/surface.py`; the suite fails when it is stale. The system\'s own members,',
        'the delegate methods the classes send and the functions the SDK\'s headers define inline are in',
        'the inventory but not counted here.',
        '',
    ]
    members = [(name, counts([r for r in rows if r[0] not in GROUPS])) for name, rows in frameworks]
    names = [(name, counts([r for r in rows if r[0] in GROUPS])) for name, rows in frameworks]
    all_rows = [r for _, rows in frameworks for r in rows]
    lines += ['## Classes\' members', '']
    lines += table('framework', [m for m in members if m[1][0]] +
                   [('all', counts([r for r in all_rows if r[0] not in GROUPS]))])
    lines += ['', '## C functions, constants and notification names', '']
    lines += table('framework or library', [n for n in names if n[1][0]] +
                   [('all', counts([r for r in all_rows if r[0] in GROUPS]))])
    lines += ['', '## Everything', '']
    lines += table('framework or library', [(name, counts(rows)) for name, rows in frameworks] + [('all', counts(all_rows))])
    for name, rows in frameworks:
        by_owner = collections.OrderedDict()
        for owner, status in rows:
            by_owner.setdefault(owner, []).append((owner, status))
        classes = [(o, counts(r)) for o, r in by_owner.items() if o not in GROUPS and counts(r)[0]]
        groups = [(GROUPS[o], counts(by_owner[o])) for o in ('func', 'const', 'notification') if o in by_owner]
        lines += ['', '## ' + name, '']
        lines += table('class', classes + groups)
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--inventory', default=os.path.join(ROOT, 'inventory'))
    ap.add_argument('--out', default=os.path.join(ROOT, 'docs', 'surface.md'))
    ap.add_argument('--check', action='store_true')
    args = ap.parse_args()
    page = render(args.inventory)
    if args.check:
        try:
            with open(args.out, encoding='utf-8') as f:
                current = f.read()
        except OSError:
            current = None
        if current != page:
            print('%s is stale: run tools/surface.py' % os.path.relpath(args.out, ROOT), file=sys.stderr)
            return 1
        return 0
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(page)
    return 0


if __name__ == '__main__':
    sys.exit(main())
