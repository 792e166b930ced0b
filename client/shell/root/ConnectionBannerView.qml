import QtQuick
import Corvane.Ui
import Corvane.Shell

// The strip under the title bar while the hub connection is down or coming back.
Rectangle {
    id: banner
    required property ConnectionBanner model
    property bool shown: false

    height: shown ? 44 : 0
    visible: height > 0
    clip: true
    color: Theme.bannerBackground
    Behavior on height {
        NumberAnimation {
            duration: 140
            easing.type: Easing.OutCubic
        }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing * 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: banner.model && banner.model.buttonEnabled ? Theme.danger : Theme.warning
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: banner.model ? banner.model.title : ""
            color: Theme.text
            font.pixelSize: Theme.fontSize
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: banner.model ? banner.model.body : ""
            color: Theme.mutedText
            font.pixelSize: Theme.fontSize
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing * 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing * 1.5

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: banner.model ? banner.model.sideNote : ""
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        QuietButton {
            objectName: "reconnectButton"
            anchors.verticalCenter: parent.verticalCenter
            text: banner.model ? banner.model.buttonText : ""
            enabled: banner.model ? banner.model.buttonEnabled : false
            onClicked: banner.model.reconnect()
        }
    }
}
