import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Shell

// The notification centre: a modal panel over the window with the entries, newest first.
// Escape, a click outside or the close button closes it; opening an entry closes it too.
Popup {
    id: centre

    required property NotificationCentreModel model

    // Opening an entry closes the panel first; the model marks it read and goes to its place.
    function openEntry(row) {
        centre.close()
        centre.model.open(row)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    height: Math.min(600, parent ? parent.height - 96 : 600)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: list.forceActiveFocus()

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.radius * 1.5
        border.color: Theme.border
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("notifications.center.aria")

        Column {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing * 2
            spacing: Theme.spacing / 2

            Item {
                width: parent.width
                height: Math.max(titleRow.height, closeButton.height)

                Row {
                    id: titleRow
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing

                    Text {
                        textFormat: Text.PlainText
                        text: Tr.t("notifications.center.title")
                        color: Theme.text
                        font.pixelSize: Theme.titleFontSize
                        font.bold: true
                        Accessible.role: Accessible.Heading
                    }

                    Rectangle {
                        visible: centre.model.chip !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        width: chipLabel.implicitWidth + 14
                        radius: height / 2
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)

                        Text {
                            id: chipLabel
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: centre.model.chip
                            color: Theme.accent
                            font.pixelSize: Theme.smallFontSize
                            font.bold: true
                        }
                    }
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing / 2

                    AbstractButton {
                        id: markAll
                        enabled: centre.model.markAllEnabled
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        implicitHeight: 28
                        implicitWidth: markAllLabel.implicitWidth + 20
                        onClicked: centre.model.markAllAsRead()
                        Accessible.role: Accessible.Button
                        Accessible.name: markAllLabel.text

                        background: Rectangle {
                            radius: Theme.radius
                            color: markAll.pressed ? Theme.pressed
                                                   : markAll.hovered ? Theme.hover : "transparent"
                            border.width: markAll.visualFocus ? 2 : 0
                            border.color: Theme.focusRing
                        }
                        contentItem: Text {
                            id: markAllLabel
                            textFormat: Text.PlainText
                            text: Tr.t("notifications.center.markAllRead")
                            color: markAll.enabled ? Theme.accent : Theme.mutedText
                            opacity: markAll.enabled ? 1 : 0.6
                            font.pixelSize: Theme.smallFontSize
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    CloseButton {
                        id: closeButton
                        objectName: "closeButton"
                        label: Tr.t("notifications.center.closeAria")
                        tooltip: Tr.t("common.close")
                        onClicked: centre.close()
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: centre.model.subtitle
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.WordWrap
            }
        }

        Rectangle {
            id: rule
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.topMargin: Theme.spacing * 1.5
            height: 1
            color: Theme.border
        }

        ListView {
            id: list
            objectName: "entries"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: rule.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing / 2
            visible: !centre.model.empty
            clip: true
            spacing: 2
            model: centre.model
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: Tr.t("notifications.center.title")
            ScrollBar.vertical: ScrollBar {}

            delegate: NotificationEntry {
                width: ListView.view.width
                current: ListView.isCurrentItem && ListView.view.activeFocus
                onActivated: (row) => centre.openEntry(row)
            }

            Keys.onReturnPressed: if (currentIndex >= 0) centre.openEntry(currentIndex)
            Keys.onEnterPressed: if (currentIndex >= 0) centre.openEntry(currentIndex)
        }

        Column {
            visible: centre.model.empty
            anchors.centerIn: list
            width: list.width - Theme.spacing * 6
            spacing: Theme.spacing / 2

            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("notifications.center.emptyTitle")
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("notifications.center.emptyBody")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.WordWrap
            }
        }
    }
}
