pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui
import Corvane.Shell

// The agreements of registration: loading, the load error, or one row per required document
// with its check box, summary, version and a way to read it.
Rectangle {
    id: panel

    required property SignInViewModel model

    implicitHeight: content.implicitHeight + 2 * Theme.gap + 4
    radius: Theme.radius + 2
    color: Theme.field
    border.width: 1
    border.color: Theme.border

    Column {
        id: content
        x: Theme.gap + 2
        y: Theme.gap + 2
        width: panel.width - 2 * x
        spacing: Theme.gap - 2

        Column {
            width: parent.width
            spacing: 3

            Text {
                textFormat: Text.PlainText
                text: Tr.t("login.legal.title")
                color: Theme.text
                font.pixelSize: Theme.fontSize
                font.weight: Font.DemiBold
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Tr.t("login.legal.subtitle")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
                wrapMode: Text.WordWrap
            }
        }

        Row {
            visible: panel.model.legalLoading
            spacing: Theme.spacing + 2

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                running: panel.model.legalLoading
                implicitWidth: 16
                implicitHeight: 16
                palette.dark: Theme.accent
            }
            Text {
                textFormat: Text.PlainText
                objectName: "legalLoading"
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("login.legal.loading")
                color: Theme.mutedText
                font.pixelSize: Theme.smallFontSize
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "legalError"
            width: parent.width
            visible: panel.model.legalError !== ""
            text: panel.model.legalError
            color: Theme.danger
            font.pixelSize: Theme.smallFontSize
            wrapMode: Text.WordWrap
        }

        Repeater {
            model: panel.model.legalDocuments

            Rectangle {
                id: row

                required property string slug
                required property string title
                required property string summary
                required property string versionText
                required property bool accepted

                width: content.width
                implicitHeight: rowContent.implicitHeight + 2 * (Theme.gap - 2)
                radius: Theme.radius
                color: check.hovered ? Theme.hover : Theme.card
                border.width: 1
                border.color: row.accepted ? Theme.accent : Theme.border

                Row {
                    id: rowContent
                    x: Theme.gap
                    y: Theme.gap - 2
                    width: row.width - 2 * Theme.gap
                    spacing: Theme.gap

                    CheckBox {
                        id: check
                        objectName: "legalCheck_" + row.slug
                        checked: row.accepted
                        padding: 0
                        implicitWidth: 20
                        implicitHeight: 20
                        hoverEnabled: true
                        onToggled: panel.model.setAccepted(row.slug, check.checked)
                        Accessible.name: row.title

                        indicator: CheckIndicator {
                            control: check
                        }
                        contentItem: Item {}
                    }

                    Column {
                        width: rowContent.width - check.width - rowContent.spacing
                        spacing: 3

                        Item {
                            width: parent.width
                            implicitHeight: Math.max(titleText.implicitHeight, openLink.implicitHeight)

                            Text {
                                textFormat: Text.PlainText
                                id: titleText
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - openLink.width - Theme.gap
                                text: row.title
                                color: Theme.text
                                font.pixelSize: Theme.fontSize
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight

                                TapHandler {
                                    onTapped: panel.model.setAccepted(row.slug, !row.accepted)
                                }
                            }
                            LinkButton {
                                id: openLink
                                objectName: "openText_" + row.slug
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("login.legal.open")
                                pixelSize: Theme.smallFontSize
                                onClicked: panel.model.openDocumentText(row.slug)
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: row.summary !== ""
                            text: row.summary
                            color: Theme.mutedText
                            font.pixelSize: Theme.smallFontSize
                            lineHeight: 1.2
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: row.versionText
                            color: Theme.faintText
                            font.pixelSize: Theme.smallFontSize - 1
                        }
                    }
                }
            }
        }
    }
}
