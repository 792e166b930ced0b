import QtQuick
import Corvane.Ui
import Corvane.Shell

// Everything under the title bar for one interface instance: the connection banner while
// signed in, the main view or the sign-in view, and the toasts above them.
Rectangle {
    id: root
    objectName: "interfaceRoot"
    required property AppContext app
    color: Theme.surface

    // Every view translates through Tr; it follows this instance's language.
    Binding {
        target: Tr
        property: "locale"
        value: root.app.locale
    }

    ConnectionBannerView {
        id: banner
        objectName: "connectionBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        model: root.app.connectionBanner
        shown: root.app.signedIn && root.app.connectionBanner.visible
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: banner.bottom
        anchors.bottom: parent.bottom

        Loader {
            id: signInLoader
            anchors.fill: parent
            active: !root.app.signedIn
            sourceComponent: Component {
                SignInView {
                    model: root.app.signIn
                }
            }
        }

        // The main view lives while somebody is signed in: it loads when it appears and lets
        // go of the hub and the notifications when it goes.
        Loader {
            id: mainLoader
            anchors.fill: parent
            active: root.app.signedIn
            sourceComponent: Component {
                MainView {
                    model: root.app.main
                    dock: root.app.dock
                    userPanel: root.app.userPanel
                    createOrJoin: root.app.createOrJoin
                    serverRemoval: root.app.serverRemoval
                    serverSettings: root.app.serverSettings
                    serverInvites: root.app.serverInvites
                    channelTree: root.app.channelTree
                    friendsPanel: root.app.friendsPanel
                    inbox: root.app.inbox
                    conversationView: root.app.conversationView
                    conversationComposer: root.app.conversationComposer
                    conversationCall: root.app.conversationCall
                    inviteCards: root.app.inviteCards
                    groupPicker: root.app.groupPicker
                    renameGroup: root.app.renameGroup
                    profileDialog: root.app.profileDialog
                    memberPopout: root.app.memberPopout
                    settings: root.app.settings
                    profileSettings: root.app.profileSettings
                    serverPreferences: root.app.serverPreferences
                    voiceSettings: root.app.voiceSettings
                    voicePanel: root.app.voicePanel
                    voiceDevices: root.app.voiceDevices
                    channelView: root.app.channelView
                    composer: root.app.composer
                    attachmentSaver: root.app.attachmentSaver
                    links: root.app.links
                    notificationLauncher: Component {
                        NotificationLauncher {
                            model: root.app.notifications
                        }
                    }
                    Component.onCompleted: root.app.main.open()
                    Component.onDestruction: root.app.main.stop()
                }
            }
        }
    }

    // An invite kept from before the sign-in, offered to whoever signed in.
    KeptInviteDialog {
        model: root.app.root.keptInvite
    }

    ToastStack {
        objectName: "toastStack"
        z: 10
        model: root.app.root.toasts
    }
}
