#!/usr/bin/env python3
"""Rewrites the project's includes to name their folder from one of three roots: client/core
("api/ServerApi.h"), client ("shell/main/MainViewModel.h") and the repository
("host/bridge/HostBridge.h", "service/api/Records.h", "tests/core/live/LiveService.h").

Usage: scripts/include-roots.py [REPOSITORY]

Idempotent: run it after moving a header or merging a branch written the old way;
scripts/check-structure.py fails on an include that does not name its folder."""
import os, re, sys
from collections import defaultdict

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
areas = ['client', 'host', 'service', 'tests', 'bench']
skip = ('node_modules', 'corpus')

def canonical(rel):
    if rel.startswith('client/core/'):
        return rel[len('client/core/'):]
    if rel.startswith('client/'):
        return rel[len('client/'):]
    return rel

headers = []
for area in areas:
    for d, dirs, files in os.walk(os.path.join(root, area)):
        dirs[:] = [x for x in dirs if x not in skip]
        for f in files:
            if f.endswith('.h'):
                headers.append(os.path.relpath(os.path.join(d, f), root))
by_name = defaultdict(list)
for h in headers:
    by_name[os.path.basename(h)].append(h)

# Two headers must never read the same from their roots.
canon = defaultdict(list)
for h in headers:
    canon[canonical(h)].append(h)
clash = {k: v for k, v in canon.items() if len(v) > 1}
if clash:
    sys.exit(f'include_roots: same include for {clash}')

# Project headers named in angle brackets are made quoted too; anything else in brackets is left.
inc_re = re.compile(r'^(\s*#\s*include\s+)["<]([^">]+)[">]', re.M)
problems = []
changed = 0

def resolve(src, inc):
    here = os.path.dirname(src)
    direct = os.path.normpath(os.path.join(here, inc))
    if direct in canon.get(canonical(direct), []) or os.path.isfile(os.path.join(root, direct)) and direct in headers:
        return direct
    cands = [h for h in by_name.get(os.path.basename(inc), []) if h.endswith(inc.lstrip('./')) or h.endswith('/' + os.path.basename(inc))]
    cands = [h for h in cands if h.endswith(inc.lstrip('./'))] or cands
    if not cands:
        return None
    if len(cands) == 1:
        return cands[0]
    def common(h):
        return len(os.path.commonpath([h, src]))
    best = sorted(cands, key=common, reverse=True)
    if common(best[0]) == common(best[1]):
        problems.append(f'{src}: ambiguous "{inc}": {cands}')
        return None
    return best[0]

for area in areas:
    for d, dirs, files in os.walk(os.path.join(root, area)):
        dirs[:] = [x for x in dirs if x not in skip]
        for f in files:
            if not f.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(d, f)
            src = os.path.relpath(path, root)
            text = open(path, encoding='utf-8').read()
            def sub(m):
                inc = m.group(2)
                if not inc.endswith('.h'):
                    return m.group(0)
                if m.group(0).rstrip().endswith('>') and os.path.basename(inc) not in by_name:
                    return m.group(0)
                target = resolve(src, inc)
                if target is None:
                    return m.group(0)
                return f'{m.group(1)}"{canonical(target)}"'
            new = inc_re.sub(sub, text)
            if new != text:
                open(path, 'w', encoding='utf-8').write(new)
                changed += 1
for p in problems:
    print(p, file=sys.stderr)
print(f'include_roots: {changed} files rewritten')
sys.exit(1 if problems else 0)
