pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Corvane.Ui
import Corvane.Shell

// The full text of one agreement over a dimmed view. Close, Escape or a click outside closes
// it, which also clears the view model's open document. The service's texts are shown as plain
// text: markup in them is never interpreted, so a document cannot load images or add links.
Popup {
    id: reader

    required property SignInViewModel model

    readonly property var document: reader.model.openDocument

    objectName: "legalReader"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(640, parent ? parent.width - 2 * Theme.gapHuge : 640)
    height: Math.min(body.contentHeight + header.height + footer.height + 2 * Theme.gapLarge,
                     parent ? parent.height - 2 * Theme.gapHuge : 560)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: reader.model.openDocumentSlug !== ""
    onClosed: reader.model.closeDocument()

    T.Overlay.modal: Rectangle {
        color: "#b3000000"
    }

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.card
        border.width: 1
        border.color: Theme.border
    }

    contentItem: Item {
        Column {
            id: header
            x: Theme.gapLarge + 4
            y: Theme.gapLarge + 4
            width: parent.width - 2 * x
            spacing: Theme.spacing

            Text {
                textFormat: Text.PlainText
                text: reader.document.eyebrow ?? ""
                visible: text !== ""
                color: Theme.accent
                font.pixelSize: Theme.smallFontSize
                font.weight: Font.Bold
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1.2
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: reader.document.title ?? ""
                color: Theme.text
                font.pixelSize: Theme.pageTitleFontSize - 2
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: reader.document.summary ?? ""
                visible: text !== ""
                color: Theme.mutedText
                font.pixelSize: Theme.fontSize
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                text: reader.model.openDocumentVersionText
                color: Theme.faintText
                font.pixelSize: Theme.smallFontSize
                bottomPadding: Theme.spacing
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.border
            }
        }

        Flickable {
            id: body
            anchors.top: header.bottom
            anchors.bottom: footer.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.gapLarge + 4
            anchors.rightMargin: Theme.gapLarge + 4
            clip: true
            contentHeight: sections.implicitHeight + 2 * Theme.gapLarge
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: sections
                y: Theme.gapLarge
                width: body.width
                spacing: Theme.gapLarge

                Repeater {
                    model: reader.document.sections ?? []

                    Column {
                        id: section
                        required property var modelData
                        width: sections.width
                        spacing: Theme.spacing + 2

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: section.modelData.title
                            visible: text !== ""
                            color: Theme.text
                            font.pixelSize: Theme.leadFontSize
                            font.weight: Font.DemiBold
                            wrapMode: Text.WordWrap
                        }
                        Repeater {
                            model: section.modelData.paragraphs
                            Text {
                                textFormat: Text.PlainText
                                required property string modelData
                                width: section.width
                                text: modelData
                                color: Theme.mutedText
                                font.pixelSize: Theme.fontSize
                                lineHeight: 1.35
                                wrapMode: Text.WordWrap
                            }
                        }
                        Repeater {
                            model: section.modelData.bullets
                            Row {
                                id: bullet
                                required property string modelData
                                width: section.width
                                spacing: Theme.gap

                                Rectangle {
                                    y: 8
                                    width: 5
                                    height: 5
                                    radius: 2.5
                                    color: Theme.accent
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: bullet.width - 5 - bullet.spacing
                                    text: bullet.modelData
                                    color: Theme.mutedText
                                    font.pixelSize: Theme.fontSize
                                    lineHeight: 1.35
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: closeButton.height + 2 * Theme.gapLarge

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.border
            }
            AccentButton {
                id: closeButton
                objectName: "legalReaderClose"
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapLarge + 4
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 120
                text: Tr.t("common.close")
                onClicked: reader.close()
            }
        }
    }

    onOpened: closeButton.forceActiveFocus()
}
