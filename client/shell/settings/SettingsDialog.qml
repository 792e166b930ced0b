pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Corvane.Ui
import Corvane.Shell
import Corvane.Voice

// The user settings: a sidebar with the tabs, and the profile, server or voice page beside it.
// Changes go through the tab models; the dialog only lays them out. Escape, a click outside or
// the close button closes it.
Popup {
    id: dialog

    required property SettingsDialogModel model
    required property ProfileSettingsModel profile
    required property ServerPreferencesModel serverPreferences
    required property VoiceSettingsModel voice
    // Devices, microphone test and push-to-talk's shortcut; none without a voice service.
    property VoiceDeviceSettingsModel voiceDevices

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(880, parent ? parent.width - 48 : 880)
    height: Math.min(640, parent ? parent.height - 64 : 640)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: dialog.model.close()

    Connections {
        target: dialog.model
        function onChanged() {
            if (dialog.model.isOpen && !dialog.opened)
                dialog.open()
            else if (!dialog.model.isOpen && dialog.opened)
                dialog.close()
        }
    }
    Component.onCompleted: {
        if (dialog.model.isOpen)
            dialog.open()
    }

    Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
        border.color: Theme.border
    }

    // ---- small parts shared by the pages -------------------------------------------------

    component Toggle: AbstractButton {
        id: toggle
        property bool on: false
        property string label
        implicitWidth: 42
        implicitHeight: 24
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        opacity: enabled ? 1 : 0.5
        Accessible.role: Accessible.CheckBox
        Accessible.checked: toggle.on
        Accessible.name: toggle.label
        Keys.onSpacePressed: toggle.clicked()
        background: Rectangle {
            radius: height / 2
            color: toggle.on ? Theme.accent : Theme.field
            border.color: toggle.visualFocus ? Theme.focusRing
                        : toggle.on ? Theme.accent : Theme.borderStrong
            border.width: toggle.visualFocus ? 2 : 1
            Rectangle {
                width: 18
                height: 18
                radius: 9
                anchors.verticalCenter: parent.verticalCenter
                x: toggle.on ? parent.width - width - 3 : 3
                color: Theme.textOnAccent
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }

    // A row of mutually exclusive choices (language, voice mode).
    component Choices: Row {
        id: choices
        property var options: [] // [{ value, label }]
        property string current
        signal picked(string value)
        spacing: Theme.gapSmall
        Repeater {
            model: choices.options
            delegate: Button {
                id: choice
                required property var modelData
                readonly property bool selected: choices.current === modelData.value
                objectName: "choice:" + modelData.value
                text: modelData.label
                hoverEnabled: true
                // Room around the label whatever the style, and for its bold when selected.
                leftPadding: Theme.gap + 4
                rightPadding: Theme.gap + 4
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                onClicked: choices.picked(modelData.value)
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: choice.text
                    color: choice.selected ? Theme.text : Theme.mutedText
                    font.pixelSize: Theme.fontSize
                    font.weight: choice.selected ? Font.DemiBold : Font.Normal
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 110
                    implicitHeight: 34
                    radius: Theme.radius
                    color: choice.selected ? Theme.accentSoft
                         : choice.hovered ? Theme.hover : "transparent"
                    border.width: choice.visualFocus ? Theme.focusRingWidth : 1
                    border.color: choice.visualFocus ? Theme.focusRing
                                : choice.selected ? Theme.accent : Theme.border
                }
            }
        }
    }

    component Level: Column {
        id: level
        property string label
        property real value
        property real to: 100
        signal moved(real value)
        width: parent ? parent.width : 0
        spacing: Theme.spacing / 2
        Text {
            textFormat: Text.PlainText
            text: level.label
            color: Theme.mutedText
            font.pixelSize: Theme.smallFontSize
        }
        Slider {
            id: slider
            width: level.width
            from: 0
            to: level.to
            stepSize: 1
            value: level.value
            onMoved: level.moved(slider.value)
            Accessible.name: level.label
            // The slider takes the height of its handle, whatever the style's padding: a style
            // without any would draw the track over the label above.
            leftPadding: 0
            rightPadding: 0
            topPadding: 4
            bottomPadding: 4
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 200
                implicitHeight: 4
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Theme.field
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                implicitWidth: 16
                implicitHeight: 16
                width: 16
                height: 16
                radius: 8
                color: slider.pressed ? Theme.accentPressed : Theme.textOnAccent
                border.color: slider.visualFocus ? Theme.focusRing : Theme.accent
                border.width: 2
            }
        }
    }

    // ---- the frame --------------------------------------------------------------------------

    contentItem: Item {
        Accessible.role: Accessible.Dialog
        Accessible.name: Tr.t("settings.kicker")

        Rectangle {
            id: sidebar
            width: 230
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            radius: Theme.cardRadius
            color: Theme.panel

            Column {
                anchors.fill: parent
                anchors.margins: Theme.gapLarge
                spacing: Theme.gap

                PageHeading {
                    kicker: Tr.t("settings.kicker")
                    title: Tr.t("settings.title")
                    subtitle: Tr.t("settings.subtitle")
                }

                Item { width: 1; height: Theme.spacing }

                Repeater {
                    model: [
                        { tab: "profile", key: "settings.nav.profile", offered: true },
                        { tab: "server", key: "settings.nav.server",
                          offered: dialog.model.serverTabOffered },
                        { tab: "audio", key: "settings.nav.audio", offered: true }
                    ]
                    delegate: Button {
                        id: tabButton
                        required property var modelData
                        readonly property bool selected: dialog.model.tab === modelData.tab
                        objectName: "settingsTab:" + modelData.tab
                        visible: modelData.offered
                        width: parent.width
                        text: Tr.t(modelData.key)
                        hoverEnabled: true
                        Accessible.role: Accessible.PageTab
                        Accessible.checked: selected
                        onClicked: dialog.model.tab = modelData.tab
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tabButton.text
                            color: tabButton.selected ? Theme.text : Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: Theme.gap
                        }
                        background: Rectangle {
                            implicitHeight: 36
                            radius: Theme.radius
                            color: tabButton.selected ? Theme.accentSoft
                                 : tabButton.hovered ? Theme.hover : "transparent"
                            border.width: tabButton.visualFocus ? Theme.focusRingWidth : 0
                            border.color: Theme.focusRing
                        }
                    }
                }
            }
        }

        CloseButton {
            id: closeButton
            objectName: "closeSettings"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Theme.gap
            z: 1
            label: Tr.t("settings.close")
            tooltip: label
            onClicked: dialog.close()
        }

        Flickable {
            id: page
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.margins: Theme.gapLarge
            anchors.rightMargin: Theme.gapLarge + closeButton.width
            contentWidth: width
            contentHeight: pages.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: pages
                width: page.width
                spacing: Theme.gap

                // ---- profile ----
                Column {
                    objectName: "profilePage"
                    visible: dialog.model.tab === "profile"
                    width: parent.width
                    spacing: Theme.gap

                    PageHeading {
                        kicker: Tr.t("settings.profile.kicker")
                        title: Tr.t("settings.profile.title")
                        subtitle: Tr.t("settings.profile.subtitle")
                    }

                    PanelSection {
                        Row {
                            spacing: Theme.gap
                            Rectangle {
                                width: 56
                                height: 56
                                radius: 28
                                color: Theme.accentSoft
                                clip: true
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    visible: dialog.profile.avatarUrl === ""
                                    text: dialog.profile.avatarLetter
                                    color: Theme.accent
                                    font.pixelSize: 22
                                    font.weight: Font.DemiBold
                                }
                                Image {
                                    anchors.fill: parent
                                    visible: dialog.profile.avatarUrl !== ""
                                    source: dialog.profile.avatarUrl
                                    fillMode: Theme.imageCoverFill
                                    asynchronous: true
                                }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    objectName: "profileShownName"
                                    textFormat: Text.PlainText
                                    text: dialog.profile.shownName
                                    color: Theme.text
                                    font.pixelSize: Theme.leadFontSize
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: dialog.profile.handle
                                    color: Theme.mutedText
                                    font.pixelSize: Theme.smallFontSize
                                }
                            }
                        }
                        Row {
                            id: avatarButtons
                            spacing: Theme.spacing
                            QuietButton {
                                objectName: "uploadAvatar"
                                text: Tr.t(dialog.profile.uploadAvatarKey)
                                enabled: !dialog.profile.avatarBusy
                                onClicked: avatarPicker.open()
                            }
                            QuietButton {
                                objectName: "removeAvatar"
                                text: Tr.t(dialog.profile.removeAvatarKey)
                                enabled: dialog.profile.avatarUrl !== "" && !dialog.profile.avatarBusy
                                onClicked: dialog.profile.removeAvatar()
                            }
                        }
                        FileDialog {
                            id: avatarPicker
                            objectName: "avatarPicker"
                            // Found at creation only, when the dialog's page is in no window yet.
                            parentWindow: avatarButtons.Window.window
                            nameFilters: [Tr.t("settings.profile.imageFilter")]
                            onAccepted: dialog.profile.uploadAvatar(selectedFile)
                        }
                        FormField {
                            objectName: "displayNameField"
                            width: parent.width
                            label: Tr.t("login.field.displayName")
                            value: dialog.profile.displayNameField
                            input.maximumLength: 64
                            onEdited: text => dialog.profile.displayNameField = text
                            input.onAccepted: dialog.profile.save()
                        }
                        AccentButton {
                            objectName: "saveProfile"
                            width: 180
                            busy: dialog.profile.saving
                            enabled: dialog.profile.canSave
                            text: Tr.t(dialog.profile.saveKey)
                            onClicked: dialog.profile.save()
                        }
                    }

                    PanelSection {
                        Item {
                            width: parent.width
                            height: Math.max(dmTitle.implicitHeight, dmToggle.height)
                            SectionTitle {
                                id: dmTitle
                                width: parent.width - dmToggle.width - Theme.gap
                                title: Tr.t("settings.profile.directMessagesTitle")
                                subtitle: Tr.t("settings.profile.directMessagesSubtitle")
                            }
                            Toggle {
                                id: dmToggle
                                objectName: "directMessagesToggle"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                label: dmTitle.title
                                on: dialog.profile.allowDirectMessages
                                enabled: !dialog.profile.directMessagesBusy
                                onClicked: dialog.profile.toggleDirectMessages()
                            }
                        }
                    }

                    PanelSection {
                        Item {
                            width: parent.width
                            height: blockedTitle.implicitHeight
                            SectionTitle {
                                id: blockedTitle
                                width: parent.width - countChip.width - Theme.gap
                                title: Tr.t("settings.profile.blockedTitle")
                                subtitle: Tr.t("settings.profile.blockedSubtitle")
                            }
                            Rectangle {
                                id: countChip
                                anchors.right: parent.right
                                width: countText.implicitWidth + 16
                                height: 22
                                radius: 11
                                color: Theme.field
                                Text {
                                    id: countText
                                    textFormat: Text.PlainText
                                    anchors.centerIn: parent
                                    text: Tr.t("common.peopleCount",
                                                        { count: dialog.profile.blockedUsers.length })
                                    color: Theme.mutedText
                                    font.pixelSize: Theme.smallFontSize
                                }
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            visible: dialog.profile.blockedUsers.length === 0
                            text: Tr.t("settings.profile.blockedEmpty")
                            color: Theme.faintText
                            font.pixelSize: Theme.smallFontSize
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            model: dialog.profile.blockedUsers
                            delegate: Item {
                                id: blockedRow
                                required property var modelData
                                width: parent.width
                                height: 44
                                Rectangle {
                                    id: blockedAvatar
                                    width: 32
                                    height: 32
                                    radius: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Theme.accentSoft
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: blockedRow.modelData.letter
                                        color: Theme.accent
                                        font.weight: Font.DemiBold
                                    }
                                }
                                Column {
                                    anchors.left: blockedAvatar.right
                                    anchors.leftMargin: Theme.spacing
                                    anchors.right: unblockButton.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        width: parent.width
                                        textFormat: Text.PlainText
                                        text: blockedRow.modelData.label
                                        color: Theme.text
                                        font.pixelSize: Theme.fontSize
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: Tr.t("settings.profile.blockedAt",
                                                            { value: blockedRow.modelData.blockedAt })
                                        color: Theme.faintText
                                        font.pixelSize: Theme.smallFontSize
                                    }
                                }
                                QuietButton {
                                    id: unblockButton
                                    objectName: "unblock:" + blockedRow.modelData.userId
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    enabled: !blockedRow.modelData.unblocking
                                    text: Tr.t(blockedRow.modelData.unblockKey)
                                    onClicked: dialog.profile.unblock(blockedRow.modelData.userId)
                                }
                            }
                        }
                    }

                    PanelSection {
                        SectionTitle {
                            title: Tr.t("settings.profile.updatesTitle")
                            subtitle: Tr.t("settings.profile.currentVersion",
                                           { version: dialog.profile.currentVersion })
                            detail: Tr.t(dialog.profile.updatesStatusKey)
                        }
                        QuietButton {
                            objectName: "checkUpdates"
                            text: Tr.t("settings.profile.checkUpdates")
                            onClicked: dialog.profile.checkForUpdates()
                        }
                    }
                }

                // ---- server ----
                Column {
                    objectName: "serverPage"
                    visible: dialog.model.tab === "server"
                    width: parent.width
                    spacing: Theme.gap

                    PageHeading {
                        kicker: Tr.t("settings.server.kicker")
                        title: dialog.serverPreferences.serverName
                        subtitle: Tr.t("settings.server.mentionsSubtitle")
                    }
                    PanelSection {
                        visible: dialog.serverPreferences.available
                        Item {
                            width: parent.width
                            height: Math.max(mentionTitle.implicitHeight, mentionToggle.height)
                            SectionTitle {
                                id: mentionTitle
                                width: parent.width - mentionToggle.width - Theme.gap
                                title: Tr.t("settings.server.mentionsTitle")
                                subtitle: Tr.t("settings.server.mentionsSubtitle")
                            }
                            Toggle {
                                id: mentionToggle
                                objectName: "mentionsToggle"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                label: mentionTitle.title
                                on: dialog.serverPreferences.mentionsEnabled
                                enabled: !dialog.serverPreferences.busy
                                onClicked: dialog.serverPreferences.toggleMentions()
                            }
                        }
                    }
                }

                // ---- voice and language ----
                Column {
                    objectName: "audioPage"
                    visible: dialog.model.tab === "audio"
                    width: parent.width
                    spacing: Theme.gap

                    PageHeading {
                        kicker: Tr.t("settings.audio.kicker")
                        title: Tr.t("settings.audio.title")
                        subtitle: Tr.t("settings.audio.subtitle")
                    }
                    PanelSection {
                        SectionTitle {
                            title: Tr.t("settings.audio.localeTitle")
                            subtitle: Tr.t("settings.audio.localeSubtitle")
                        }
                        Choices {
                            Accessible.name: Tr.t("settings.audio.localeLabel")
                            current: dialog.voice.localePreference
                            options: [
                                { value: "system", label: Tr.t("settings.audio.locale.system") },
                                { value: "tr", label: Tr.t("settings.audio.locale.tr") },
                                { value: "en", label: Tr.t("settings.audio.locale.en") }
                            ]
                            onPicked: value => dialog.voice.localePreference = value
                        }
                    }
                    PanelSection {
                        SectionTitle {
                            title: Tr.t("settings.audio.voiceModeTitle")
                            subtitle: Tr.t("settings.audio.voiceModeSubtitle")
                        }
                        Choices {
                            current: dialog.voice.voiceActivationMode
                            options: [
                                { value: "open-mic", label: Tr.t("settings.audio.voiceMode.openMic") },
                                { value: "push-to-talk", label: Tr.t("settings.audio.voiceMode.pushToTalk") }
                            ]
                            onPicked: value => dialog.voice.voiceActivationMode = value
                        }
                    }
                    Loader {
                        width: parent.width
                        active: dialog.voiceDevices !== null
                        visible: active
                        sourceComponent: VoiceDeviceSection { model: dialog.voiceDevices }
                    }
                    PanelSection {
                        SectionTitle {
                            title: Tr.t("settings.audio.inputTitle")
                        }
                        Level {
                            objectName: "inputGain"
                            label: Tr.t("settings.audio.inputGain",
                                                 { value: Tr.percent(dialog.voice.inputGain) })
                            value: dialog.voice.inputGain
                            to: 200
                            onMoved: value => dialog.voice.inputGain = value
                        }
                    }
                    PanelSection {
                        SectionTitle {
                            title: Tr.t("settings.audio.outputTitle")
                            subtitle: Tr.t("settings.audio.outputSubtitle")
                        }
                        Level {
                            objectName: "outputVolume"
                            label: Tr.t("settings.audio.outputGain",
                                                 { value: Tr.percent(dialog.voice.outputVolume) })
                            value: dialog.voice.outputVolume
                            to: 100
                            onMoved: value => dialog.voice.outputVolume = value
                        }
                    }
                    PanelSection {
                        Item {
                            width: parent.width
                            height: Math.max(noiseTitle.implicitHeight, noiseToggle.height)
                            SectionTitle {
                                id: noiseTitle
                                width: parent.width - noiseToggle.width - Theme.gap
                                title: Tr.t(dialog.voice.noiseSuppressionTitleKey)
                                subtitle: Tr.t("settings.audio.noiseSuppressionSubtitle")
                            }
                            Toggle {
                                id: noiseToggle
                                objectName: "noiseToggle"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                label: noiseTitle.title
                                on: dialog.voice.noiseSuppressionEnabled
                                onClicked: dialog.voice.noiseSuppressionEnabled = !on
                            }
                        }
                    }
                }
            }
        }
    }
}
