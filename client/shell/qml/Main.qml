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
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Rectangle {
        id: mainArea
        objectName: "mainArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        color: Theme.surface
    }
}
