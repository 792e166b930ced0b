// The profile dialog on the real view against the service in-process (demo community): ada
// looks at cem, a friend she has no direct conversation with; the badges, the shared servers
// and friends; a note typed with spaces is saved trimmed when the field loses focus; sending a
// message creates the conversation and opens it. Leaves profile_dialog.png in the build tree.

#include "shell/app/InterfaceModules.h"
#include "social/profile/PrivateNote.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"
#include "tests/shell/support/ViewLocale.h"
#include "tests/social/ShownConversation.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

class TestProfileDialogQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings.emplace(); }
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void aFriendsProfileSavesTheNoteAndOpensAConversation()
    {
        LiveMain f;
        QVERIFY(f.startAs(u"ada"_s));
        social::ProfileDialogModel &profile = *f.context.profileDialog();
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QVERIFY(useLocale(engine, f.locale));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Corvane.Social\n"
                          "Item {\n"
                          "    id: host\n"
                          "    required property ProfileDialogModel profile\n"
                          "    TextInput { objectName: \"elsewhere\"; width: 100; height: 20 }\n"
                          "    Loader {\n"
                          "        active: host.profile.isOpen\n"
                          "        sourceComponent: ProfileDialog { model: host.profile }\n"
                          "    }\n"
                          "}\n",
                          QUrl(u"qrc:/tests/ShownProfile.qml"_s));
        QQuickWindow window;
        window.resize(760, 640);
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{u"profile"_s, QVariant::fromValue(&profile)}}));
        auto *root = qobject_cast<QQuickItem *>(object.get());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QString cem = f.service.userId(u"cem"_s);
        profile.open(cem);
        QTRY_VERIFY(findItem(window.contentItem(), u"profileDialog"_s));
        QTRY_COMPARE(profile.name(), u"Cem Aydin"_s);
        QCOMPARE(profile.username(), u"@cem"_s);
        const QStringList badges = profile.badges();
        QCOMPARE(badges.size(), 2);
        QVERIFY2(badges.last().startsWith(u"Friend • "_s), qPrintable(badges.last()));
        QCOMPARE(profile.serversTab(), u"Mutual Servers"_s);
        QCOMPARE(profile.servers().size(), 2);
        // cem's only friend is ada: nobody in common.
        QVERIFY(profile.friends().isEmpty());
        QCOMPARE(profile.friendsEmpty(), u"There are no mutual friends with this user."_s);
        QVERIFY(profile.canMessage());

        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QQuickItem *note = findItem(window.contentItem(), u"profileNote"_s);
        QVERIFY(note);
        QTRY_VERIFY(note->isEnabled());
        note->forceActiveFocus();
        QTRY_VERIFY(note->hasActiveFocus());
        for (const QChar c : u"  brings snacks  "_s)
            QTest::keyClick(&window, c.toLatin1());
        QCOMPARE(profile.note()->text(), u"  brings snacks  "_s);
        QCOMPARE(profile.note()->counter(), u"17/512"_s);
        findItem(window.contentItem(), u"elsewhere"_s)->forceActiveFocus();
        QTRY_COMPARE(profile.note()->stored(), u"brings snacks"_s);
        QCOMPARE(profile.note()->text(), u"brings snacks"_s);
        QCOMPARE(f.callAs(u"ada"_s, "GET", u"/users/%1/note"_s.arg(cem))
                     .object()
                     .value(u"content"_s)
                     .toString(),
                 u"brings snacks"_s);
        QVERIFY(
            saveSettled(window, QCoreApplication::applicationDirPath() + u"/profile_dialog.png"_s));

        // No direct conversation yet: sending a message makes one and opens it.
        const int conversations = int(f.stores.conversation.state().summaries.size());
        QVERIFY(finishes(profile.sendMessage()));
        QTRY_VERIFY(!profile.isOpen());
        QCOMPARE(int(f.stores.conversation.state().summaries.size()), conversations + 1);
        QCOMPARE(f.stores.workspace.state().activeWorkspace, u"friends"_s);
        const std::optional<QString> selected = f.stores.workspace.state().selectedConversationId;
        QVERIFY(selected);
        const Conversation &opened = f.stores.conversation.state().summaries.value(*selected);
        QCOMPARE(opened.type, u"direct"_s);
        QVERIFY(std::any_of(opened.members.cbegin(), opened.members.cend(),
                            [&](const ConversationMember &m) { return m.userId == cem; }));
    }
};

QTEST_MAIN(TestProfileDialogQml)
#include "tst_profile_dialog_qml.moc"
