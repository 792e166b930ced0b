#!/usr/bin/env python3
"""The plain-text check (scripts/check-plain-text.py) on QML sources that break its rules, and on
some that only look as if they did."""

import pathlib
import tempfile
import types
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-plain-text.py"
# The script's name is not a module name, so it is loaded from its file.
check = types.ModuleType("check_plain_text")
check.__file__ = str(SCRIPT)
exec(compile(SCRIPT.read_text(), str(SCRIPT), "exec"), check.__dict__)

# (what the source shows, QML inside an Item, the lines the check reports)
CASES = [
    ("a Text of the default format", "Text { text: name }", [2]),
    ("a plain Text", "Text { textFormat: Text.PlainText; text: name }", []),
    ("a plain Label", "Label {\n    textFormat: Label.PlainText\n}", []),
    ("a qualified Label", "Controls.Label { text: name }", [2]),
    ("a rich Text", "Text { textFormat: Text.StyledText; text: name }", [2]),
    ("the format only in a string", 'Text { text: "{ textFormat: Text.PlainText }" }', [2]),
    ("the format only in a comment", "Text { // textFormat: Text.PlainText\n}", [2]),
    ("the format after a nested object",
     "Text {\n    TapHandler { onTapped: { go() } }\n    textFormat: Text.PlainText\n}", []),
    ("the format of a nested Text only",
     "Text {\n    Text { textFormat: Text.PlainText }\n}", [2]),
    ("a Text in a control's part",
     "Button {\n    text: name\n    contentItem: Text { text: parent.text }\n}", [4]),
    ("a button on the style's label", "Button { text: name }", [2]),
    ("a button with its own label",
     "Button { text: name; contentItem: Text { textFormat: Text.PlainText } }", []),
    ("a button without text", "Button { icon.source: picture }", []),
    ("a tooltip element on the style's label", "ToolTip { text: name }", [2]),
    ("a dialog's title on the style's header", "Dialog { title: name }", [2]),
    ("a combo box's rows on the style's delegates", "ComboBox { model: names }", [2]),
    ("the attached tooltip", "Item { ToolTip.visible: true; ToolTip.text: name }", [2]),
    ("the style's placeholder", "TextField { placeholderText: name }", [2]),
    ("a rich text area", "TextArea { textFormat: TextEdit.RichText }", [2]),
    ("a text edit of the default format", "TextEdit { text: name }", []),
]


class PlainTextCheckTest(unittest.TestCase):
    def test_reports_each_text_that_may_be_read_as_markup(self):
        with tempfile.TemporaryDirectory() as folder:
            for what, body, lines in CASES:
                with self.subTest(what):
                    path = pathlib.Path(folder) / "View.qml"
                    path.write_text("Item {\n" + body + "\n}\n", encoding="utf-8")
                    self.assertEqual([line for line, _ in check.violations(path)], lines)


if __name__ == "__main__":
    unittest.main()
