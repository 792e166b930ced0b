import QtQuick
import Corvane.Ui

// A sheet with a folded corner and the file's extension: the symbol of a file that is not a
// picture.
Item {
    id: symbol

    property string badge

    implicitWidth: 30
    implicitHeight: 38

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: Theme.surface
        border.color: Theme.borderStrong
    }
    Rectangle {
        anchors.top: parent.top
        anchors.right: parent.right
        width: 10
        height: 10
        color: Theme.borderStrong
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        textFormat: Text.PlainText
        text: symbol.badge
        color: Theme.accent
        font.pixelSize: 9
        font.weight: Font.Bold
    }
}
