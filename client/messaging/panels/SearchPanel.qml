pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Corvane.Ui
import Corvane.Messaging

// The results of searching the channel, with the author filter and more pages on request;
// pressing a result jumps to it and empties the search.
FloatingPanel {
    id: panel
    objectName: "searchPanel"

    required property SearchPanelModel model

    visible: panel.model.shown
    kicker: Tr.t("chat.search.kicker")
    title: Tr.t("chat.search.panelTitle")
    countLine: panel.model.active ? Tr.t("chat.search.resultsCount", { count: panel.model.entries.length })
                                  : Tr.t("chat.search.minChars")
    closeLabel: Tr.t("chat.search.closeAria")
    onCloseRequested: panel.model.close()

    Text {
        textFormat: Text.PlainText
        text: Tr.t("chat.search.authorFilter")
        color: Theme.mutedText
        font.pixelSize: 11
    }
    ComboBox {
        id: author
        objectName: "searchAuthorFilter"
        width: panel.width - 2 * Theme.gap
        model: panel.model.authors
        textRole: "label"
        valueRole: "id"
        Accessible.name: Tr.t("chat.search.authorFilter")
        currentIndex: {
            const authors = panel.model.authors
            for (let i = 0; i < authors.length; ++i) {
                if (authors[i].id === panel.model.authorId)
                    return i
            }
            return 0
        }
        onActivated: (index) => panel.model.authorId = panel.model.authors[index].id
        background: Rectangle {
            implicitHeight: 32
            radius: Theme.radius
            color: Theme.field
            border.color: author.visualFocus ? Theme.focusRing : Theme.border
        }
        contentItem: Text {
            leftPadding: Theme.gap
            rightPadding: author.indicator.width + Theme.gapSmall
            textFormat: Text.PlainText
            text: author.displayText
            color: Theme.text
            font.pixelSize: Theme.smallFontSize
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        delegate: ItemDelegate {
            id: choice
            required property var modelData
            required property int index
            width: author.width
            highlighted: author.highlightedIndex === choice.index
            contentItem: Text {
                textFormat: Text.PlainText
                text: choice.modelData.label
                color: Theme.text
                font.pixelSize: Theme.smallFontSize
                elide: Text.ElideRight
            }
        }
    }

    Text {
        width: parent ? parent.width : 0
        visible: !panel.model.active || panel.model.loading || panel.model.error !== ""
                 || panel.model.entries.length === 0
        textFormat: Text.PlainText
        text: !panel.model.active ? Tr.t("chat.search.ready")
            : panel.model.loading ? Tr.t("chat.search.loading")
            : panel.model.error !== "" ? Tr.t("chat.search.errorTitle")
            : Tr.t("chat.search.empty")
        color: Theme.mutedText
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
    Text {
        width: parent ? parent.width : 0
        visible: panel.model.active && !panel.model.loading && panel.model.error !== ""
        textFormat: Text.PlainText
        text: panel.model.error
        color: Theme.danger
        font.pixelSize: Theme.smallFontSize
        wrapMode: Text.Wrap
    }
    Repeater {
        model: !panel.model.active || panel.model.loading || panel.model.error !== "" ? [] : panel.model.entries
        delegate: PanelEntryButton {
            objectName: "searchEntry_" + modelData.messageId
            width: panel.width - 2 * Theme.gap
            onClicked: panel.model.activate(modelData.messageId)
        }
    }
    QuietButton {
        objectName: "searchLoadMore"
        visible: panel.model.active && !panel.model.loading && panel.model.error === "" && panel.model.hasMore
        width: panel.width - 2 * Theme.gap
        enabled: !panel.model.loadingMore
        text: panel.model.loadingMore ? Tr.t("common.loading") : Tr.t("chat.search.loadMore")
        onClicked: panel.model.loadMore()
    }
}
