pragma ComponentBehavior: Bound
import QtQuick
import Corvane.Ui
import Corvane.Shell

// A connection badge: four bars of rising height, the lit ones coloured by the variant.
Item {
    id: badge

    // {bars, variant, tooltip} from the user panel's model.
    required property var info

    readonly property color litColour: badge.info.variant === "online" ? "#7bd3ff"
                                     : badge.info.variant === "offline" ? Theme.danger
                                     : Theme.mutedText

    implicitWidth: 4 * 3 + 3 * 2 + 8
    implicitHeight: 22

    Accessible.role: Accessible.Indicator
    Accessible.name: badge.info.tooltip

    Row {
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: [5, 8, 11, 14]
            Rectangle {
                id: bar
                required property int modelData
                required property int index
                anchors.bottom: parent.bottom
                width: 3
                height: bar.modelData
                radius: 1
                color: bar.index < badge.info.bars ? badge.litColour : Theme.border
            }
        }
    }

    HoverHandler { id: hover }

    PlainToolTip {
        visible: hover.hovered
        delay: 300
        text: badge.info.tooltip
    }
}
