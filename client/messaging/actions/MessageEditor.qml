import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// The text box that takes a message's place while the user edits it, with the mention
// suggestions above it and the keys' hint below.
Column {
    id: editor
    objectName: "messageEditor"

    required property MessageEditorModel model

    // Set while the text box takes text from the model, so the edit is not sent back.
    property bool taking: false

    spacing: 4

    Component.onCompleted: {
        editor.taking = true
        area.text = editor.model.text
        area.cursorPosition = area.length
        editor.taking = false
        area.forceActiveFocus()
    }

    Connections {
        target: editor.model
        function onTextReplaced(text, caret) {
            editor.taking = true
            if (area.text !== text)
                area.text = text
            area.cursorPosition = caret
            editor.taking = false
        }
    }

    MentionList {
        width: editor.width
        mentions: editor.model.mentions
        onPicked: (row) => editor.model.pickMention(row)
    }

    Rectangle {
        width: editor.width
        height: Math.min(area.implicitHeight, 200)
        radius: Theme.radius
        color: Theme.field
        border.color: area.activeFocus ? Theme.focusRing : Theme.border

        TextArea {
            id: area
            objectName: "messageEditorText"
            anchors.fill: parent
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            enabled: !editor.model.saving
            color: Theme.text
            font.pixelSize: Theme.fontSize
            background: null
            Accessible.name: Tr.t("chat.action.edit")
            onTextChanged: {
                if (!editor.taking)
                    editor.model.edit(area.text, area.cursorPosition)
            }
            onCursorPositionChanged: {
                if (!editor.taking)
                    editor.model.moveCaret(area.cursorPosition)
            }
            Keys.onPressed: (event) => {
                if (editor.model.handleKey(event.key, event.modifiers)) {
                    event.accepted = true
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    area.insert(area.cursorPosition, "\n")
                    event.accepted = true
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        text: Tr.t("chat.editHint")
        color: Theme.faintText
        font.pixelSize: 11
    }
}
