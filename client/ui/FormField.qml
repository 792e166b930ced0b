import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui

// One labelled input of the sign-in card: the label, the field, and under it either the inline
// error or the hint.
Column {
    id: field

    required property string label
    property string value
    property string placeholder
    property string hint
    property string error
    property string tooltip
    property bool secret: false
    readonly property alias input: input

    signal edited(string text)
    signal blurred

    spacing: Theme.spacing

    Text {
        textFormat: Text.PlainText
        text: field.label
        color: input.activeFocus ? Theme.text : Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        font.weight: Font.DemiBold
        font.letterSpacing: 0.3
    }

    TextField {
        id: input
        width: field.width
        text: field.value
        echoMode: field.secret ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        color: Theme.text
        selectionColor: Theme.accent
        selectedTextColor: Theme.textOnAccent
        font.pixelSize: Theme.fontSize
        leftPadding: Theme.gap
        rightPadding: Theme.gap
        topPadding: 11
        bottomPadding: 11
        selectByMouse: true

        background: Rectangle {
            radius: Theme.radius
            color: Theme.field
            border.width: input.activeFocus ? Theme.focusRingWidth : 1
            border.color: field.error !== "" ? Theme.danger
                        : input.activeFocus ? Theme.accent
                        : input.hovered ? Theme.borderStrong : Theme.border
        }

        // The style's placeholder would read a name (the server to delete) as rich text.
        Text {
            objectName: "placeholder"
            textFormat: Text.PlainText
            x: input.leftPadding
            y: input.topPadding
            width: input.width - input.leftPadding - input.rightPadding
            height: input.height - input.topPadding - input.bottomPadding
            visible: input.length === 0 && input.preeditText === ""
            text: field.placeholder
            font: input.font
            color: Theme.faintText
            verticalAlignment: input.verticalAlignment
            elide: Text.ElideRight
        }

        onTextEdited: field.edited(text)
        onActiveFocusChanged: {
            if (!activeFocus)
                field.blurred()
        }

        PlainToolTip {
            visible: field.tooltip !== "" && input.hovered
            delay: 700
            text: field.tooltip
        }

        Accessible.name: field.label
        Accessible.description: field.error !== "" ? field.error : field.hint
    }

    Text {
        textFormat: Text.PlainText
        objectName: "hint"
        width: field.width
        visible: field.error === "" && field.hint !== ""
        text: field.hint
        color: Theme.faintText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.WordWrap
    }

    Text {
        textFormat: Text.PlainText
        objectName: "error"
        width: field.width
        visible: field.error !== ""
        text: field.error
        color: Theme.danger
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.WordWrap
    }
}
