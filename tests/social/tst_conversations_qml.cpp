// Conversations on the real views against the service in-process with the demo community:
// ada writes to bora, a friend without a conversation yet, from a draft; the inbox follows
// the hub's messages; she makes a group with bora and cem, renames it and shares a server
// invite that cem joins from the card in his own instance; a block refuses her next message
// and leaves it in the box. Leaves screenshots in the build tree (conversation_*.png).

#include "shell/app/InterfaceModules.h"
#include "social/call/ConversationCallModel.h"
#include "social/conversation/ConversationMessageActions.h"
#include "social/conversation/ConversationTimeline.h"
#include "social/profile/MemberPopoutModel.h"
#include "tests/shell/support/ClickItems.h"
#include "tests/shell/support/LiveMain.h"
#include "tests/shell/support/QmlWarnings.h"
#include "tests/shell/support/Settled.h"
#include "tests/social/ShownConversation.h"

#include <QAbstractItemModelTester>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <optional>

using namespace corvane;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// Sends one key click for each character to the window, so the text lands in whichever item has
// the focus. toLatin1() gives 0 for a character outside Latin-1, so pass only text within that
// range.
void typeText(QWindow &window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&window, c.toLatin1());
}

// The ids in the order the inbox shows them, so a test can check which conversation moved to the
// top.
QStringList inboxOrder(const social::InboxModel &inbox)
{
    QStringList ids;
    for (const social::InboxRow &row : inbox.rows())
        ids.append(row.id);
    return ids;
}

// Writes as the given user straight through the service, past the composer and the stores of the
// app under test. What then appears in the app must have come from the service. The id is empty
// when the answer holds none, which callers check.
QString post(LiveMain &f, const QString &user, const QString &conversationId,
             const QString &content)
{
    return f
        .callAs(user, "POST", u"/conversations/%1/messages"_s.arg(conversationId),
                QJsonObject{{u"content"_s, content}})
        .object()
        .value(u"id"_s)
        .toString();
}

} // namespace

// Each test function starts its own service and app, so users, conversations and toasts do not
// carry over from one to the next. Only the warning collector is shared.
class TestConversationsQml : public QObject
{
    Q_OBJECT

private:
    // Optional so that it is built in initTestCase, once QTest is running, and not together with
    // the test object.
    std::optional<QmlWarnings> m_warnings;

    // Pictures go beside the test binary. The result is returned and not checked here, so that a
    // failure is reported at the caller's line.
    static bool shoot(QQuickWindow &window, const QString &name)
    {
        return saveSettled(window, QCoreApplication::applicationDirPath() +
                                       QStringLiteral("/conversation_%1.png").arg(name));
    }

    // Waits for pending layout work first, since an item's position may still change until the
    // window is polished. If that wait fails, no click is sent.
    static bool clickItem(QQuickWindow &window, QQuickItem *item)
    {
        return QQuickTest::qWaitForPolish(&window) && clickWhenStill(window, item);
    }

