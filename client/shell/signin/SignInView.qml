pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Corvane.Ui
import Corvane.Shell

// The sign-in and registration view: the brand column on the left (hidden when the window is
// narrow) and the form card on the right. Everything it shows comes from the view model and the
// dictionaries; the view only lays out, binds and moves focus.
Rectangle {
    id: root

    required property SignInViewModel model

    function focusField(field) {
        const inputs = {}
        inputs[SignInViewModel.Username] = usernameField
        inputs[SignInViewModel.DisplayName] = displayNameField
        inputs[SignInViewModel.Email] = emailField
        inputs[SignInViewModel.Identifier] = identifierField
        inputs[SignInViewModel.Password] = passwordField
        inputs[field].input.forceActiveFocus(Qt.TabFocusReason)
    }

    // Keeps the item with keyboard focus inside the scrolled form, with room for its label
    // above and its error below.
    function revealFocus() {
        const item = root.Window.activeFocusItem
        let inside = item
        while (inside && inside !== formColumn)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(formColumn, 0, 0).y + formColumn.y - 2 * Theme.gapLarge
        const bottom = top + item.height + 4 * Theme.gapLarge
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                         bottom - scroller.height)
    }

    readonly property bool wide: width >= 1100

    objectName: "signInView"
    color: Theme.background

    // A faint wash of the accent behind the hero so the two halves read as one surface.
    Rectangle {
        anchors.fill: parent
        visible: root.wide
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#18202e" }
            GradientStop { position: 0.55; color: Theme.background }
        }
    }

    HeroColumn {
        id: hero
        objectName: "heroColumn"
        visible: root.wide
        anchors.verticalCenter: parent.verticalCenter
        x: Math.max(Theme.gapHuge * 2, (root.width / 2 - width) / 2)
        width: Math.min(520, root.width / 2 - 2 * Theme.gapHuge * 2 + 40)
    }

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: root.wide ? root.width / 2 : root.width
        contentWidth: width
        contentHeight: Math.max(height, formColumn.implicitHeight + 2 * Theme.gapHuge)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Shown whenever the card is taller than the window, so nobody takes its bottom edge
        // for the end of the form.
        ScrollBar.vertical: ScrollBar {
            objectName: "formScrollBar"
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AlwaysOff
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: Theme.faintText
            }
        }

        Column {
            id: formColumn
            width: Math.min(460, scroller.width - 2 * Theme.gapLarge)
            x: (scroller.width - width) / 2
            y: Math.max(Theme.gapHuge, (scroller.contentHeight - implicitHeight) / 2)
            spacing: Theme.gapLarge

            Rectangle {
                id: card
                objectName: "signInCard"
                width: parent.width
                implicitHeight: cardContent.implicitHeight + 2 * Theme.gapHuge
                radius: Theme.cardRadius
                color: Theme.card
                border.width: 1
                border.color: Theme.border

                // Enter anywhere in the form submits it, as it would in a text field; buttons
                // and links take their own Enter first.
                Keys.onReturnPressed: root.model.submit()
                Keys.onEnterPressed: root.model.submit()

                Column {
                    id: cardContent
                    x: Theme.gapHuge
                    y: Theme.gapHuge
                    width: card.width - 2 * Theme.gapHuge
                    spacing: Theme.gapLarge

                    Item {
                        width: parent.width
                        implicitHeight: pill.height

                        Rectangle {
                            id: pill
                            objectName: "modePill"
                            width: pillText.implicitWidth + 2 * Theme.gap
                            height: pillText.implicitHeight + 10
                            radius: height / 2
                            color: Theme.accentSoft
                            border.width: 1
                            border.color: "#2c3d5e"

                            Text {
                                textFormat: Text.PlainText
                                id: pillText
                                anchors.centerIn: parent
                                text: root.model.pillText
                                color: Theme.accent
                                font.pixelSize: Theme.smallFontSize
                                font.weight: Font.DemiBold
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "versionText"
                            anchors.right: parent.right
                            anchors.verticalCenter: pill.verticalCenter
                            text: root.model.versionText
                            color: Theme.faintText
                            font.pixelSize: Theme.smallFontSize
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: Theme.spacing

                        Text {
                            textFormat: Text.PlainText
                            objectName: "title"
                            width: parent.width
                            text: root.model.titleText
                            color: Theme.text
                            font.pixelSize: Theme.pageTitleFontSize
                            font.weight: Font.Bold
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: root.model.subtitleText
                            color: Theme.mutedText
                            font.pixelSize: Theme.fontSize
                            lineHeight: 1.3
                            wrapMode: Text.WordWrap
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: Theme.gap + 2

                        FormField {
                            id: usernameField
                            objectName: "usernameField"
                            width: parent.width
                            visible: root.model.registering
                            label: Tr.t("login.field.username")
                            placeholder: Tr.t("login.placeholder.username")
                            hint: Tr.t("login.usernameHint")
                            tooltip: Tr.t("login.usernameHint")
                            value: root.model.username
                            error: root.model.usernameError
                            input.objectName: "usernameInput"
                            input.maximumLength: 64
                            // The model lower-cases what it gets; keep the caret where it was.
                            onEdited: text => {
                                const caret = usernameField.input.cursorPosition
                                root.model.username = text
                                usernameField.input.cursorPosition =
                                        Math.min(caret, usernameField.input.length)
                            }
                            onBlurred: root.model.markVisited(SignInViewModel.Username)
                        }
                        FormField {
                            id: displayNameField
                            objectName: "displayNameField"
                            width: parent.width
                            visible: root.model.registering
                            label: Tr.t("login.field.displayName")
                            placeholder: Tr.t("login.placeholder.displayName")
                            value: root.model.displayName
                            error: root.model.displayNameError
                            input.objectName: "displayNameInput"
                            onEdited: text => root.model.displayName = text
                            onBlurred: root.model.markVisited(SignInViewModel.DisplayName)
                        }
                        FormField {
                            id: emailField
                            objectName: "emailField"
                            width: parent.width
                            visible: root.model.registering
                            label: Tr.t("login.field.email")
                            placeholder: Tr.t("login.placeholder.email")
                            value: root.model.email
                            error: root.model.emailError
                            input.objectName: "emailInput"
                            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                            onEdited: text => root.model.email = text
                            onBlurred: root.model.markVisited(SignInViewModel.Email)
                        }
                        FormField {
                            id: identifierField
                            objectName: "identifierField"
                            width: parent.width
                            visible: !root.model.registering
                            label: Tr.t("login.field.identifier")
                            placeholder: Tr.t("login.placeholder.identifier")
                            value: root.model.identifier
                            error: root.model.identifierError
                            input.objectName: "identifierInput"
                            input.inputMethodHints: Qt.ImhNoAutoUppercase
                            onEdited: text => root.model.identifier = text
                            onBlurred: root.model.markVisited(SignInViewModel.Identifier)
                        }
                        FormField {
                            id: passwordField
                            objectName: "passwordField"
                            width: parent.width
                            secret: true
                            label: Tr.t("login.field.password")
                            placeholder: root.model.passwordPlaceholder
                            value: root.model.password
                            error: root.model.passwordError
                            input.objectName: "passwordInput"
                            onEdited: text => root.model.password = text
                            onBlurred: root.model.markVisited(SignInViewModel.Password)
                        }
                    }

                    LegalPanel {
                        objectName: "legalPanel"
                        width: parent.width
                        visible: root.model.registering
                        model: root.model
                    }

                    Rectangle {
                        objectName: "formError"
                        width: parent.width
                        visible: root.model.formError !== ""
                        implicitHeight: formErrorText.implicitHeight + 2 * Theme.gap - 2
                        radius: Theme.radius
                        color: Theme.dangerSoft
                        border.width: 1
                        border.color: "#5a3038"

                        Rectangle {
                            x: 0
                            width: 3
                            height: parent.height
                            radius: 1.5
                            color: Theme.danger
                        }
                        Text {
                            textFormat: Text.PlainText
                            id: formErrorText
                            objectName: "formErrorText"
                            x: Theme.gap + 2
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 2 * Theme.gap - 2
                            text: root.model.formError
                            color: Theme.text
                            font.pixelSize: Theme.fontSize - 1
                            wrapMode: Text.WordWrap
                        }
                    }

                    AccentButton {
                        id: submitButton
                        objectName: "submitButton"
                        width: parent.width
                        text: root.model.submitText
                        busy: root.model.busy
                        enabled: !root.model.busy
                        onClicked: root.model.submit()
                    }
                }
            }

            Row {
                objectName: "switchLine"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 0

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.switchPrefix
                    color: Theme.mutedText
                    font.pixelSize: Theme.fontSize
                }
                LinkButton {
                    objectName: "switchAction"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.switchAction
                    onClicked: root.model.switchMode()
                }
            }
        }
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.revealFocus()
        }
    }

    LegalDocumentReader {
        model: root.model
    }

    Connections {
        target: root.model
        function onInvalidField(field) {
            root.focusField(field)
        }
        function onModeChanged() {
            scroller.contentY = 0
            root.focusField(root.model.registering ? SignInViewModel.Username
                                                   : SignInViewModel.Identifier)
        }
    }

    Component.onCompleted: root.focusField(root.model.registering ? SignInViewModel.Username
                                                                  : SignInViewModel.Identifier)
}
