// The profile dialog on the real view against the service in-process (demo community): ada
// looks at cem, a friend she has no direct conversation with; the badges, the shared servers
// and friends; a note typed with spaces is saved trimmed when the field loses focus; sending a
// message creates the conversation and opens it. Leaves profile_dialog.png in the build tree.

#include "shell/app/InterfaceModules.h"
#include "social/profile/MemberPopoutModel.h"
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

namespace {

// The member pop-out alone over a window, as the main view places it.
struct ShownPopout
{
    QQmlEngine engine;
    QQuickWindow window;
    // Owns the root item, since a visual parent does not. Declared last of the three, it is
    // destroyed before the window it lies in and the engine that runs its bindings.
    std::unique_ptr<QObject> object;
    QString error;

    // Builds the host item, puts it in the window and waits until the window is exposed. It
    // returns false instead of failing, as QVERIFY would only leave this function; the caller
    // checks the result and prints error.
    bool show(social::MemberPopoutModel &popout, l10n::LocaleController &locale)
    {
        engine.addImportPath(u"qrc:/"_s);
        // The language has to be set before the component is created, so that its first texts are
        // already translated.
        if (!useLocale(engine, locale)) {
            error = u"the locale could not be set"_s;
            return false;
        }
        QQmlComponent component(&engine);
        // The Loader creates the card while the model is shown and destroys it afterwards, so the
        // tests can take the item's presence as the sign that it is open.
        component.setData("import QtQuick\nimport Corvane.Social\n"
                          "Item {\n"
                          "    id: host\n"
                          "    required property MemberPopoutModel popout\n"
                          "    Loader {\n"
                          "        anchors.fill: parent\n"
                          "        active: host.popout.shown\n"
                          "        sourceComponent: MemberPopout { model: host.popout }\n"
                          "    }\n"
                          "}\n",
                          QUrl(u"qrc:/tests/ShownPopout.qml"_s));
        window.resize(900, 640);
        // The host's popout property is required, so it must be given at creation; setting it
        // afterwards would be too late and creation would fail.
        object.reset(
            component.createWithInitialProperties({{u"popout"_s, QVariant::fromValue(&popout)}}));
        // The cast gives null both when creation failed and when the root is not an item.
        auto *root = qobject_cast<QQuickItem *>(object.get());
        if (!root) {
            error = component.errorString();
            return false;
        }
        // An item outside a window's item tree is not drawn and gets no input.
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace

class TestProfileDialogQml : public QObject
{
    Q_OBJECT

private:
    std::optional<QmlWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings.emplace(); }
    // Runs after each test, so a QML warning fails a test even when all its own checks passed.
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
        // The extra text input gives the focus somewhere to go, which is how the note field loses
        // it later.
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
        // Opening only sets things going: the dialog item and the loaded name are waited for
        // separately below.
        profile.open(cem);
        QTRY_VERIFY(findItem(window.contentItem(), u"profileDialog"_s));
        // Once the name is there the checks that follow read at once, without retrying, so they
        // rely on the whole profile arriving together.
        QTRY_COMPARE(profile.name(), u"Cem Aydin"_s);
        QCOMPARE(profile.username(), u"@cem"_s);
        const QStringList badges = profile.badges();
        QCOMPARE(badges.size(), 2);
        // Only the start is compared; what follows the bullet is left open.
        QVERIFY2(badges.last().startsWith(u"Friend • "_s), qPrintable(badges.last()));
        QCOMPARE(profile.serversTab(), u"Mutual Servers"_s);
        QCOMPARE(profile.servers().size(), 2);
        // cem's only friend is ada: nobody in common.
        QVERIFY(profile.friends().isEmpty());
        QCOMPARE(profile.friendsEmpty(), u"There are no mutual friends with this user."_s);
        QVERIFY(profile.canMessage());

        // Key events go to the item with the active focus, so the window is made active before the
        // field is focused.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QQuickItem *note = findItem(window.contentItem(), u"profileNote"_s);
        QVERIFY(note);
        // A disabled item cannot take the active focus, and keys typed before this point would be
        // lost.
        QTRY_VERIFY(note->isEnabled());
        note->forceActiveFocus();
        QTRY_VERIFY(note->hasActiveFocus());
        // Typed key by key, so the text passes through the field as a user's would. toLatin1 is
        // enough because the text is plain ASCII.
        for (const QChar c : u"  brings snacks  "_s)
            QTest::keyClick(&window, c.toLatin1());
        QCOMPARE(profile.note()->text(), u"  brings snacks  "_s);
        // The counter counts what stands in the field, spaces included: 2 + 13 + 2 makes 17.
        QCOMPARE(profile.note()->counter(), u"17/512"_s);
        // Leaving the field is what saves; there is no button to press. The save is a request to
        // the service, hence the retry on the stored text.
        findItem(window.contentItem(), u"elsewhere"_s)->forceActiveFocus();
        QTRY_COMPARE(profile.note()->stored(), u"brings snacks"_s);
        QCOMPARE(profile.note()->text(), u"brings snacks"_s);
        // Asked from the service itself, to show that the trimmed note arrived there and is not
        // merely in the model.
        QCOMPARE(f.callAs(u"ada"_s, "GET", u"/users/%1/note"_s.arg(cem))
                     .object()
                     .value(u"content"_s)
                     .toString(),
                 u"brings snacks"_s);
        // The picture is taken now because sending a message closes the dialog.
        QVERIFY(
            saveSettled(window, QCoreApplication::applicationDirPath() + u"/profile_dialog.png"_s));

        // No direct conversation yet: sending a message makes one and opens it.
        const int conversations = int(f.stores.conversation.state().summaries.size());
        QVERIFY(finishes(profile.sendMessage()));
        QTRY_VERIFY(!profile.isOpen());
        QCOMPARE(int(f.stores.conversation.state().summaries.size()), conversations + 1);
        QCOMPARE(f.stores.workspace.state().activeWorkspace, u"friends"_s);
        // The selection may be empty, so it is checked before it is dereferenced.
        const std::optional<QString> selected = f.stores.workspace.state().selectedConversationId;
        QVERIFY(selected);
        // For an unknown id value() would return a default conversation, which has no members, so
        // the search for cem below also proves that the selected one is in the store. The
        // reference keeps the returned copy alive.
        const Conversation &opened = f.stores.conversation.state().summaries.value(*selected);
        QCOMPARE(opened.type, u"direct"_s);
        QVERIFY(std::any_of(opened.members.cbegin(), opened.members.cend(),
                            [&](const ConversationMember &m) { return m.userId == cem; }));
    }

