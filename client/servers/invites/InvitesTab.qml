pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// The invites tab of the server settings: a new invite (day-long, or permanent with both
// rights), the latest link with its copy buttons, and the history for those who manage invites.
Column {
    id: tab
    objectName: "invitesPage"

    required property ServerInvitesModel model
    readonly property var latest: tab.model.latest

    spacing: Theme.gap

    component Line: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
    component CopyButton: QuietButton {
        required property string inviteId
        required property string kind
        required property bool copied
        property string label
        text: copied ? Tr.t("serverSettings.invites.copied") : label
        onClicked: tab.model.copy(inviteId, kind)
    }

    Rectangle {
        width: parent.width
        height: create.implicitHeight + 2 * Theme.gap
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.border
        Column {
            id: create
            anchors.fill: parent
            anchors.margins: Theme.gap
            spacing: Theme.gapSmall
            Row {
                spacing: Theme.gapSmall
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("serverSettings.invites.createTitle")
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "invitesAccess"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: tab.model.access
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                }
            }
            Line { text: tab.model.body }
            Row {
                visible: tab.model.canCreate && tab.model.canManage
                spacing: Theme.gapSmall
                Switch {
                    objectName: "invitesPermanent"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: tab.model.permanent
                    Accessible.name: Tr.t("serverSettings.invites.unlimitedTitle")
                    onToggled: tab.model.permanent = checked
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: Tr.t("serverSettings.invites.unlimitedTitle")
                    color: Theme.text
                    font.pixelSize: Theme.fontSize
                }
            }
            Line {
                visible: tab.model.canCreate && tab.model.canManage
                text: Tr.t("serverSettings.invites.unlimitedBody")
            }
            Line {
                visible: !tab.model.canCreate
                text: Tr.t("serverSettings.invites.permissionHint")
            }
            AccentButton {
                objectName: "invitesCreate"
                implicitHeight: 36
                text: tab.model.createLabel
                busy: tab.model.creating
                enabled: tab.model.canCreate && !tab.model.creating
                onClicked: tab.model.create()
            }
        }
    }

    Rectangle {
        objectName: "invitesLatest"
        visible: tab.latest.code !== undefined
        width: parent.width
        height: visible ? latest.implicitHeight + 2 * Theme.gap : 0
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.accent
        Column {
            id: latest
            anchors.fill: parent
            anchors.margins: Theme.gap
            spacing: Theme.gapSmall
            Line { text: Tr.t("serverSettings.invites.latestLabel").toUpperCase() }
            Text {
                objectName: "invitesLatestCode"
                textFormat: Text.PlainText
                text: tab.latest.code || ""
                color: Theme.text
                font.pixelSize: Theme.leadFontSize
                font.weight: Font.DemiBold
            }
            Line { text: tab.latest.link || "" }
            Row {
                spacing: Theme.gapSmall
                CopyButton {
                    objectName: "invitesCopyLatestLink"
                    inviteId: tab.latest.id || ""
                    kind: "link"
                    copied: tab.latest.copiedLink || false
                    label: Tr.t("serverSettings.invites.copyLink")
                }
                CopyButton {
                    inviteId: tab.latest.id || ""
                    kind: "code"
                    copied: tab.latest.copiedCode || false
                    label: Tr.t("serverSettings.invites.copyCode")
                }
            }
        }
    }

    Column {
        objectName: "invitesHistory"
        visible: tab.model.canManage
        width: parent.width
        spacing: Theme.gapSmall
        Text {
            textFormat: Text.PlainText
            text: Tr.t("serverSettings.invites.historyTitle")
            color: Theme.text
            font.pixelSize: Theme.leadFontSize
            font.weight: Font.DemiBold
        }
        Line { text: Tr.t("serverSettings.invites.historyBody") }
        Line {
            visible: tab.model.loading
            text: Tr.t("serverSettings.invites.loading")
        }
        Line {
            visible: !tab.model.loading && tab.model.history.length === 0
            text: Tr.t("serverSettings.invites.empty")
        }
        Repeater {
            model: tab.model.history
            delegate: Rectangle {
                id: entry
                required property var modelData
                objectName: "inviteRow_" + entry.modelData.code
                width: tab.width
                height: rowColumn.implicitHeight + 2 * Theme.gapSmall
                radius: Theme.radius
                color: Theme.surface
                border.color: Theme.border
                Column {
                    id: rowColumn
                    anchors.left: parent.left
                    anchors.right: buttons.left
                    anchors.top: parent.top
                    anchors.margins: Theme.gapSmall
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        text: entry.modelData.code
                        color: Theme.text
                        font.pixelSize: Theme.fontSize
                        font.weight: Font.DemiBold
                    }
                    Line { text: entry.modelData.createdBy }
                    Line { text: entry.modelData.status }
                    Line { text: entry.modelData.uses }
                    Line { text: entry.modelData.createdAt }
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.gapSmall
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    CopyButton {
                        inviteId: entry.modelData.id
                        kind: "link"
                        copied: entry.modelData.copiedLink
                        label: Tr.t("serverSettings.invites.linkShort")
                    }
                    CopyButton {
                        inviteId: entry.modelData.id
                        kind: "code"
                        copied: entry.modelData.copiedCode
                        label: Tr.t("serverSettings.invites.codeShort")
                    }
                    QuietButton {
                        objectName: "inviteDelete_" + entry.modelData.code
                        text: entry.modelData.deleting ? Tr.t("serverSettings.invites.deleteBusy")
                                                       : Tr.t("serverSettings.invites.delete")
                        enabled: !entry.modelData.deleting
                        onClicked: tab.model.remove(entry.modelData.id)
                    }
                }
            }
        }
    }
}
