import QtQuick
import Corvane.Ui

// A round mark with a person's or a conversation's initials, where a picture would be.
Rectangle {
    id: mark

    property string text
    property int size: 40

    width: mark.size
    height: mark.size
    radius: mark.size / 2
    color: Theme.accentSoft

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: mark.text
        color: Theme.text
        font.pixelSize: Math.max(Theme.smallFontSize, Math.round(mark.size / 2.8))
        font.weight: Font.DemiBold
    }
}
