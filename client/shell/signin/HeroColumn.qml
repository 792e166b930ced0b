pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Shell

// The left side of the sign-in view: the brand, the promise and the three numbered features.
Item {
    id: hero

    implicitHeight: content.implicitHeight

    Column {
        id: content
        width: hero.width
        spacing: Theme.gapHuge

        Row {
            spacing: Theme.gap

            Rectangle {
                width: 44
                height: 44
                radius: 12
                color: Theme.accent

                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "CV"
                    color: Theme.textOnAccent
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    font.letterSpacing: 0.5
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    text: "Corvane"
                    color: Theme.text
                    font.pixelSize: Theme.leadFontSize + 2
                    font.weight: Font.Bold
                }
                Text {
                    textFormat: Text.PlainText
                    text: Tr.t("login.hero.product")
                    color: Theme.mutedText
                    font.pixelSize: Theme.smallFontSize
                }
            }
        }

        Column {
            width: parent.width
            spacing: Theme.gap + 4

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Tr.t("login.hero.title")
                color: Theme.text
                font.pixelSize: Theme.heroFontSize
                font.weight: Font.Bold
                lineHeight: 1.15
                wrapMode: Text.WordWrap
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Tr.t("login.hero.body")
                color: Theme.mutedText
                font.pixelSize: Theme.leadFontSize
                lineHeight: 1.35
                wrapMode: Text.WordWrap
            }
        }

        Column {
            width: parent.width
            spacing: Theme.gapLarge

            Repeater {
                model: [
                    { number: "01", title: "login.hero.feature.security.title",
                      body: "login.hero.feature.security.body" },
                    { number: "02", title: "login.hero.feature.chat.title",
                      body: "login.hero.feature.chat.body" },
                    { number: "03", title: "login.hero.feature.voice.title",
                      body: "login.hero.feature.voice.body" }
                ]

                Row {
                    id: feature
                    required property var modelData
                    width: content.width
                    spacing: Theme.gap + 4

                    Rectangle {
                        width: 40
                        height: 40
                        radius: 10
                        color: Theme.accentSoft
                        border.width: 1
                        border.color: Theme.border

                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: feature.modelData.number
                            color: Theme.accent
                            font.pixelSize: Theme.fontSize
                            font.weight: Font.Bold
                        }
                    }
                    Column {
                        width: feature.width - 40 - feature.spacing
                        spacing: 4

                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t(feature.modelData.title)
                            color: Theme.text
                            font.pixelSize: Theme.leadFontSize
                            font.weight: Font.DemiBold
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: Tr.t(feature.modelData.body)
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            lineHeight: 1.3
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
}