    // bora in the studio: his label and roles beside the anchor; a note typed in the card is
    // saved when the user presses outside it, which closes it; the avatar leads to the profile.
    void theMemberPopoutSavesTheNoteWhenClosedOutside()
    {
        LiveMain f;
        QVERIFY(f.startAs(u"ada"_s));
        const QString studio = f.service.serverId(u"Corvane Studio"_s);
        const QString bora = f.service.userId(u"bora"_s);
        // The pop-out reads its person from the server's member list, so bora has to be loaded
        // before it is asked for; otherwise nothing would show, as with the unknown id below.
        QTRY_VERIFY(f.stores.server.state().members.value(studio).find(bora));
        social::MemberPopoutModel &popout = *f.context.memberPopout();
        ShownPopout shown;
        QVERIFY2(shown.show(popout, f.locale), qPrintable(shown.error));
        QQuickWindow &window = shown.window;

        // Someone outside the server's member list shows nothing.
        f.stores.popout.openPopout(
            PopoutRequest{studio, u"nobody"_s, {120, 40, 240}, u"member-list"_s});
        QVERIFY(!popout.shown());
        // The three numbers are the anchor's top, left and right edges, as the positions checked
        // below show.
        f.stores.popout.openPopout(PopoutRequest{studio, bora, {120, 40, 240}, u"member-list"_s});
        QTRY_VERIFY(findItem(window.contentItem(), u"memberPopout"_s));
        QCOMPARE(popout.label(), u"Bora Kaya"_s);
        QCOMPARE(popout.username(), u"@bora"_s);
        QQuickItem *card = findItem(window.contentItem(), u"memberPopout"_s);
        // The card stands 18 to the right of the anchor's right edge, and 24 above its top.
        QTRY_COMPARE(card->x(), 240.0 + 18);
        QCOMPARE(card->y(), 120.0 - 24);

        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QQuickItem *note = findItem(window.contentItem(), u"memberPopoutNote"_s);
        QTRY_VERIFY(note->isEnabled());
        note->forceActiveFocus();
        QTRY_VERIFY(note->hasActiveFocus());
        for (const QChar c : u" knows the build "_s)
            QTest::keyClick(&window, c.toLatin1());
        QVERIFY(
            saveSettled(window, QCoreApplication::applicationDirPath() + u"/member_popout.png"_s));
        // The card begins at 258 and takes 340, so it ends at 598; a press at 850 is well outside
        // it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(850, 600));
        QTRY_VERIFY(!f.stores.popout.value());
        // This read is not retried, so the save has to have reached the service by the time the
        // pop-out is gone.
        QCOMPARE(f.callAs(u"ada"_s, "GET", u"/users/%1/note"_s.arg(bora))
                     .object()
                     .value(u"content"_s)
                     .toString(),
                 u"knows the build"_s);

        // To the right of this anchor the card would run from 878 to 1218, past the window's 900,
        // so it goes to the left and begins at 442.
        f.stores.popout.openPopout(PopoutRequest{studio, bora, {120, 800, 860}, u"member-list"_s});
        QTRY_VERIFY(popout.shown());
        // Near the right edge the card goes left of the anchor.
        QTRY_COMPARE(findItem(window.contentItem(), u"memberPopout"_s)->x(), 800.0 - 340 - 18);
        // The pop-out was closed in between, so the text comes from the saved note, trimmed.
        QTRY_COMPARE(popout.note()->text(), u"knows the build"_s);
        // The profile takes over from the card: the dialog opens for the same person and the
        // pop-out's request is cleared.
        popout.openFullProfile();
        QTRY_VERIFY(f.context.profileDialog()->isOpen());
        QCOMPARE(f.context.profileDialog()->userId(), bora);
        QVERIFY(!f.stores.popout.value());
    }

