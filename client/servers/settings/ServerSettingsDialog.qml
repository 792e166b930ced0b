pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Servers

// A server's settings: the tabs this user may open, and the General page (banner, avatar,
// name and summary). Pages of the other tabs show their heading until their tools arrive.
Popup {
    id: dialog

    required property ServerSettingsModel model
    // The invites tab; none leaves the tab empty.
    property ServerInvitesModel invites: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(880, parent ? parent.width - 48 : 880)
    height: Math.min(640, parent ? parent.height - 64 : 640)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: dialog.model.close()

    Connections {
        target: dialog.model
        function onChanged() {
            if (dialog.model.isOpen && !dialog.opened)
                dialog.open()
            else if (!dialog.model.isOpen && dialog.opened)
                dialog.close()
        }
    }

    Component.onCompleted: {
        if (dialog.model.isOpen)
            dialog.open()
    }

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: Theme.border
    }

    component SummaryCard: Rectangle {
        id: card
        property string label
        property string value
        width: (parent.width - Theme.spacing) / 2
        height: 58
        radius: Theme.radius
        color: Theme.field
        Column {
            anchors.fill: parent
            anchors.margins: Theme.spacing + 2
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: card.label
                color: Theme.faintText
                font.pixelSize: Theme.smallFontSize
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: card.value
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("serverSettings.modal.kicker")

        Rectangle {
            id: sidebar
            width: 230
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            radius: Theme.cardRadius
            color: Theme.panel

            Column {
                anchors.fill: parent
                anchors.margins: Theme.gapLarge
                spacing: Theme.gap

                PageHeading {
                    kicker: Tr.t("serverSettings.modal.kicker")
                    title: dialog.model.serverName
                    subtitle: Tr.t("serverSettings.modal.body")
                }

                Item { width: 1; height: Theme.spacing }

                Repeater {
                    model: dialog.model.tabs
                    delegate: Button {
                        id: tabButton
                        required property var modelData
                        readonly property bool selected: dialog.model.tab === modelData.tab
                        objectName: "serverSettingsTab:" + modelData.tab
                        width: parent.width
                        text: modelData.label
                        hoverEnabled: true
                        Accessible.role: Accessible.PageTab
                        Accessible.checked: selected
                        onClicked: dialog.model.tab = modelData.tab
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tabButton.text
                            color: tabButton.selected ? Theme.text : Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: Theme.gap
                        }
                        background: Rectangle {
                            implicitHeight: 36
                            radius: Theme.radius
                            color: tabButton.selected ? Theme.accentSoft
                                 : tabButton.hovered ? Theme.hover : "transparent"
                            border.width: tabButton.visualFocus ? Theme.focusRingWidth : 0
                            border.color: Theme.focusRing
                        }
                    }
                }
            }
        }

        CloseButton {
            id: closeButton
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Theme.gap
            z: 1
            label: Tr.t("serverSettings.modal.closeAria")
            tooltip: label
            onClicked: dialog.close()
        }

        Flickable {
            id: page
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.margins: Theme.gapLarge
            anchors.rightMargin: Theme.gapLarge + closeButton.width
            contentWidth: width
            contentHeight: pageColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: pageColumn
                width: page.width
                spacing: Theme.gap

                PageHeading {
                    kicker: Tr.t(dialog.model.headingKeys[0])
                    title: Tr.t(dialog.model.headingKeys[1])
                    subtitle: Tr.t(dialog.model.headingKeys[2])
                }

                Loader {
                    active: dialog.model.tab === "invites" && dialog.invites !== null
                    visible: active
                    width: parent.width
                    sourceComponent: InvitesTab {
                        model: dialog.invites
                        Component.onCompleted: dialog.invites.show(dialog.model.serverId)
                    }
                }

                Column {
                    objectName: "generalPage"
                    visible: dialog.model.tab === "general"
                    width: parent.width
                    spacing: Theme.gap

                    // The banner as members see it above the channel list.
                    Rectangle {
                        width: parent.width
                        height: 120
                        radius: Theme.radius
                        color: Theme.accentSoft
                        clip: true
                        Image {
                            anchors.fill: parent
                            visible: dialog.model.backgroundUrl !== ""
                            source: dialog.model.backgroundUrl
                            fillMode: Theme.imageCoverFill
                            asynchronous: true
                        }
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0; color: "#00000000" }
                                GradientStop { position: 1; color: "#cc000000" }
                            }
                        }
                        Column {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: Theme.gap
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                text: Tr.t("serverSettings.general.bannerKicker").toUpperCase()
                                color: Theme.accent
                                font.pixelSize: Theme.smallFontSize
                                font.letterSpacing: 1.2
                            }
                            Text {
                                width: parent.width
                                textFormat: Text.PlainText
                                text: dialog.model.serverName
                                color: Theme.text
                                font.pixelSize: Theme.leadFontSize
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: Tr.t("serverSettings.general.bannerBody")
                                color: Theme.mutedText
                                font.pixelSize: Theme.smallFontSize
                            }
                        }
                    }

                    PanelSection {
                        SectionTitle {
                            title: Tr.t("serverSettings.general.appearanceTitle")
                            subtitle: Tr.t("serverSettings.general.appearanceBody")
                        }
                        Row {
                            spacing: Theme.gap
                            Rectangle {
                                width: 56
                                height: 56
                                radius: 16
                                color: Theme.accentSoft
                                clip: true
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    visible: dialog.model.iconUrl === ""
                                    text: dialog.model.initials
                                    color: Theme.accent
                                    font.pixelSize: 20
                                    font.weight: Font.DemiBold
                                }
                                Image {
                                    anchors.fill: parent
                                    visible: dialog.model.iconUrl !== ""
                                    source: dialog.model.iconUrl
                                    fillMode: Theme.imageCoverFill
                                    asynchronous: true
                                }
                            }
                            QuietButton {
                                objectName: "removeServerIcon"
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("serverSettings.general.removeIcon")
                                enabled: dialog.model.canEdit && dialog.model.iconUrl !== ""
                                         && !dialog.model.iconBusy
                                onClicked: dialog.model.removeIcon()
                            }
                            QuietButton {
                                objectName: "removeServerBanner"
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("serverSettings.general.removeBackground")
                                enabled: dialog.model.canEdit && dialog.model.backgroundUrl !== ""
                                         && !dialog.model.backgroundBusy
                                onClicked: dialog.model.removeBackground()
                            }
                        }
                    }

                    PanelSection {
                        Item {
                            width: parent.width
                            height: identityTitle.implicitHeight
                            SectionTitle {
                                id: identityTitle
                                width: parent.width - chip.width - Theme.gap
                                title: Tr.t("serverSettings.general.identityTitle")
                                subtitle: Tr.t("serverSettings.general.identityBody")
                            }
                            Rectangle {
                                id: chip
                                anchors.right: parent.right
                                width: chipText.implicitWidth + 16
                                height: 22
                                radius: 11
                                color: Theme.accentSoft
                                Text {
                                    id: chipText
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: dialog.model.summaryChip
                                    color: Theme.accent
                                    font.pixelSize: Theme.smallFontSize
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        FormField {
                            objectName: "serverNameSetting"
                            width: parent.width
                            label: Tr.t("serverSettings.general.nameLabel")
                            value: dialog.model.nameField
                            input.maximumLength: 100
                            input.enabled: dialog.model.canEdit && !dialog.model.saving
                            onEdited: text => dialog.model.nameField = text
                            input.onAccepted: dialog.model.save()
                        }
                        AccentButton {
                            objectName: "saveServerSettings"
                            width: 180
                            busy: dialog.model.saving
                            enabled: dialog.model.canSave
                            text: Tr.t(dialog.model.saveKey)
                            onClicked: dialog.model.save()
                        }
                    }

                    PanelSection {
                        SectionTitle {
                            title: Tr.t("serverSettings.general.summaryTitle")
                            subtitle: Tr.t("serverSettings.general.summaryBody")
                        }
                        Flow {
                            width: parent.width
                            spacing: Theme.spacing
                            SummaryCard {
                                label: Tr.t("serverSettings.general.memberLabel")
                                value: dialog.model.summaryMembers
                            }
                            SummaryCard {
                                label: Tr.t("serverSettings.general.ownershipLabel")
                                value: dialog.model.summaryOwnership
                            }
                            SummaryCard {
                                label: Tr.t("serverSettings.general.createdAtLabel")
                                value: dialog.model.summaryCreatedAt
                            }
                            SummaryCard {
                                label: Tr.t("serverSettings.general.appearanceLabel")
                                value: dialog.model.summaryAppearance
                            }
                        }
                    }
                }
            }
        }
    }
}
