import QtQuick
import QtQuick.Window

Window {
    id: root
    objectName: "main"
    title: "Corvane"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#1e1f22"
    visible: true
}
