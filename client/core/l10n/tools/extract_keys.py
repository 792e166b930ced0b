#!/usr/bin/env python3
"""Collects the dictionary keys and their English candidate texts from the product document.

Usage: extract_keys.py DOCUMENT KEYS_OUT CANDIDATES_OUT

KEYS_OUT gets one key a line, in dictionary order, from the family lists ("- `family.` (N): a, b").
CANDIDATES_OUT gets a JSON object key -> list of distinct quoted English texts found near the key
anywhere in the document; a person then checks them and writes the dictionaries.
"""
import json
import re
import sys


def family_keys(text):
    keys = []
    for m in re.finditer(r'^- `([A-Za-z]+)\.` \((\d+)\): (.*)$', text, re.M):
        family, count, rest = m.group(1), int(m.group(2)), m.group(3).rstrip('.')
        names = [n.strip() for n in rest.split(',') if n.strip()]
        if len(names) != count:
            sys.exit(f'{family}: listed {len(names)} keys, header says {count}')
        keys += [f'{family}.{n}' for n in names]
    return keys


def candidates(text, keys):
    found = {k: [] for k in keys}
    # `key` ("Text") or `key` "Text" or `key`: "Text"
    for m in re.finditer(r'`([A-Za-z][\w.]*)`\s*(?:\(|:)?\s*(?:\()?"((?:[^"\\]|\\.)*)"', text):
        k, v = m.group(1), m.group(2)
        if k in found and v not in found[k]:
            found[k].append(v)
    # "Text" (`key`)
    for m in re.finditer(r'"((?:[^"\\]|\\.)*)"\s*\(`([A-Za-z][\w.]*)`\)', text):
        v, k = m.group(1), m.group(2)
        if k in found and v not in found[k]:
            found[k].append(v)
    # service error table rows: | "code" | "Text" |
    for m in re.finditer(r'^\| "([a-z_.]+)" \| "((?:[^"\\]|\\.)*)" \|', text, re.M):
        k = 'errors.api.' + m.group(1)
        if k in found and m.group(2) not in found[k]:
            found[k].append(m.group(2))
    return found


def main():
    doc, keys_out, cand_out = sys.argv[1:4]
    text = open(doc, encoding='utf-8').read()
    keys = family_keys(text)
    if len(keys) != len(set(keys)):
        sys.exit('duplicate keys in the family lists')
    with open(keys_out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(keys) + '\n')
    with open(cand_out, 'w', encoding='utf-8') as f:
        json.dump(candidates(text, keys), f, ensure_ascii=False, indent=1)
    print(len(keys), 'keys')


if __name__ == '__main__':
    main()
