#!/usr/bin/env python3
"""Checks that every text a person sees comes from the dictionaries, in both languages.

Usage: scripts/check-texts.py

- QML views (client/): a string literal given to a property that is shown or read out (text,
  label, title, placeholderText, ToolTip.text, Accessible.name, ...) fails unless it is a key
  handed to Tr.t(), has no letter (symbols, ""), or is on the short allow-list below. Every key
  handed to Tr.t() must be in the dictionaries, or the view would show the key.
- QML and C++ of the interface and the host: a string literal with a letter only Turkish has
  fails: such a text would show in English too. Comments do not count.
- The dictionaries: every key in both languages, no Turkish-only letter in an English value,
  and no "%" beside a placeholder (a percentage comes formatted, each language its own way).

Prints each problem and exits 1 when there is one.
"""

import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DICTIONARIES = ROOT / "client" / "core" / "l10n" / "dictionaries"
TURKISH_ONLY = re.compile("[çğıöşüÇĞİÖŞÜ]")

# Properties whose value is shown on screen or read out by assistive technology, the shared
# controls' own (label, tooltip, hint, ...) included.
VISIBLE = {
    "text", "label", "title", "subtitle", "placeholderText", "ToolTip.text", "tooltip",
    "Accessible.name", "Accessible.description", "hint", "error", "kicker", "eyebrow",
    "summary", "heading", "description", "nameFilters", "displayText",
}

# Literals that are the same in every language.
ALLOWED = {
    "Corvane",  # the product's name
    "CV",  # the product's mark on the sign-in view
    "C",  # the product's mark on the home button
}

# Sources that may hold Turkish literals: the transfer commands' sentences are the bridge's
# answers to failed transfers, which the interface logs and never shows (it says its own words).
TURKISH_SOURCES_ALLOWED = {"host/transfers/TransferMessages.h"}


def strip_comments(text: str) -> str:
    """Blanks out // and /* */ comments, keeping strings and line numbers."""
    out, i, quote = [], 0, None
    while i < len(text):
        c = text[i]
        if quote:
            out.append(c)
            if c == "\\" and i + 1 < len(text):
                out.append(text[i + 1])
                i += 2
                continue
            if c == quote or c == "\n":
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end < 0 else end
            i = end
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        else:
            out.append(c)
        i += 1
    return "".join(out)


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'')


def unescape(text: str) -> str:
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)


def line_of(text: str, pos: int) -> int:
    return text.count("\n", 0, pos) + 1


# A binding of a visible property: at a line start or after "{" or ";" (one-line objects).
BINDING = re.compile(r"(?:^|[{;])[ \t]*([A-Za-z_][\w.]*)[ \t]*:[ \t]*", re.M)
CONTINUES = ("?", ":", "+", "&&", "||", ".")


def expression_end(text: str, start: int) -> int:
    """Where the binding's expression starting at `start` ends: a ";" or an unmatched "}" at
    depth 0, or a line end when the brackets are closed and the next line does not go on."""
    depth, i, quote = 0, start, None
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c == ";" and depth == 0:
            return i
        elif c == "\n" and depth == 0:
            following = text[i + 1:].lstrip(" \t")
            if not following.startswith(CONTINUES) or following.startswith("::"):
                return i
        i += 1
    return i


def shown_literal_problems(path: str, text: str, keys: set[str]) -> list[str]:
    problems = []
    for binding in BINDING.finditer(text):
        name = binding.group(1)
        start = binding.end()
        end = expression_end(text, start)
        expression = text[start:end]
        for literal in LITERAL.finditer(expression):
            value = unescape(literal.group(1) if literal.group(1) is not None
                             else literal.group(2))
            before = expression[:literal.start()].rstrip()
            after = expression[literal.end():].lstrip()
            where = f"{path}:{line_of(text, start + literal.start())}"
            if before.endswith("Tr.t("):
                if value not in keys:
                    problems.append(f"{where}: Tr.t(\"{value}\") is no dictionary key")
                continue
            if name not in VISIBLE:
                continue
            # Keys of a lookup and values compared against are never shown themselves.
            if re.search(r"[\w)\]]\s*\[$", before) or before.endswith(("==", "!=")):
                continue
            if after.startswith(("===", "!==")):
                continue
            if not any(ch.isalpha() for ch in value) or value in ALLOWED:
                continue
            problems.append(f"{where}: {name} shows \"{value}\", not a dictionary text")
    return problems


def turkish_literal_problems(path: str, text: str) -> list[str]:
    problems = []
    for literal in LITERAL.finditer(text):
        value = literal.group(1) if literal.group(1) is not None else literal.group(2)
        if TURKISH_ONLY.search(value):
            problems.append(f"{path}:{line_of(text, literal.start())}: Turkish text \"{value}\" "
                            "outside the dictionaries")
    return problems


def dictionary_problems() -> tuple[list[str], set[str]]:
    tables = {lang: json.loads((DICTIONARIES / f"{lang}.json").read_text(encoding="utf-8"))
              for lang in ("en", "tr")}
    problems = []
    for lang, other in (("en", "tr"), ("tr", "en")):
        for key in sorted(set(tables[lang]) - set(tables[other])):
            problems.append(f"dictionaries: {key} is in {lang}.json only")
    for key, value in tables["en"].items():
        if TURKISH_ONLY.search(value):
            problems.append(f"dictionaries: English {key} has Turkish letters: \"{value}\"")
    for lang, table in tables.items():
        for key, value in table.items():
            if re.search(r"%\{|\}%", value):
                problems.append(f"dictionaries: {lang} {key} writes \"%\" itself: \"{value}\"")
    return problems, set(tables["en"]) | set(tables["tr"])


def sources(folder: str, *suffixes: str):
    for path in sorted((ROOT / folder).rglob("*")):
        if path.suffix in suffixes and path.is_file():
            yield path.relative_to(ROOT).as_posix(), strip_comments(path.read_text(encoding="utf-8"))


def main() -> int:
    problems, keys = dictionary_problems()
    for path, text in sources("client", ".qml"):
        problems += shown_literal_problems(path, text, keys)
        problems += turkish_literal_problems(path, text)
    for folder in ("client", "host"):
        for path, text in sources(folder, ".cpp", ".h"):
            if path not in TURKISH_SOURCES_ALLOWED:
                problems += turkish_literal_problems(path, text)
    for problem in problems:
        print(problem)
    print(f"texts: {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