    // Through the picker: the people ticked, then confirmed; answers the new group's id.
    static QString makeGroup(LiveMain &f, ShownConversation &shown, const QStringList &people)
    {
        // The picker is opened through its model; only the ticking and the confirming go through
        // real clicks. An empty id is the answer for any step that fails.
        f.context.groupPicker()->openNewGroup();
        QQuickWindow &window = shown.window;
        for (const QString &person : people) {
            QQuickItem *entry = nullptr;
            // The entries may not exist right after opening, so the search is repeated until the
            // person's entry is found or the wait runs out. The lambda leaves the item in entry
            // for the click below.
            if (!QTest::qWaitFor([&] {
                    entry = findItem(window.contentItem(), u"groupPickerPerson_"_s + person);
                    return entry != nullptr;
                }))
                return {};
            if (!clickItem(window, entry))
                return {};
        }
        QQuickItem *confirm = findItem(window.contentItem(), u"groupPickerConfirm"_s);
        // The number chosen must equal the number asked for, so a tick that did not register stops
        // here and no smaller group is made. The null check comes before the button is used.
        if (f.context.groupPicker()->chosen().size() != people.size() || !confirm ||
            !confirm->isEnabled() || !clickItem(window, confirm))
            return {};
        // Call this with a direct conversation or a draft open. If a group were already shown, the
        // first half of the condition would hold before the new one arrived, and the old id could
        // be returned.
        if (!QTest::qWaitFor([&] {
                return f.context.conversationView()->group() && !f.context.groupPicker()->isOpen();
            }))
            return {};
        return f.context.conversationView()->conversationId();
    }

private slots:
    void initTestCase() { m_warnings.emplace(); }
    // QTest calls this after each test function and after each data row, so a QML warning fails
    // the run during which it was collected, even when the test's own checks passed.
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void aDraftBecomesAConversationAndTheInboxFollows()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(u"ada"_s));
        ShownConversation shown;
        QVERIFY2(shown.show(f.context, QSize(1100, 720)), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QVERIFY(shown.item(u"inboxPanel"_s));
        QVERIFY(shown.item(u"conversationView"_s));
        social::ConversationViewModel &view = *f.context.conversationView();
        social::ConversationComposerModel &composer = *f.context.conversationComposer();
        social::InboxModel &inbox = *f.context.inbox();
        // The testers are attached before start() brings the data in, so they also check the
        // signals of the first fill and of each later insert, move and removal.
        QAbstractItemModelTester inboxTester(&inbox);
        QAbstractItemModelTester rowsTester(view.timeline());
        QVERIFY(finishes(f.main.start(), 30000));
        // The later steps rely on messages pushed through the hub, so the connection has to stand
        // before another user writes anything.
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        QVERIFY(finishes(f.context.friendsPanel()->refreshOverview()));
        f.navigator.selectHome();
        // value(0) gives an empty row when the inbox is empty, so a missing conversation shows up
        // as a failed title comparison on the next line and not as an access out of range.
        const QString crew = inbox.rows().value(0).id;
        QCOMPARE(inbox.rows().value(0).title, u"Release crew"_s);
        QTRY_COMPARE(view.conversationId(), crew);

        // bora is a friend without a direct conversation: a draft.
        const QString bora = f.service.userId(u"bora"_s);
        // The map supplies what the draft can show before any conversation exists: the display
        // name becomes the title, and the username the handle in the placeholder.
        f.navigator.openDirectMessage(QVariantMap{{u"userId"_s, bora},
                                                  {u"username"_s, u"bora"_s},
                                                  {u"displayName"_s, u"Bora Kaya"_s},
                                                  {u"status"_s, u"online"_s}});
        QTRY_COMPARE(view.mode(), u"draft"_s);
        QTRY_VERIFY(shown.item(u"inboxDraft"_s));
        QVERIFY(shown.item(u"inboxDraft"_s)->isVisible());
        QCOMPARE(shown.item(u"conversationTitle"_s)->property("text").toString(), u"Bora Kaya"_s);
        QCOMPARE(shown.item(u"conversationComposerPlaceholder"_s)->property("text").toString(),
                 u"Start a chat with @bora"_s);
        // Taken while the draft is open. The later check for exactly one more conversation shows
        // that the draft itself was not counted in the total.
        const int conversationsBefore = inbox.total();

        // Key clicks reach the text field only when the window is active and the field has the
        // focus, so both are waited for before typing.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(clickItem(window, shown.item(u"conversationComposerText"_s)));
        QTRY_VERIFY(shown.item(u"conversationComposerText"_s)->hasActiveFocus());
        typeText(window, u"Hello Bora"_s);
        QCOMPARE(composer.text(), u"Hello Bora"_s);
        QTest::keyClick(&window, Qt::Key_Return);

        // The first message created the conversation, which is now the selected one.
        QTRY_COMPARE(view.mode(), u"conversation"_s);
        // The id exists only from here on, because the draft had none. Comparing it with the
        // group's id shows that the message did not go to the conversation that was open before.
        const QString direct = view.conversationId();
        QVERIFY(direct != crew);
        QTRY_COMPARE(view.timeline()->count(), 1);
        QCOMPARE(composer.text(), QString());
        QCOMPARE(inbox.total(), conversationsBefore + 1);
        QCOMPARE(inboxOrder(inbox).first(), direct);
        QVERIFY(!shown.item(u"inboxDraft"_s)->isVisible());
        // Read back as bora from the service, so the check covers what was stored and delivered
        // and not only what ada's own view shows. Exactly one entry means the message was not sent
        // twice.
        const QJsonArray seen =
            f.callAs(u"bora"_s, "GET", u"/conversations/%1/messages"_s.arg(direct))
                .object()
                .value(u"messages"_s)
                .toArray();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().toObject().value(u"content"_s).toString(), u"Hello Bora"_s);

        // cem writes in the group: it goes up; bora answers: the direct one goes up again and
        // the open timeline shows the answer, all through the hub.
        QVERIFY(!post(f, u"cem"_s, crew, u"Standup moves to ten."_s).isEmpty());
        // The group was below the direct conversation after ada's message, so seeing it first
        // proves that the inbox was sorted again on cem's message.
        QTRY_COMPARE(inboxOrder(inbox).first(), crew);
        QVERIFY(!post(f, u"bora"_s, direct, u"Hi Ada, all good?"_s).isEmpty());
        QTRY_COMPARE(inboxOrder(inbox).first(), direct);
        QTRY_COMPARE(view.timeline()->count(), 2);
        // The excerpt carries the author's display name in front of the text, not the username
        // that posted it.
        QCOMPARE(inbox.rows().first().excerpt, u"Bora Kaya: Hi Ada, all good?"_s);
        QTRY_VERIFY(!textsContaining(shown.view, u"Hi Ada, all good?"_s).isEmpty());
        QVERIFY(shoot(window, u"direct"_s));

        // ada makes a group with bora and cem, names it, and shares an invite to a server of
        // hers that cem is not in; cem joins it from the card.
        const QString group = makeGroup(f, shown, {u"bora"_s, u"cem"_s});
        QVERIFY(!group.isEmpty());
        // Without a name the title lists all three members, ada included.
        QCOMPARE(view.title(), u"Ada Quill, Bora Kaya, Cem Aydin"_s);
        QVERIFY(shown.item(u"renameGroupButton"_s)->isVisible());
        QVERIFY(clickItem(window, shown.item(u"renameGroupButton"_s)));
        QTRY_VERIFY(findItem(window.contentItem(), u"renameGroupName"_s));
        // The wait above has already found the field, so this second search has an item to return.
        QQuickItem *nameField = findItem(window.contentItem(), u"renameGroupName"_s);
        // The field takes the focus by itself when the dialog opens. Typing earlier would send the
        // first letters elsewhere.
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(window, u"Launch crew"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        QTRY_COMPARE(view.title(), u"Launch crew"_s);
        QTRY_VERIFY(!f.context.renameGroup()->isOpen());
        // Asked as cem, so the new name is proved to be on the service and not only in ada's
        // stores. It is polled because the request may still be under way.
        QTRY_COMPARE(f.callAs(u"cem"_s, "GET", u"/conversations/%1"_s.arg(group))
                         .object()
                         .value(u"name"_s)
                         .toString(),
                     u"Launch crew"_s);

        // The server is made by a direct request, which leaves the app's own list unaware of it
        // until the list is loaded again below.
        const QString harbour =
            f.callAs(u"ada"_s, "POST", u"/servers"_s, QJsonObject{{u"name"_s, u"Harbour Lights"_s}})
                .object()
                .value(u"id"_s)
                .toString();
        QVERIFY(!harbour.isEmpty());
        // ada's own list knows it, as after creating it in the app.
        auto servers = f.context.catalogue().serverApi.getAll();
        // The result may be read only after the request has finished, and its value only after
        // ok() has been checked.
        QVERIFY(finishes(servers));
        QVERIFY(servers.result().ok());
        // The card chooses between "Open" and "Join" by whether the reader is in the server, so
        // ada's list has to hold it before her card is shown.
        f.stores.server.setServers(servers.result().value());
        // The 24 hours asked for here are what the card later words as "24-hour invite".
        const QString code = f.callAs(u"ada"_s, "POST", u"/servers/%1/invites"_s.arg(harbour),
                                      QJsonObject{{u"expiresInHours"_s, 24}})
                                 .object()
                                 .value(u"code"_s)
                                 .toString();
        QVERIFY(!code.isEmpty());
        QVERIFY(clickItem(window, shown.item(u"conversationComposerText"_s)));
        typeText(window, u"corvane-invite:"_s + code);
        QTest::keyClick(&window, Qt::Key_Return);
        // The typed message consists of the prefix and the code alone, so the timeline shows a
        // card in place of the text.
        QTRY_VERIFY(shown.item(u"inviteCard"_s));
        QTRY_COMPARE(shown.item(u"inviteStatus"_s)->property("text").toString(),
                     u"24-hour invite"_s);
        QTRY_COMPARE(shown.item(u"inviteServerName"_s)->property("text").toString(),
                     u"Harbour Lights"_s);
        // ada is in the server already: her card opens it.
        QTRY_COMPARE(shown.item(u"inviteJoinButton"_s)->property("text").toString(), u"Open"_s);
        // Checked once more after the button has settled on "Open": already being in the server
        // must not replace the invite's own status line.
        QCOMPARE(shown.item(u"inviteStatus"_s)->property("text").toString(), u"24-hour invite"_s);
        QVERIFY(shoot(window, u"group_invite"_s));

        // A second complete app on the same service, with its own stores and window, so the
        // joining is seen from cem's side without touching ada's state.
        LiveApp cem(f.service.endpoints());
        QVERIFY(cem.signIn(u"cem"_s));
        ShownConversation cemShown;
        QVERIFY2(cemShown.show(*cem.context, QSize(1000, 640)), qPrintable(cemShown.error));
        QVERIFY(finishes(cem.context->mainView()->start(), 30000));
        QTRY_COMPARE(cem.context->stores().realtime.state().status, u"connected"_s);
        // The group was made while cem's app was not running, so it has to arrive with his first
        // load. Selecting it before his store knows it would give the view nothing to open.
        QTRY_VERIFY(cem.context->stores().conversation.state().summaries.contains(group));
        cem.context->navigator()->selectHome();
        cem.context->navigator()->selectConversation(group);
        QTRY_COMPARE(cem.context->conversationView()->conversationId(), group);
        QTRY_VERIFY(cemShown.item(u"inviteJoinButton"_s));
        QQuickItem *join = cemShown.item(u"inviteJoinButton"_s);
        // The button exists before the invite's details are loaded. Its text and enabled state are
        // waited for separately, so the click does not land on a button that is not ready.
        QTRY_COMPARE(join->property("text").toString(), u"Join"_s);
        QTRY_VERIFY(join->isEnabled());
        QVERIFY(clickItem(cemShown.window, join));
        // Accepting does more than join: the server becomes the active one, a success toast
        // appears and the workspace changes from the conversations to the server. The optional is
        // spelled out because QCOMPARE wants the same type on both sides.
        QTRY_COMPARE(cem.context->stores().server.state().activeServerId, std::optional(harbour));
        QCOMPARE(toastsOf(cem.context->stores(), u"success"_s), QStringList{u"Invite accepted"_s});
        QCOMPARE(cem.context->stores().workspace.state().activeWorkspace, u"server"_s);

        // Back to the direct conversation.
        f.navigator.selectConversation(direct);
        QTRY_COMPARE(view.conversationId(), direct);
        // cem's window was opened and clicked in the meantime, so ada's has to become the active
        // one again before keys are sent to it.
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(clickItem(window, shown.item(u"conversationComposerText"_s)));
        QTRY_VERIFY(shown.item(u"conversationComposerText"_s)->hasActiveFocus());

        // bora blocks ada: her next message is refused with the service's reason and stays.
        QCOMPARE(f.callAs(u"bora"_s, "POST", u"/friends/blocks"_s,
                          QJsonObject{{u"targetUserId"_s, f.service.userId(u"ada"_s)}})
                         .status /
                     100,
                 2);
        typeText(window, u"Are you there?"_s);
        QTest::keyClick(&window, Qt::Key_Return);
        // The whole list is compared, so the refusal must be the only error ada has seen since the
        // test began, and it must be reported once.
        QTRY_COMPARE(toastsOf(f.stores, u"error"_s),
                     QStringList{u"You cannot send a direct message to this user."_s});
        QTRY_COMPARE(composer.text(), u"Are you there?"_s);
        QVERIFY(!composer.sending());
        // Still the two messages from before: the refused one must leave no entry behind in the
        // timeline.
        QCOMPARE(view.timeline()->count(), 2);
        // The refusal reloaded the friends: the block shows.
        QTRY_COMPARE(f.stores.friends.state().blockedByUsers.size(), 1);
    }

    // A press on an author in the conversation timeline opens the member pop-out; its "Send
    // message" opens the direct line with that person, its "Profile" the profile dialog.
    void anAuthorOpensThePopout()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(u"ada"_s));
        ShownConversation shown;
        QVERIFY2(shown.show(f.context, QSize(1100, 720)), qPrintable(shown.error));
        QQuickWindow &window = shown.window;
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        QVERIFY(finishes(f.context.friendsPanel()->refreshOverview()));
        const QString crew = f.service.conversationId(u"Release crew"_s);
        f.navigator.selectHome();
        f.navigator.selectConversation(crew);
        QTRY_COMPARE(f.context.conversationView()->conversationId(), crew);
        // The returned id is part of the row's object name, which lets the test find exactly this
        // message among the others in the demo conversation.
        const QString said = post(f, u"bora"_s, crew, u"Ping me when the build is green."_s);
        QVERIFY(!said.isEmpty());
        QQuickItem *row = nullptr;
        // The assignment sits inside the macro so that each attempt searches again. The extra
        // parentheses mark it as intended and not as a comparison.
        QTRY_VERIFY((row = shown.item(u"conversationMessage_"_s + said)));
        QTRY_VERIFY(!f.context.conversationView()->loading());
        // The search is limited to this row because the other messages have an author item of the
        // same name.
        QVERIFY(clickItem(window, findItem(row, u"messageAuthor"_s)));

        social::MemberPopoutModel &popout = *f.context.memberPopout();
        QTRY_VERIFY(popout.shown());
        QCOMPARE(popout.label(), u"Bora Kaya"_s);
        QCOMPARE(f.stores.popout.popout()->source, u"message-author"_s);
        QTRY_VERIFY(shown.item(u"memberPopout"_s));
        QTRY_VERIFY(shown.item(u"memberPopoutMessage"_s)->isVisible());
        QVERIFY(shoot(window, u"popout"_s));

        QVERIFY(clickItem(window, shown.item(u"memberPopoutProfile"_s)));
        QTRY_VERIFY(f.stores.profile.profile().has_value());
        QCOMPARE(f.stores.profile.profile()->userId, f.service.userId(u"bora"_s));
        // The profile was opened from a conversation, so it carries no server with it.
        QCOMPARE(f.stores.profile.profile()->serverId, std::nullopt);
        QTRY_VERIFY(!popout.shown());
        // The dialog has to go before the next click, which is aimed at the timeline behind it.
        f.stores.profile.closeProfile();

        // bora is a friend without a direct conversation: "Send message" opens the draft.
        QTRY_VERIFY(QQuickTest::qWaitForPolish(&window));
        // The avatar is the second way to the pop-out. The row found earlier is used again, so
        // nothing between the two clicks may rebuild the timeline.
        QVERIFY(clickItem(window, findItem(row, u"messageAvatar"_s)));
        QTRY_VERIFY(popout.shown());
        QTRY_VERIFY(shown.item(u"memberPopoutMessage"_s));
        QVERIFY(clickItem(window, shown.item(u"memberPopoutMessage"_s)));
        QTRY_COMPARE(f.context.conversationView()->mode(), u"draft"_s);
        QCOMPARE(f.context.conversationView()->title(), u"Bora Kaya"_s);
        // Conversations and drafts belong to the "friends" workspace, so opening one from the
        // pop-out must end there.
        QCOMPARE(f.stores.workspace.state().activeWorkspace, u"friends"_s);
        QTRY_VERIFY(!popout.shown());
    }

    // A reaction in a conversation shows at once for the one who reacts and reaches the other
    // member through the hub, each seeing their own reaction marked.
    void aReactionReachesTheOtherMember()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(u"ada"_s));
        ShownConversation shown;
        QVERIFY2(shown.show(f.context, QSize(1100, 720)), qPrintable(shown.error));
        LiveApp bora(f.service.endpoints());
        QVERIFY(bora.signIn(u"bora"_s));
        ShownConversation boraShown;
        QVERIFY2(boraShown.show(*bora.context, QSize(1000, 640)), qPrintable(boraShown.error));
        // Both apps run in this one process and share its event loop, so waiting on one of them
        // also lets the other handle its messages.
        QVERIFY(finishes(f.main.start(), 30000));
        QVERIFY(finishes(bora.context->mainView()->start(), 30000));
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        QTRY_COMPARE(bora.context->stores().realtime.state().status, u"connected"_s);
        const QString crew = f.service.conversationId(u"Release crew"_s);
        // Both sides open the same conversation, each through its own context. get() is needed
        // because bora's context is held by a smart pointer while ada's is a plain member.
        for (shell::AppContext *context : {&f.context, bora.context.get()}) {
            context->navigator()->selectHome();
            context->navigator()->selectConversation(crew);
            QTRY_COMPARE(context->conversationView()->conversationId(), crew);
        }
        const QString said = post(f, u"bora"_s, crew, u"Release notes are up."_s);
        QVERIFY(!said.isEmpty());
        // Sums up the message's reactions in one user's stores as "key:count:mine", where mine is
        // 1 or 0, for instance "👍:2:1" for two reactions with the reader's among them. The answer
        // is empty when the message is not there or does not have exactly one kind of reaction, so
        // polling simply goes on.
        const auto pillOf = [&](const Stores &stores) {
            const Message *message = stores.conversation.state().messages.value(crew).find(said);
            if (!message || message->reactions.size() != 1)
                return QString();
            const MessageReaction &pill = message->reactions.first();
            return u"%1:%2:%3"_s.arg(pill.key)
                .arg(pill.count)
                .arg(pill.reactedByCurrentUser ? 1 : 0);
        };
        // Both stores must hold the message before anyone reacts, or the reaction could reach a
        // side that has nothing to attach it to.
        QTRY_VERIFY(bora.context->stores().conversation.state().messages.value(crew).find(said));
        QTRY_VERIFY(f.stores.conversation.state().messages.value(crew).find(said));

        const QString thumbs = u"👍"_s;
        f.context.conversationView()->actions()->toggleReaction(said, thumbs);
        QCOMPARE(pillOf(f.stores), thumbs + u":1:1"_s); // at once, before the service answers
        // Same key and count as on ada's side but with mine at 0, because the mark depends on the
        // reader.
        QTRY_COMPARE(pillOf(bora.context->stores()), thumbs + u":1:0"_s);

        // bora adds his own in his view (the pill's press is the channel tests'): his own now,
        // and ada sees two with hers marked.
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = boraShown.item(u"conversationMessage_"_s + said)));
        // The existence check comes first because the count item appears only with the reaction.
        // Waiting for "1" on screen makes sure that bora's toggle adds to ada's reaction and does
        // not race with it.
        QTRY_VERIFY(findItem(row, u"reactionCount"_s) &&
                    findItem(row, u"reactionCount"_s)->property("text").toString() == u"1"_s);
        bora.context->conversationView()->actions()->toggleReaction(said, thumbs);
        // Two reactions of the same kind are one pill with a count of 2, and each side has its own
        // marked. A separate pill for bora would make pillOf answer with an empty text.
        QTRY_COMPARE(pillOf(bora.context->stores()), thumbs + u":2:1"_s);
        QTRY_COMPARE(pillOf(f.stores), thumbs + u":2:1"_s);
        // The stores were checked above; this checks that the row already on ada's screen redraws
        // its count.
        QTRY_COMPARE(findItem(shown.item(u"conversationMessage_"_s + said), u"reactionCount"_s)
                         ->property("text")
                         .toString(),
                     u"2"_s);
        QVERIFY(toastsOf(f.stores, u"error"_s).isEmpty());
        bora.context->mainView()->stop();
    }

    // The conversation composer previews the first link as a channel's does: the card goes
    // with the message, and once dismissed the message goes without one.
    void aLinkPreviewGoesWithTheMessageUnlessDismissed_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("kept") << false;
        QTest::newRow("dismissed") << true;
    }
    void aLinkPreviewGoesWithTheMessageUnlessDismissed()
    {
        QFETCH(bool, dismiss);
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(u"ada"_s));
        ShownConversation shown;
        QVERIFY2(shown.show(f.context, QSize(1100, 720)), qPrintable(shown.error));
        QVERIFY(finishes(f.main.start(), 30000));
        const QString crew = f.service.conversationId(u"Release crew"_s);
        f.navigator.selectHome();
        f.navigator.selectConversation(crew);
        QTRY_COMPARE(f.context.conversationView()->conversationId(), crew);
        social::ConversationComposerModel &composer = *f.context.conversationComposer();
        // The text is set in one step, so the composer does not meet a half-typed address on the
        // way.
        composer.setText(u"Notes at https://example.com/notes"_s);
        QTRY_VERIFY(shown.item(u"conversationComposerPreview"_s)->isVisible());
        QTRY_COMPARE(composer.previewUrl(), u"https://example.com/notes"_s);
        // The card goes with the message once the service described the page.
        QTRY_COMPARE(composer.previewTitle(), u"notes"_s);
        // Both rows have waited for the finished preview by now, so dismissing removes a card that
        // would otherwise have gone with the message.
        if (dismiss) {
            QVERIFY(clickItem(shown.window, shown.item(u"conversationDismissPreview"_s)));
            QTRY_VERIFY(!composer.previewShown());
        }
        const int before = f.context.conversationView()->timeline()->count();
        // submit() is called directly, since it returns something that can be waited for, unlike a
        // press of Return.
        QVERIFY(finishes(composer.submit()));
        QTRY_COMPARE(f.context.conversationView()->timeline()->count(), before + 1);
        const Message sent = f.stores.conversation.state().messages.value(crew).last();
        QCOMPARE(sent.content, u"Notes at https://example.com/notes"_s);
        // The link stays in the text either way, as the line above shows. Only the card depends on
        // the row: present for "kept", absent for "dismissed".
        QCOMPARE(sent.linkPreview.has_value(), !dismiss);
        // Sending has to clear the preview in both rows, so that it does not stay for the next
        // message.
        QVERIFY(!composer.previewShown());
    }

    // The service says why it will not show an invite; a card of an expired one says
    // "Expired" rather than that it cannot be opened.
    void anExpiredInviteCardSaysSo()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        QVERIFY(f.signIn(u"ada"_s));
        ShownConversation shown;
        QVERIFY2(shown.show(f.context, QSize(1100, 720)), qPrintable(shown.error));
        QVERIFY(finishes(f.main.start(), 30000));
        QTRY_COMPARE(f.stores.realtime.state().status, u"connected"_s);
        const QString crew = f.service.conversationId(u"Release crew"_s);
        f.navigator.selectHome();
        f.navigator.selectConversation(crew);
        QTRY_COMPARE(f.context.conversationView()->conversationId(), crew);
        const QString code =
            f.callAs(u"ada"_s, "POST",
                     u"/servers/%1/invites"_s.arg(f.service.serverId(u"Corvane Studio"_s)),
                     QJsonObject{{u"expiresInHours"_s, 24}})
                .object()
                .value(u"code"_s)
                .toString();
        QVERIFY(!code.isEmpty());
        // 25 * 3600 = 90000 seconds is one hour past the 86400 the invite lasts. The clock moves
        // after the invite is made and before it is posted, so the card only ever asks about an
        // expired one.
        f.service.shiftClock(25 * 3600);
        QVERIFY(!post(f, u"bora"_s, crew, u"corvane-invite:"_s + code).isEmpty());
        QTRY_VERIFY(shown.item(u"inviteStatus"_s));
        QTRY_COMPARE(shown.item(u"inviteStatus"_s)->property("text").toString(), u"Expired"_s);
        // The button is still there but must not be usable, or a press would send a join that the
        // service refuses.
        QVERIFY(!shown.item(u"inviteJoinButton"_s)->isEnabled());
    }

    // ada calls bora from their direct conversation with the real voice session on both
    // sides; bora sees the ring and accepts (both end up in the call, as the service says) or
    // declines (nobody joins for him and the ring goes).
    void aCallRingsTheOtherSide_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }
    void aCallRingsTheOtherSide()
    {
        QFETCH(bool, accept);
        // Declared before the two apps, so it is destroyed after them and they have a service to
        // talk to for as long as they exist.
        LiveService service;
        QVERIFY(service.isRunning());
        // The voice session is chosen before build() because the context is put together there.
        // The apps below are constructed with false so that this function does the building.
        const auto start = [&](LiveApp &app, const QString &user) {
            app.voiceSession = true;
            app.build();
            // The voice settings' first write makes the language follow the stored choice.
            app.context->stores().settings.setLocalePreference(u"en"_s);
            return app.signIn(user);
        };
        LiveApp ada(service.endpoints(), false);
        LiveApp bora(service.endpoints(), false);
        QVERIFY(start(ada, u"ada"_s));
        QVERIFY(start(bora, u"bora"_s));
        // The direct conversation is made beforehand, because ada's call needs an existing one;
        // with bora a friend only, she would have a draft.
        auto created = ada.context->catalogue().conversationApi.createDirectConversation(
            service.userId(u"bora"_s));
        QVERIFY(finishes(created));
        QVERIFY(created.result().ok());
        const QString direct = created.result().value().id;

        ShownConversation adaShown;
        QVERIFY2(adaShown.show(*ada.context, QSize(1100, 720)), qPrintable(adaShown.error));
        ShownConversation boraShown;
        QVERIFY2(boraShown.show(*bora.context, QSize(1100, 720)), qPrintable(boraShown.error));
        // Both must be connected before the call, as the ring is pushed to bora and he is not
        // asking for it.
        for (LiveApp *app : {&ada, &bora}) {
            QVERIFY(finishes(app->context->mainView()->start(), 30000));
            QTRY_COMPARE(app->context->stores().realtime.state().status, u"connected"_s);
        }
        // bora looks at another conversation when the call comes.
        bora.context->navigator()->selectHome();
        bora.context->navigator()->selectConversation(service.conversationId(u"Release crew"_s));
        ada.context->navigator()->selectHome();
        ada.context->navigator()->selectConversation(direct);
        QTRY_COMPARE(ada.context->conversationView()->conversationId(), direct);

        QQuickItem *callButton = adaShown.item(u"conversationCallButton"_s);
        // Checks the pointer before using it. The item was looked up once above, so only its
        // visibility is being waited for here.
        QTRY_VERIFY(callButton && callButton->isVisible());
        QCOMPARE(callButton->property("text").toString(), u"Call"_s);
        QVERIFY(clickItem(adaShown.window, callButton));
        const VoiceStore &adaVoice = ada.context->stores().voice;
        QTRY_COMPARE(adaVoice.state().activeConversationId, std::optional(direct));
        // The active conversation is set before the call is up. Only a room with connecting back
        // to false means that ada is really in it.
        QTRY_VERIFY(adaVoice.state().room != nullptr && !adaVoice.state().connecting);
        QTRY_COMPARE(toastsOf(ada.context->stores(), u"success"_s),
                     QStringList{u"Call notification sent"_s});
        QTRY_VERIFY(adaShown.item(u"conversationLeaveButton"_s)->isVisible());
        // Once ada is in the call, leaving takes the place of joining; the two buttons must not
        // show together.
        QVERIFY(!adaShown.item(u"conversationJoinButton"_s)->isVisible());

        // The ring reaches bora wherever he is.
        social::ConversationCallModel &boraCall = *bora.context->conversationCall();
        QTRY_VERIFY(boraCall.ringing());
        // The same text is expected in three places: the call model, the card on screen and the
        // info toast.
        const QString ringText = u"Ada Quill is inviting you to voice chat for voice chat"_s;
        QCOMPARE(boraCall.ringText(), ringText);
        QTRY_VERIFY(boraShown.item(u"incomingCallCard"_s)->isVisible());
        QCOMPARE(boraShown.item(u"incomingCallText"_s)->property("text").toString(), ringText);
        QVERIFY(toastsOf(bora.context->stores(), u"info"_s).contains(ringText));
        const QString participantsPath = u"/api/conversations/%1/voice/participants"_s.arg(direct);
        if (accept) {
            QVERIFY(shoot(boraShown.window, u"ring"_s));
            QVERIFY(clickItem(boraShown.window, boraShown.item(u"incomingCallAccept"_s)));
            const VoiceStore &boraVoice = bora.context->stores().voice;
            QTRY_COMPARE(boraVoice.state().activeConversationId, std::optional(direct));
            QTRY_VERIFY(boraVoice.state().room != nullptr && !boraVoice.state().connecting);
            // Accepting also moves bora's view from the group he was reading to the conversation
            // the call belongs to.
            QTRY_COMPARE(bora.context->conversationView()->conversationId(), direct);
            QVERIFY(!boraCall.ringing());
            // Both in the room, on either side and on the service.
            QTRY_COMPARE(boraCall.participantCount(), 2);
            QTRY_COMPARE(ada.context->conversationCall()->participantCount(), 2);
            // The service is asked as well, because the two counts above come from the apps' own
            // state and could agree with each other without it.
            auto seen = ada.context->catalogue().conversationApi.getVoiceParticipants(direct);
            QVERIFY(finishes(seen));
            QVERIFY(seen.result().ok());
            QStringList ids;
            for (const VoiceParticipant &participant : seen.result().value())
                ids.append(participant.userId);
            // The order in which the service lists the participants does not matter, so both lists
            // are sorted and compared as sets.
            ids.sort();
            QStringList both{service.userId(u"ada"_s), service.userId(u"bora"_s)};
            both.sort();
            QCOMPARE(ids, both);
            QTRY_COMPARE(adaShown.item(u"conversationInVoice"_s)->property("text").toString(),
                         u"In voice 2"_s);
            QVERIFY(shoot(adaShown.window, u"call"_s));
        } else {
            QVERIFY(clickItem(boraShown.window, boraShown.item(u"incomingCallDecline"_s)));
            QTRY_VERIFY(!boraCall.ringing());
            QVERIFY(!boraShown.item(u"incomingCallCard"_s)->isVisible());
            // No scope at all, and not just a different conversation: declining must leave bora
            // outside any voice room.
            QCOMPARE(bora.context->stores().voice.state().activeScope, std::nullopt);
            // The single request is ada's own from starting the call. A second one would mean that
            // declining had joined bora as well.
            QCOMPARE(service.requestsTo(u"/api/conversations/%1/voice/join"_s.arg(direct)), 1);
        }
        // Both apps are stopped while the windows and the service still exist, before the end of
        // the function takes them down.
        ada.context->mainView()->stop();
        bora.context->mainView()->stop();
    }
};

// Unlike the rules test, this one opens real windows and sends input to them, so it needs the full
// application object that QTEST_MAIN creates.
QTEST_MAIN(TestConversationsQml)
#include "tst_conversations_qml.moc"
