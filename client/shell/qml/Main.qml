import QtQuick
import Corvane.Shell

// The host shows the window once its close handling is in place.
Window {
    id: root
    objectName: "main"
    title: "Corvane"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    flags: Qt.Window | Qt.FramelessWindowHint
    color: Theme.background
    visible: false

    TitleBar {
        id: titleBar
        model: Interface.titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    // One interface instance at a time: a reload drops the whole tree with its instance and
    // builds it again from the new one.
    Loader {
        id: interfaceLoader
        objectName: "mainArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        active: Interface.context !== null
        sourceComponent: Component {
            InterfaceRoot {
                app: Interface.context
            }
        }
    }
}
