pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Messaging

// The channel's pinned messages, newest pin first; pressing one jumps to it.
FloatingPanel {
    id: panel
    objectName: "pinsPanel"

    required property PinsPanelModel model

    visible: panel.model.open
    kicker: Tr.t("chat.pins.kicker")
    title: Tr.t("chat.pins.panelTitle")
    countLine: panel.model.loading ? Tr.t("common.loading")
                                   : Tr.t("chat.pins.count", { count: panel.model.entries.length })
    closeLabel: Tr.t("chat.pins.closeAria")
    onCloseRequested: panel.model.open = false

    Text {
        width: parent ? parent.width : 0
        visible: panel.model.loading || panel.model.error !== "" || panel.model.entries.length === 0
        textFormat: Text.PlainText
        text: panel.model.loading ? Tr.t("chat.pins.loading")
            : panel.model.error !== "" ? Tr.t("chat.pins.errorTitle")
            : Tr.t("chat.pins.empty")
        color: panel.model.error !== "" && !panel.model.loading ? Theme.text : Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        font.weight: panel.model.error !== "" ? Font.DemiBold : Font.Normal
        wrapMode: Text.Wrap
    }
    Text {
        width: parent ? parent.width : 0
        visible: !panel.model.loading && panel.model.error !== ""
        textFormat: Text.PlainText
        text: panel.model.error
        color: Theme.danger
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
    Repeater {
        model: panel.model.loading || panel.model.error !== "" ? [] : panel.model.entries
        delegate: PanelEntryButton {
            objectName: "pinEntry_" + modelData.messageId
            width: panel.width - 2 * Theme.gap
            onClicked: panel.model.activate(modelData.messageId)
        }
    }
}
