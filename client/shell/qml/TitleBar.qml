import QtQuick
import Corvane.Host
import Corvane.Shell

// The window's own title bar: the brand and an empty stretch to drag the window by, and the
// minimise, maximise/restore and close controls. Every window action goes through the host.
Rectangle {
    id: bar
    objectName: "titleBar"
    height: Theme.titleBarHeight
    color: Theme.titleBar

    property bool maximized: false

    function windowCommand(operation) {
        HostBridge.call("plugin:window|" + operation, {}, null)
    }
    function readMaximized() {
        HostBridge.call("plugin:window|is_maximized", {}, function (ok, value) {
            if (ok)
                bar.maximized = value === true
        })
    }

    Component.onCompleted: readMaximized()

    Connections {
        target: HostBridge
        function onHostEvent(name, payload) {
            if (name === "window://resized")
                bar.readMaximized()
        }
    }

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
                bar.windowCommand("start_dragging")
            }
        }
        onReleased: dragArea.moving = false
        onDoubleClicked: bar.windowCommand("toggle_maximize")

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
            label: "Küçült"
            glyph: "minimise"
            onActivated: bar.windowCommand("minimize")
        }
        TitleButton {
            objectName: "maximiseButton"
            label: bar.maximized ? "Eski boyuta getir" : "Büyüt"
            glyph: bar.maximized ? "restore" : "maximise"
            onActivated: bar.windowCommand("toggle_maximize")
        }
        TitleButton {
            objectName: "closeButton"
            label: "Kapat"
            glyph: "close"
            onActivated: bar.windowCommand("close")
        }
    }
}
