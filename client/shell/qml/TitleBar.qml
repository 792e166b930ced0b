import QtQuick
import Corvane.Shell

// The window's own title bar: the brand and an empty stretch to drag the window by, and the
// minimise, maximise/restore and close controls. Every window action goes to the host through
// the title bar's model.
Rectangle {
    id: bar
    objectName: "titleBar"
    height: Theme.titleBarHeight
    color: Theme.titleBar

    required property TitleBarModel model
    readonly property bool maximized: bar.model.maximized

    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.left: parent.left
        anchors.right: controls.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        acceptedButtons: Qt.LeftButton

        property point pressPoint
        property bool moving: false

        onPressed: mouse => {
            dragArea.pressPoint = Qt.point(mouse.x, mouse.y)
            dragArea.moving = false
        }
        // The window moves once the pointer is more than 3 pixels away from where it was
        // pressed, so a click or a double click never nudges it.
        onPositionChanged: mouse => {
            if (dragArea.moving)
                return
            if (Math.abs(mouse.x - dragArea.pressPoint.x) > 3
                    || Math.abs(mouse.y - dragArea.pressPoint.y) > 3) {
                dragArea.moving = true
                bar.model.startDragging()
            }
        }
        onReleased: dragArea.moving = false
        onDoubleClicked: bar.model.toggleMaximise()

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 4
                color: Theme.accent
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "Corvane"
                color: Theme.mutedText
                font.pixelSize: 13
            }
        }
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.top: parent.top

        TitleButton {
            objectName: "minimiseButton"
            label: Tr.t("titleBar.minimize")
            glyph: "minimise"
            onActivated: bar.model.minimise()
        }
        TitleButton {
            objectName: "maximiseButton"
            label: Tr.t(bar.model.maximiseKey)
            glyph: bar.maximized ? "restore" : "maximise"
            onActivated: bar.model.toggleMaximise()
        }
        TitleButton {
            objectName: "closeButton"
            label: Tr.t("common.close")
            glyph: "close"
            onActivated: bar.model.close()
        }
    }
}
