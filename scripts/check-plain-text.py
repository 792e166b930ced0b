#!/usr/bin/env python3
"""Checks that the interface's QML shows every text as plain text.

Usage: scripts/check-plain-text.py [QML_FILE_OR_FOLDER ...]   (default: client/)

Qt Quick reads a text as rich text unless told otherwise (`Text.AutoText`): a server, channel or
user name with tags then restyles the window, fakes controls or requests images. Names are text,
so every place that shows a text states the plain format itself:

- every `Text` and `Label` binds `textFormat: Text.PlainText` (a rich format is refused too);
- a `TextEdit` or `TextArea` that names a format names the plain one;
- a control that would show its `text` (or `title`) through the style's own label, which reads
  it as rich text, brings its own `contentItem` (`header` for a Dialog, `label` for a GroupBox,
  `delegate` for a ComboBox's rows);
- the attached `ToolTip.text`/`ToolTip.show()` and `placeholderText`, whose style items read
  rich text too, are not used: `PlainToolTip` and `FormField`'s placeholder show plain text.

Prints each violation as FILE:LINE: message and exits 1 when there is one.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

PLAIN_FORMATS = {"Text.PlainText", "Label.PlainText", "TextEdit.PlainText", "TextArea.PlainText"}
MUST_STATE_FORMAT = {"Text", "Label"}
MAY_STATE_FORMAT = {"TextEdit", "TextArea"}
# The style's controls whose label shows a bound property, and the part that replaces it.
STYLE_LABELLED = {
    **{name: ("text", "contentItem") for name in (
        "Button", "ToolButton", "RoundButton", "TabButton", "DelayButton", "CheckBox",
        "RadioButton", "Switch", "ItemDelegate", "CheckDelegate", "RadioDelegate",
        "SwitchDelegate", "SwipeDelegate", "MenuItem", "MenuBarItem", "ToolTip")},
    "Dialog": ("title", "header"),
    "GroupBox": ("title", "label"),
    # The style's rows of a combo box are item delegates.
    "ComboBox": ("model", "delegate"),
}
FORBIDDEN = [
    (re.compile(r"\bToolTip\.text\s*:"), "the attached ToolTip shows rich text; use PlainToolTip"),
    (re.compile(r"\bToolTip\.show\s*\("), "the attached ToolTip shows rich text; use PlainToolTip"),
    (re.compile(r"\bplaceholderText\s*:"),
     "the style's placeholder shows rich text; use FormField's placeholder or a plain Text"),
]

DECLARATION = re.compile(r"(?<![\w.])(?:[A-Z]\w*\.)?([A-Z]\w*)\s*\{")
BINDING = re.compile(r"(?:^|[;{])\s*([\w.]+)\s*:\s*([^;\n]*)", re.MULTILINE)


def blank_literals(source: str) -> str:
    """The source with comments and the contents of string literals replaced by spaces, so that
    braces and colons inside them count for nothing; line breaks stay where they were."""
    out = []
    i, n = 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            end = source.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in source[i:end]))
            i = end
        elif c in "\"'`":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            j = min(j + 1, n)
            inner = source[i + 1:j - 1]
            out.append(c + "".join(ch if ch == "\n" else " " for ch in inner) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def closing_brace(code: str, opening: int) -> int:
    depth = 0
    for i in range(opening, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(code)


def own_bindings(code: str, opening: int) -> dict[str, str]:
    """The bindings written directly in the object whose body opens at `opening` (nested
    objects and blocks left out), by name, with the start of their value."""
    end = closing_brace(code, opening)
    flat, depth = [], 0
    for ch in code[opening + 1:end]:
        if ch == "{":
            depth += 1
            flat.append("{" if depth == 1 else " ")
        elif ch == "}":
            depth -= 1
            flat.append(" ")
        else:
            flat.append(ch if depth == 0 or ch == "\n" else " ")
    return {m.group(1): m.group(2).strip() for m in BINDING.finditer("".join(flat))}


def violations(path: pathlib.Path) -> list[tuple[int, str]]:
    code = blank_literals(path.read_text(encoding="utf-8"))
    line_of = lambda offset: code.count("\n", 0, offset) + 1
    found: list[tuple[int, str]] = []
    for match in DECLARATION.finditer(code):
        kind = match.group(1)
        opening = match.end() - 1
        if kind in MUST_STATE_FORMAT or kind in MAY_STATE_FORMAT:
            value = own_bindings(code, opening).get("textFormat")
            if value is None and kind in MUST_STATE_FORMAT:
                found.append((line_of(match.start()),
                              f"{kind} without `textFormat: Text.PlainText`"))
            elif value is not None and value not in PLAIN_FORMATS:
                found.append((line_of(match.start()), f"{kind} with textFormat {value}"))
        elif kind in STYLE_LABELLED:
            shown, part = STYLE_LABELLED[kind]
            bindings = own_bindings(code, opening)
            if shown in bindings and part not in bindings:
                found.append((line_of(match.start()),
                              f"{kind} shows its {shown} through the style's rich label; "
                              f"give it a {part} with a plain Text"))
    for pattern, message in FORBIDDEN:
        for match in pattern.finditer(code):
            found.append((line_of(match.start()), message))
    return sorted(found)


def qml_files(arguments: list[str]) -> list[pathlib.Path]:
    roots = [pathlib.Path(a) for a in arguments] or [ROOT / "client"]
    files: list[pathlib.Path] = []
    for root in roots:
        files.extend(sorted(root.rglob("*.qml")) if root.is_dir() else [root])
    return files


def main() -> int:
    failed = False
    for path in qml_files(sys.argv[1:]):
        for line, message in violations(path):
            print(f"{path}:{line}: {message}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
