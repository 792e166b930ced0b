pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Shell

// The notices in the bottom-right corner, newest at the bottom. A press dismisses one; the
// store removes each on its own after a few seconds.
Item {
    id: stack

    required property ToastListModel model

    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: Theme.spacing * 2
    width: 340
    height: list.contentHeight
    z: 100

    ListView {
        id: list
        anchors.fill: parent
        interactive: false
        spacing: Theme.spacing
        verticalLayoutDirection: ListView.BottomToTop
        model: stack.model

        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
            NumberAnimation { property: "x"; from: 24; to: 0; duration: 160; easing.type: Easing.OutCubic }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 140 }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 140; easing.type: Easing.OutCubic }
        }

        delegate: Rectangle {
            id: toast

            required property string toastId
            required property string kind
            required property string text
            required property string iconText

            readonly property color mark: kind === "success" ? Theme.success
                                        : kind === "error" ? Theme.danger : Theme.info

            width: ListView.view.width
            height: Math.max(44, message.implicitHeight + Theme.spacing * 2)
            radius: Theme.radius
            color: mouse.pressed ? Theme.pressed : mouse.containsMouse ? Theme.hover : Theme.card
            border.width: activeFocus ? 2 : 1
            border.color: activeFocus ? Theme.focusRing : Qt.darker(mark, 1.6)
            activeFocusOnTab: true

            Accessible.role: Accessible.AlertMessage
            Accessible.name: toast.text
            Accessible.onPressAction: stack.model.dismiss(toast.toastId)
            Keys.onReturnPressed: stack.model.dismiss(toast.toastId)
            Keys.onSpacePressed: stack.model.dismiss(toast.toastId)

            Rectangle {
                id: badge
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacing * 1.5
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                radius: 12
                color: toast.mark

                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: toast.iconText
                    color: Theme.background
                    font.pixelSize: 11
                    font.bold: true
                }
            }

            Text {
                id: message
                textFormat: Text.PlainText
                anchors.left: badge.right
                anchors.right: parent.right
                anchors.leftMargin: Theme.spacing * 1.5
                anchors.rightMargin: Theme.spacing * 1.5
                anchors.verticalCenter: parent.verticalCenter
                text: toast.text
                color: Theme.text
                font.pixelSize: Theme.fontSize
                wrapMode: Text.Wrap
            }

            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: stack.model.dismiss(toast.toastId)
            }
        }
    }
}
