#!/usr/bin/env python3
"""Builds the English and Turkish dictionary tables from texts.txt.

Usage: build_dictionaries.py [TEXTS] [KEYS] [OUT_DIR]
Defaults: tools/texts.txt, tests/core/l10n/keys.txt and the dictionaries/ folder beside tools/.

The generated JSON files are committed; the build itself never runs this script.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..', '..'))
PLACEHOLDER = re.compile(r'\{([A-Za-z0-9_]+)[}?]')


def read_texts(path):
    rows = {}
    order = []
    for number, line in enumerate(open(path, encoding='utf-8').read().split('\n'), 1):
        if not line.strip() or line.startswith('#'):
            continue
        parts = line.split(' == ')
        if len(parts) != 3:
            sys.exit(f'{path}:{number}: expected "key == English == Turkish"')
        key, en, tr = parts
        if key in rows:
            sys.exit(f'{path}:{number}: duplicate key {key}')
        rows[key] = (en, tr)
        order.append(key)
    return rows, order


def check(rows, keys):
    problems = []
    if keys is not None:
        listed = set(keys)
        problems += [f'missing {k}' for k in keys if k not in rows]
        problems += [f'not listed {k}' for k in rows if k not in listed]
    for key, (en, tr) in rows.items():
        if not en.strip() or not tr.strip():
            problems.append(f'empty text {key}')
        if set(PLACEHOLDER.findall(en)) != set(PLACEHOLDER.findall(tr)):
            problems.append(f'placeholders differ {key}')
        if en.startswith(' ') != tr.startswith(' ') or en.endswith(' ') != tr.endswith(' '):
            problems.append(f'edge spaces differ {key}')
    return problems


def main():
    texts = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, 'texts.txt')
    keys_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'tests', 'core', 'l10n', 'keys.txt')
    out_dir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, '..', 'dictionaries')
    rows, order = read_texts(texts)
    keys = None
    if os.path.exists(keys_path):
        keys = [line.strip() for line in open(keys_path, encoding='utf-8') if line.strip()]
        order = keys
    problems = check(rows, keys)
    if problems:
        sys.exit('\n'.join(problems))
    for index, locale in enumerate(('en', 'tr')):
        table = {key: rows[key][index] for key in order}
        with open(os.path.join(out_dir, f'{locale}.json'), 'w', encoding='utf-8') as out:
            json.dump(table, out, ensure_ascii=False, indent=1)
            out.write('\n')
    print(f'{len(order)} keys written')


if __name__ == '__main__':
    main()
