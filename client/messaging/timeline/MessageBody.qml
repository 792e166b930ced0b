pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui

// A message's content: one plain text element when it is text alone, else its runs (text,
// mentions, links) laid out in a flow, each run a plain text element of its own. Nothing here
// reads markup.
Item {
    id: body

    required property bool plain
    required property string text
    required property var runs
    // A link was pressed: its address and its text.
    signal linkActivated(string url, string title)

    implicitHeight: body.plain ? plainText.implicitHeight : flow.implicitHeight

    Text {
        id: plainText
        objectName: "messagePlainText"
        visible: body.plain
        width: body.width
        textFormat: Text.PlainText
        text: body.plain ? body.text : ""
        color: Theme.text
        font.pixelSize: Theme.fontSize
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }

    Flow {
        id: flow
        visible: !body.plain
        width: body.width

        Repeater {
            model: body.plain ? [] : body.runs

            delegate: Rectangle {
                id: run
                required property var modelData
                readonly property bool mention: run.modelData.kind === "mention"
                readonly property bool link: run.modelData.kind === "link"

                width: Math.min(runText.implicitWidth + (run.mention ? 8 : 0), flow.width)
                height: runText.implicitHeight
                radius: Theme.smallRadius
                color: !run.mention ? "transparent"
                     : run.modelData.mentionsMe ? Qt.rgba(0.85, 0.64, 0.25, 0.30)
                     : Theme.accentSoft

                Text {
                    id: runText
                    objectName: run.link ? "messageLink" : run.mention ? "messageMention" : "messageText"
                    x: run.mention ? 4 : 0
                    width: Math.min(implicitWidth, flow.width - x)
                    textFormat: Text.PlainText
                    text: run.modelData.text
                    color: run.link ? Theme.accent
                         : run.mention && run.modelData.colorHex !== "" && run.modelData.mentionType === "role"
                           ? run.modelData.colorHex
                         : run.mention ? Theme.focusRing : Theme.text
                    font.pixelSize: Theme.fontSize
                    font.underline: run.link && linkArea.containsMouse
                    font.weight: run.mention ? Font.DemiBold : Font.Normal
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
                MouseArea {
                    id: linkArea
                    anchors.fill: parent
                    enabled: run.link
                    hoverEnabled: run.link
                    cursorShape: run.link ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: body.linkActivated(run.modelData.url, run.modelData.text)
                }
            }
        }
    }
}
