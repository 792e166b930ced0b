import QtQuick
import Corvane.Ui

// A framed group of controls on a dialog page.
Rectangle {
    default property alias content: body.data
    width: parent ? parent.width : 0
    height: body.implicitHeight + 2 * Theme.gap + 4
    radius: Theme.radius
    color: Theme.panel
    border.color: Theme.border
    Column {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.gap + 2
        spacing: Theme.spacing
    }
}
