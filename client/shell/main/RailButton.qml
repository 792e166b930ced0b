import QtQuick
import Corvane.Ui
import Corvane.Shell

// A round button of the bottom rail: a server's icon or initials, the home mark or "+", with
// its hover, pressed, active and keyboard-focus states, a tooltip and an optional badge.
Item {
    id: button

    property string label
    property string text
    property string iconUrl
    property bool active: false
    property string badge
    property bool accentText: false
    signal clicked
    signal contextRequested(point windowPoint)

    implicitWidth: 44
    implicitHeight: 44
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onMenuPressed: button.contextRequested(button.mapToItem(null, width / 2, height / 2))

    // The marker under the button: a dot on hover, a bar while active.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.bottom
        anchors.topMargin: 3
        width: button.active ? 18 : 6
        height: 3
        radius: 1.5
        color: Theme.accent
        visible: button.active || mouse.containsMouse
        opacity: button.active ? 1 : 0.5
        Behavior on width { NumberAnimation { duration: 120 } }
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: button.active || mouse.containsMouse ? 14 : width / 2
        color: button.active ? Theme.accent
             : mouse.pressed ? Theme.pressed
             : mouse.containsMouse ? Theme.hover : Theme.raised
        border.color: button.activeFocus ? Theme.focusRing : "transparent"
        border.width: 2
        clip: true
        Behavior on radius { NumberAnimation { duration: 120 } }
        Behavior on color { ColorAnimation { duration: 100 } }

        Image {
            anchors.fill: parent
            anchors.margins: 2
            visible: button.iconUrl.length > 0 && status === Image.Ready
            source: button.iconUrl
            fillMode: Theme.imageCoverFill
            asynchronous: true
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: button.iconUrl.length === 0
            text: button.text
            color: button.active ? Theme.textOnAccent : button.accentText ? Theme.accent : Theme.text
            font.pixelSize: button.text.length > 1 ? Theme.fontSize : Theme.titleFontSize
            font.weight: Font.DemiBold
        }
    }

    Rectangle {
        visible: button.badge.length > 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: -4
        anchors.topMargin: -4
        height: 18
        width: Math.max(18, badgeText.implicitWidth + 10)
        radius: 9
        color: Theme.danger
        border.color: Theme.background
        border.width: 2

        Text {
            id: badgeText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.badge
            color: Theme.textOnAccent
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }

    PlainToolTip {
        objectName: "tooltip"
        visible: mouse.containsMouse && button.label.length > 0
        delay: 400
        text: button.label
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouseEvent => {
            if (mouseEvent.button === Qt.RightButton)
                button.contextRequested(button.mapToItem(null, mouseEvent.x, mouseEvent.y))
            else
                button.clicked()
        }
    }
}
