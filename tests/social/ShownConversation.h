/*
 * Puts a small QML page, written inline, on the models of a running AppContext and shows it in a
 * window. show() comes first and fills `view`; item() searches under `view` and needs it to be
 * set. The context has to outlive the page, whose bindings use its models.
 */
#pragma once

// The friends workspace's inbox and open conversation side by side in a window, with the ring
// card and the member pop-out over them, on one interface instance's own models.

#include "shell/app/AppContext.h"
#include "tests/shell/support/FindItems.h"
#include "tests/shell/support/ViewLocale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace corvane::test {

struct ShownConversation
{
    // Members are destroyed from the bottom up, so the page goes before the window it is shown in
    // and the engine that runs it.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem *view = nullptr;
    // Set when the locale or the page fails; stays empty when only the wait for the window timed
    // out.
    QString error;

    bool show(shell::AppContext &context, QSize size)
    {
        // Needed before useLocale(), whose probe already imports a Corvane module.
        engine.addImportPath(QStringLiteral("qrc:/"));

        if (!test::useLocale(engine, context.locale())) {
            error = QStringLiteral("the locale could not be set");
            return false;
        }
        QQmlComponent component(&engine);
        // The conversation takes what the 300 wide inbox and the 8 of spacing leave: in a window
        // 1200 wide, 1200 - 308 = 892. The pop-out is created only while its model says it is
        // shown, and lies over both.
        component.setData(
            "import QtQuick\n"
            "import Corvane.Messaging\n"
            "import Corvane.Social\n"
            "Item {\n"
            "    id: pair\n"
            "    required property InboxModel inbox\n"
            "    required property ConversationViewModel conversation\n"
            "    required property ConversationComposerModel composer\n"
            "    required property InviteCards invites\n"
            "    required property LinkOpenModel links\n"
            "    required property GroupPickerModel groups\n"
            "    required property RenameGroupModel rename\n"
            "    required property ConversationCallModel call\n"
            "    required property MemberPopoutModel popout\n"
            "    Row {\n"
            "        anchors.fill: parent\n"
            "        spacing: 8\n"
            "        InboxPanel { width: 300; height: pair.height; model: pair.inbox }\n"
            "        ConversationView {\n"
            "            width: pair.width - 308; height: pair.height\n"
            "            model: pair.conversation; composer: pair.composer\n"
            "            invites: pair.invites; links: pair.links\n"
            "            groups: pair.groups; rename: pair.rename; call: pair.call\n"
            "            IncomingCallCard {\n"
            "                anchors.right: parent.right; anchors.bottom: parent.bottom\n"
            "                anchors.margins: 72; model: pair.call\n"
            "            }\n"
            "        }\n"
            "    }\n"
            "    Loader {\n"
            "        anchors.fill: parent\n"
            "        active: pair.popout.shown\n"
            "        sourceComponent: MemberPopout { model: pair.popout }\n"
            "    }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/tests/ShownConversation.qml")));
        window.resize(size);
        // The page's properties are required, so they are passed at creation; one left out here is
        // an error and gives no object.
        object.reset(component.createWithInitialProperties(
            {{QStringLiteral("inbox"), QVariant::fromValue(context.inbox())},
             {QStringLiteral("conversation"), QVariant::fromValue(context.conversationView())},
             {QStringLiteral("composer"), QVariant::fromValue(context.conversationComposer())},
             {QStringLiteral("invites"), QVariant::fromValue(context.inviteCards())},
             {QStringLiteral("links"), QVariant::fromValue(context.links())},
             {QStringLiteral("groups"), QVariant::fromValue(context.groupPicker())},
             {QStringLiteral("rename"), QVariant::fromValue(context.renameGroup())},
             {QStringLiteral("call"), QVariant::fromValue(context.conversationCall())},
             {QStringLiteral("popout"), QVariant::fromValue(context.memberPopout())}}));
        view = qobject_cast<QQuickItem *>(object.get());
        if (!view) {
            error = component.errorString();
            return false;
        }
        // This sets only the visual parent; `object` keeps ownership. The content item doesn't
        // size its children, so the page gets its size by hand and won't follow a later resize of
        // the window.
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QQuickItem *item(const QString &name) { return findItem(view, name); }
};

} // namespace corvane::test
