import QtQuick
import Corvane.Shell

// Everything under the title bar for one interface instance: the connection banner while
// signed in, the main view or the sign-in view, and the toasts above them.
Rectangle {
    id: root
    objectName: "interfaceRoot"
    required property AppContext app
    color: Theme.surface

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
                    locale: root.app.locale
                }
            }
        }

        Text {
            anchors.centerIn: parent
            visible: root.app.signedIn
            color: Theme.mutedText
            text: "main"
        }
    }

    ToastStack {
        objectName: "toastStack"
        z: 10
        model: root.app.root.toasts
    }
}
