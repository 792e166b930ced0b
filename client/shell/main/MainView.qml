import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane.Ui
import Corvane.Servers
import Corvane.Messaging
import Corvane.Voice
import Corvane.Social
import Corvane.Shell

// What a signed-in user sees: the page's three columns (server or friends workspace) and,
// under them, the bottom rail with the notification launcher, the server dock and the user
// panel. Narrow windows fold the columns as the view model's grid says.
Rectangle {
    id: view
    objectName: "mainView"

    required property MainViewModel model
    required property ServerDockModel dock
    required property UserPanelModel userPanel
    // The rail's left slot: the notification launcher.
    property Component notificationLauncher
    // The dialogs behind the dock's add button and its leave/delete items.
    property CreateOrJoinModel createOrJoin
    property ServerRemovalModel serverRemoval
    property ServerSettingsModel serverSettings
    property ServerInvitesModel serverInvites
    // The active server's channel panel.
    property ChannelTreePanel channelTree
    // The friends workspace's side panel: search, requests and friends.
    property FriendsPanelModel friendsPanel
    // The friends workspace's inbox, open conversation with its composer, and invite cards.
    property InboxModel inbox
    property ConversationViewModel conversationView
    property ConversationComposerModel conversationComposer
    // The open conversation's call and the ring from another member.
    property ConversationCallModel conversationCall
    property InviteCards inviteCards
    property GroupPickerModel groupPicker
    property RenameGroupModel renameGroup
    property ProfileDialogModel profileDialog
    property MemberPopoutModel memberPopout
    // The user settings and its tab models.
    property SettingsDialogModel settings
    property ProfileSettingsModel profileSettings
    property ServerPreferencesModel serverPreferences
    property VoiceSettingsModel voiceSettings
    // The voice buttons of the user panel; none without a voice service.
    property VoicePanelModel voicePanel
    property VoiceDeviceSettingsModel voiceDevices
    // The open text channel and the way out for its links.
    property ChannelViewModel channelView
    property LinkOpenModel links
    // What the user writes in the open text channel.
    property ComposerModel composer
    property AttachmentSaver attachmentSaver

    readonly property var grid: view.model.columnsFor(view.width)
    readonly property int columns: view.grid.columns
    readonly property bool friends: view.model.workspace === "friends"

    color: Theme.background

    // ---- the page ---------------------------------------------------------------------------

    Flickable {
        id: pageFlick
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: rail.top
        anchors.margins: Theme.gap
        contentWidth: width
        // One column stacks the panels at fixed heights; two columns keep the upper row usable.
        // Both scroll when the window is too low for them.
        readonly property int neededHeight: view.columns === 1 ? page.implicitHeight
                                          : view.columns === 2 ? 420 + Theme.gap + view.grid.rightRowHeight
                                          : 0
        contentHeight: Math.max(height, neededHeight)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        GridLayout {
            id: page
            width: pageFlick.width
            height: view.columns === 1 ? implicitHeight : pageFlick.contentHeight
            columns: view.columns
            rowSpacing: Theme.gap
            columnSpacing: Theme.gap

            Item {
                id: leftColumn
                objectName: "leftColumn"
                Layout.row: view.columns === 1 ? 1 : 0
                Layout.column: 0
                Layout.fillHeight: view.columns !== 1
                Layout.fillWidth: view.columns === 1
                Layout.preferredWidth: view.columns === 1 ? -1 : view.grid.leftWidth
                Layout.preferredHeight: view.columns === 1 ? 260 : -1

                PanelPlaceholder {
                    anchors.fill: parent
                    visible: !view.friends
                    title: Tr.t("app.page.memberPlaceholder.title")
                    body: Tr.t("app.page.memberPlaceholder.body")
                }
                Loader {
                    anchors.fill: parent
                    active: view.friends && view.inbox !== null
                    sourceComponent: InboxPanel {
                        model: view.inbox
                    }
                }
            }

            Item {
                id: centreColumn
                objectName: "centreColumn"
                Layout.row: 0
                Layout.column: view.columns === 1 ? 0 : 1
                Layout.fillWidth: true
                Layout.fillHeight: view.columns !== 1
                Layout.preferredHeight: view.columns === 1 ? 460 : -1

                Loader {
                    anchors.fill: parent
                    active: view.friends && view.conversationView !== null
                            && view.conversationComposer !== null && view.inviteCards !== null
                            && view.links !== null && view.groupPicker !== null
                            && view.renameGroup !== null
                    sourceComponent: ConversationView {
                        model: view.conversationView
                        composer: view.conversationComposer
                        invites: view.inviteCards
                        links: view.links
                        groups: view.groupPicker
                        rename: view.renameGroup
                        call: view.conversationCall
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    visible: !view.friends && view.model.showEmptyCard
                    objectName: "emptyWorkspaceCard"
                    color: Theme.panel
                    radius: Theme.cardRadius
                    border.color: Theme.border

                    Column {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 2 * Theme.gapLarge, 420)
                        spacing: Theme.gap

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t("empty.kicker").toUpperCase()
                            color: Theme.accent
                            font.pixelSize: Theme.smallFontSize
                            font.letterSpacing: 1.2
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 64
                            height: 64
                            radius: 20
                            color: Theme.accentSoft
                            border.color: Theme.accent
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: "+"
                                color: Theme.accent
                                font.pixelSize: 32
                                font.weight: Font.Light
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t("empty.title")
                            color: Theme.text
                            font.pixelSize: Theme.titleFontSize
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t("empty.body")
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            lineHeight: 1.3
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        Button {
                            id: addButton
                            objectName: "addServerCardButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Tr.t("empty.addServer")
                            onClicked: view.dock.addServer()
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: addButton.text
                                color: Theme.textOnAccent
                                font.pixelSize: Theme.fontSize
                                font.weight: Font.DemiBold
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitWidth: 140
                                implicitHeight: 36
                                radius: Theme.radius
                                color: addButton.down ? Theme.accentPressed
                                     : addButton.hovered ? Theme.accentHover : Theme.accent
                                border.color: addButton.visualFocus ? Theme.text : "transparent"
                                border.width: 2
                            }
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    visible: !view.friends && !view.model.showEmptyCard
                             && view.model.channelArea === "waiting"
                    objectName: "waitingPanel"
                    color: Theme.panel
                    radius: Theme.cardRadius
                    border.color: Theme.border

                    Column {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 2 * Theme.gapLarge, 460)
                        spacing: Theme.gap

                        Text {
                            textFormat: Text.PlainText
                            text: Tr.t("app.page.channelContent.readyKicker").toUpperCase()
                            color: Theme.accent
                            font.pixelSize: Theme.smallFontSize
                            font.letterSpacing: 1.2
                            font.weight: Font.DemiBold
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t("app.page.channelContent.waitingTitle")
                            color: Theme.text
                            font.pixelSize: Theme.titleFontSize
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t("app.page.channelContent.waitingBody")
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            wrapMode: Text.Wrap
                        }
                        Rectangle {
                            width: parent.width
                            height: focusColumn.implicitHeight + 2 * Theme.gap
                            radius: Theme.radius
                            color: Theme.raised
                            border.color: Theme.border
                            Column {
                                id: focusColumn
                                anchors.fill: parent
                                anchors.margins: Theme.gap
                                spacing: 4
                                Text {
                                    textFormat: Text.PlainText
                                    text: Tr.t("app.page.channelContent.focusKicker").toUpperCase()
                                    color: Theme.faintText
                                    font.pixelSize: Theme.smallFontSize
                                    font.letterSpacing: 1.2
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: Tr.t("app.page.channelContent.noActiveChannel")
                                    color: Theme.text
                                    font.pixelSize: Theme.fontSize
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: view.model.focusText
                                    color: Theme.mutedText
                                    font.pixelSize: Theme.fontSize
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
                Loader {
                    anchors.fill: parent
                    active: view.channelView !== null && view.links !== null
                    visible: !view.friends && !view.model.showEmptyCard
                             && view.model.channelArea === "text"
                    sourceComponent: ChannelView {
                        model: view.channelView
                        links: view.links
                        composer: view.composer
                        saver: view.attachmentSaver
                    }
                }
                // Where the voice views will be: the open channel's header over a quiet welcome.
                Rectangle {
                    anchors.fill: parent
                    visible: !view.friends && !view.model.showEmptyCard
                             && view.model.channelArea !== "waiting"
                             && (view.model.channelArea !== "text" || view.channelView === null)
                    objectName: "channelSurface"
                    color: Theme.panel
                    radius: Theme.cardRadius
                    border.color: Theme.border

                    Rectangle {
                        id: channelHeader
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 1
                        height: 56
                        radius: Theme.cardRadius
                        color: Theme.surface

                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.border
                        }
                        Row {
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.gapLarge
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.gap
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                visible: view.model.channelArea === "text"
                                text: "#"
                                color: Theme.accent
                                font.pixelSize: Theme.titleFontSize
                                font.weight: Font.DemiBold
                            }
                            VoiceGlyph {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: view.model.channelArea !== "text"
                                width: 20
                                height: 20
                                colour: Theme.accent
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: view.model.activeChannelName
                                color: Theme.text
                                font.pixelSize: Theme.titleFontSize
                                font.weight: Font.DemiBold
                            }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 1
                                height: 18
                                color: Theme.border
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: view.model.focusText
                                color: Theme.mutedText
                                font.pixelSize: Theme.fontSize
                                elide: Text.ElideRight
                                width: Math.min(implicitWidth, channelHeader.width * 0.5)
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.gapLarge
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("common.membersCount", { count: view.model.memberCount })
                            color: Theme.faintText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }

                    // A quiet welcome in the channel's colours until its timeline fills the surface.
                    Column {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: channelHeader.height / 2
                        width: Math.min(parent.width - 2 * Theme.gapLarge, 420)
                        spacing: Theme.gap
                        opacity: 0.9

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 64
                            height: 64
                            radius: 32
                            color: Theme.accentSoft
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                visible: view.model.channelArea === "text"
                                text: "#"
                                color: Theme.accent
                                font.pixelSize: 30
                                font.weight: Font.DemiBold
                            }
                            VoiceGlyph {
                                anchors.centerIn: parent
                                visible: view.model.channelArea !== "text"
                                width: 30
                                height: 30
                                colour: Theme.accent
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: view.model.activeChannelName
                            color: Theme.text
                            font.pixelSize: Theme.titleFontSize
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: view.model.focusText
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Item {
                id: rightColumn
                objectName: "rightColumn"
                Layout.row: view.columns === 3 ? 0 : view.columns === 2 ? 1 : 2
                Layout.column: view.columns === 3 ? 2 : 0
                Layout.columnSpan: view.columns === 2 ? 2 : 1
                Layout.fillWidth: view.columns !== 3
                Layout.fillHeight: view.columns === 3
                Layout.preferredWidth: view.columns === 3 ? view.grid.rightWidth : -1
                Layout.preferredHeight: view.columns === 2 ? view.grid.rightRowHeight
                                      : view.columns === 1 ? 260 : -1
                Layout.minimumHeight: view.columns === 2 ? view.grid.rightRowHeight : 0

                Loader {
                    anchors.fill: parent
                    active: view.friends && view.friendsPanel !== null
                    sourceComponent: FriendsPanel {
                        model: view.friendsPanel
                        groups: view.groupPicker
                    }
                }
                PanelPlaceholder {
                    anchors.fill: parent
                    visible: !view.friends && !view.model.hasActiveServer
                    kicker: Tr.t("app.page.channelPlaceholder.kicker")
                    title: Tr.t("app.page.channelPlaceholder.title")
                    body: Tr.t("app.page.channelPlaceholder.body")
                }
                // The active server's channel tree.
                Loader {
                    anchors.fill: parent
                    active: view.channelTree !== null
                    visible: !view.friends && view.model.hasActiveServer
                    sourceComponent: ChannelTreeView {
                        panel: view.channelTree
                    }
                }
            }
        }
    }

    // ---- the bottom rail --------------------------------------------------------------------

    Rectangle {
        id: rail
        objectName: "bottomRail"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: railGrid.implicitHeight + 2 * Theme.gapSmall
        color: Theme.panel

        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.border
        }

        GridLayout {
            id: railGrid
            anchors.fill: parent
            anchors.leftMargin: Theme.gap
            anchors.rightMargin: Theme.gap
            anchors.topMargin: Theme.gapSmall
            anchors.bottomMargin: Theme.gapSmall
            // One column keeps the order dock, launcher, user panel, with the small launcher
            // beside the dock rather than on a row of its own.
            columns: view.columns === 1 ? 2 : view.columns
            rowSpacing: Theme.gapSmall
            columnSpacing: Theme.gap

            Item {
                id: launcherSlot
                objectName: "notificationSlot"
                Layout.row: 0
                Layout.column: view.columns === 1 ? 1 : 0
                Layout.preferredWidth: view.columns === 1
                                       ? (launcher.item ? launcher.implicitWidth : 0)
                                       : view.grid.leftWidth
                Layout.preferredHeight: 52

                // The launcher keeps its own size at the slot's start.
                Loader {
                    id: launcher
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: view.notificationLauncher
                }
            }

            ServerDock {
                objectName: "serverDock"
                Layout.row: 0
                Layout.column: view.columns === 1 ? 0 : 1
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                model: view.dock
            }

            UserPanel {
                objectName: "userPanel"
                Layout.row: view.columns === 3 ? 0 : 1
                Layout.column: view.columns === 3 ? 2 : 0
                Layout.columnSpan: view.columns === 3 ? 1 : 2
                Layout.preferredWidth: view.columns === 3 ? view.grid.rightWidth : -1
                Layout.fillWidth: view.columns !== 3
                Layout.preferredHeight: 52
                model: view.userPanel
                voicePanel: view.voicePanel
            }
        }
    }

    // ---- the loading card --------------------------------------------------------------------

    Rectangle {
        objectName: "loadingCard"
        anchors.fill: parent
        visible: view.model.loading
        color: Theme.background

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true // nothing under the card reacts while it is up
        }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            height: loadingColumn.implicitHeight + 2 * 28
            radius: Theme.cardRadius
            color: Theme.panel
            border.color: Theme.border

            Column {
                id: loadingColumn
                anchors.fill: parent
                anchors.margins: 28
                spacing: Theme.gap

                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("app.page.loading.kicker").toUpperCase()
                    color: Theme.accent
                    font.pixelSize: Theme.smallFontSize
                    font.letterSpacing: 1.2
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Tr.t("app.page.loading.title")
                    color: Theme.text
                    font.pixelSize: Theme.titleFontSize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Tr.t("app.page.loading.body")
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    lineHeight: 1.3
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 8
                    Rectangle {
                        id: pulse
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: Theme.accent
                        SequentialAnimation on opacity {
                            running: view.model.loading
                            loops: Animation.Infinite
                            NumberAnimation { to: 0.25; duration: 600 }
                            NumberAnimation { to: 1; duration: 600 }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: Tr.t("app.page.loading.status")
                        color: Theme.mutedText
                        font.pixelSize: Theme.smallFontSize
                    }
                }
            }
        }
    }

    // ---- dialogs -------------------------------------------------------------------------------

    // Each dialog exists only while open: a closed one costs neither memory nor start-up time.

    Loader {
        active: view.createOrJoin !== null && view.createOrJoin.isOpen
        sourceComponent: CreateOrJoinDialog {
            model: view.createOrJoin
        }
    }
    Loader {
        active: view.settings !== null && view.settings.isOpen
        sourceComponent: SettingsDialog {
            model: view.settings
            profile: view.profileSettings
            serverPreferences: view.serverPreferences
            voice: view.voiceSettings
            voiceDevices: view.voiceDevices
        }
    }
    Loader {
        active: view.serverSettings !== null && view.serverSettings.isOpen
        sourceComponent: ServerSettingsDialog {
            model: view.serverSettings
            invites: view.serverInvites
        }
    }
    Loader {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.gapLarge
        z: 5
        active: view.conversationCall !== null && view.conversationCall.ringing
        sourceComponent: IncomingCallCard {
            model: view.conversationCall
        }
    }
    Loader {
        anchors.fill: parent
        active: view.memberPopout !== null && view.memberPopout.shown
        sourceComponent: MemberPopout {
            model: view.memberPopout
        }
    }
    Loader {
        active: view.profileDialog !== null && view.profileDialog.isOpen
        sourceComponent: ProfileDialog {
            model: view.profileDialog
        }
    }
    Loader {
        active: view.serverRemoval !== null && view.serverRemoval.isOpen
        sourceComponent: ServerRemovalDialog {
            model: view.serverRemoval
        }
    }
}