    // ada and bora in the studio's voice channel, each with the real voice session: ada's
    // pop-out on bora offers his volume and a local mute, which land in her settings (where
    // the session takes them from); nothing of the kind for herself or outside the channel.
    void aMemberInVoiceCanBeTurnedDownHere()
    {
        LiveService service;
        QVERIFY(service.isRunning());
        const QString studio = service.serverId(u"Corvane Studio"_s);
        const QString lounge = service.channelId(u"Lounge"_s);
        const QString bora = service.userId(u"bora"_s);
        // Brings one app from nothing to a finished voice connection. It returns a bool because
        // QVERIFY cannot leave a lambda that has a result; the caller verifies it.
        const auto inLounge = [&](LiveApp &app, const QString &user) {
            // The flag is set before build(), and the context is used only after it.
            app.voiceSession = true;
            app.build();
            app.context->stores().settings.setLocalePreference(u"en"_s);
            if (!app.signIn(user) || !finishes(app.context->navigator()->showServer(studio)))
                return false;
            app.context->navigator()->selectChannel(lounge);
            // Selecting the channel only starts the connection. It is done when the channel is
            // active, a room exists and connecting has ended; any one of these alone could hold
            // too early.
            return QTest::qWaitFor([&] {
                const VoiceState &voice = app.context->stores().voice.state();
                return voice.activeChannelId == lounge && voice.room && !voice.connecting;
            });
        };
        LiveApp ada(service.endpoints(), false);
        QVERIFY(inLounge(ada, u"ada"_s));
        social::MemberPopoutModel &popout = *ada.context->memberPopout();
        const Stores &stores = ada.context->stores();
        QTRY_VERIFY(stores.server.state().members.value(studio).find(bora));
        ada.context->stores().popout.openPopout(
            PopoutRequest{studio, bora, {120, 40, 240}, u"member-list"_s});
        QTRY_VERIFY(popout.shown());
        // ada is in the channel and bora is not yet. The pop-out is opened first so that his
        // joining has to change it while it is open.
        QVERIFY(!popout.inVoice());

        // Declared after ada, so the view is destroyed before the app whose model it shows.
        ShownPopout shown;
        QVERIFY2(shown.show(popout, ada.context->locale()), qPrintable(shown.error));
        LiveApp boraApp(service.endpoints(), false);
        QVERIFY(inLounge(boraApp, u"bora"_s));
        QTRY_VERIFY(popout.inVoice());
        QQuickItem *voice = findItem(shown.window.contentItem(), u"memberPopoutVoice"_s);
        // The item may not have been found, so it is checked before its visibility is asked.
        QTRY_VERIFY(voice && voice->isVisible());
        QVERIFY(saveSettled(shown.window, QCoreApplication::applicationDirPath() +
                                              u"/member_popout_voice.png"_s));
        // Nothing has been set for bora yet, so this is the default.
        QCOMPARE(popout.volume(), 100);
        popout.setVolume(150);
        // The volume is kept per server and person, which is why both ids are needed to read it
        // back.
        QCOMPARE(stores.settings.memberVolume(studio, bora), 150);
        QCOMPARE(popout.volume(), 150);
        // Values above the range are held at its top: 500 becomes 200.
        popout.setVolume(500);
        QCOMPARE(popout.volume(), 200);
        QQuickItem *mute = findItem(voice, u"memberPopoutLocalMute"_s);
        // Layouts place their items when the window is polished; a position taken before that
        // could put the click beside the button.
        QVERIFY(QQuickTest::qWaitForPolish(&shown.window));
        // The click needs window coordinates, so the button's centre is mapped from its own
        // coordinates to the scene.
        QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                          mute->mapToScene({mute->width() / 2, mute->height() / 2}).toPoint());
        QTRY_VERIFY(popout.locallyMuted());
        // Like the volume, the mute is stored under the server, so it does not reach other servers
        // the two share.
        QVERIFY(stores.settings.state().localMutedUsersByServer.value(studio).contains(bora));
        QCOMPARE(toastsOf(stores, u"info"_s).last(), u"Bora Kaya is now muted only for you"_s);

        // ada is in the voice channel too, so this shows that the controls are withheld because
        // the person is herself, not because she is absent.
        ada.context->stores().popout.openPopout(
            PopoutRequest{studio, service.userId(u"ada"_s), {120, 40, 240}, u"member-list"_s});
        QTRY_VERIFY(popout.shown());
        QVERIFY(!popout.inVoice());
        QVERIFY(!popout.canMessage());
    }
};

// Windows, focus and mouse input need a GUI application, unlike the tests that run on models
// alone.
QTEST_MAIN(TestProfileDialogQml)
#include "tst_profile_dialog_qml.moc"
