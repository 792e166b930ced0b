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

        Text {
            anchors.centerIn: parent
            color: Theme.mutedText
            text: root.app.signedIn ? "main" : "sign-in"
        }
    }

    ToastStack {
        objectName: "toastStack"
        z: 10
        model: root.app.root.toasts
    }
}
