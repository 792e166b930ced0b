import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// Asks before a link leaves the app: names the host, shows the whole address that will open,
// and offers to trust the host from now on.
Popup {
    id: dialog
    objectName: "linkConfirmDialog"

    required property LinkOpenModel links

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.gapLarge : 460, 460)
    padding: Theme.gapLarge
    modal: true
    visible: dialog.links.pending
    closePolicy: dialog.links.opening ? Popup.NoAutoClose
                                      : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dialog.links.cancel()

    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.border
    }

    contentItem: Column {
        spacing: Theme.gap

        Text {
            textFormat: Text.PlainText
            text: Tr.t("externalLink.modal.kicker").toUpperCase()
            color: Theme.accent
            font.pixelSize: Theme.smallFontSize
            font.letterSpacing: 1.2
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("externalLink.modal.title")
            color: Theme.text
            font.pixelSize: Theme.titleFontSize
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: Tr.t("externalLink.modal.body")
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: target.implicitHeight + 2 * Theme.gap
            radius: Theme.radius
            color: Theme.raised
            border.color: Theme.border
            Column {
                id: target
                anchors.fill: parent
                anchors.margins: Theme.gap
                spacing: 4
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.links.title
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                    font.weight: Font.DemiBold
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "linkConfirmHost"
                    width: parent.width
                    visible: dialog.links.host !== ""
                    textFormat: Text.PlainText
                    text: dialog.links.host
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                }
                Text {
                    objectName: "linkConfirmUrl"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: dialog.links.url
                    color: Theme.mutedText
                    font.family: "monospace"
                    font.pixelSize: Theme.smallFontSize
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
        Row {
            visible: dialog.links.host !== ""
            width: parent.width
            spacing: Theme.gapSmall
            CheckBox {
                id: trust
                objectName: "linkTrustHost"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !dialog.links.opening
                padding: 0
                hoverEnabled: true
                Accessible.name: trustText.text
                indicator: CheckIndicator {
                    control: trust
                }
                contentItem: Item {}
            }
            Text {
                id: trustText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - trust.width - parent.spacing
                textFormat: Text.PlainText
                text: Tr.t("externalLink.modal.trustHost", { host: dialog.links.host })
                color: Theme.text
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.Wrap
                MouseArea {
                    anchors.fill: parent
                    enabled: trust.enabled
                    onClicked: trust.toggle()
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.gap
            QuietButton {
                objectName: "linkCancel"
                text: Tr.t("common.cancel")
                enabled: !dialog.links.opening
                onClicked: dialog.links.cancel()
            }
            AccentButton {
                objectName: "linkOpen"
                text: dialog.links.opening ? Tr.t("externalLink.modal.opening")
                                           : Tr.t("externalLink.modal.open")
                enabled: !dialog.links.opening
                onClicked: dialog.links.confirm(trust.checked)
            }
        }
    }
    onOpened: trust.checked = false
}
