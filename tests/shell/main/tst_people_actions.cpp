/*
 * Drives the people actions of a started client (invites, blocking, member directory paging, group
 * creation) against a local service, and checks what each one leaves in the stores and the toasts.
 * Every test builds and starts its own LiveMain, takes the actions object from its context and
 * waits for the returned future before reading the outcome. Where the service's own view matters,
 * callAs sends a request as a named user, so what the client shows is checked apart from what was
 * stored. Toasts add up within a test, so later expectations include the earlier ones.
 */
#include "shell/main/PeopleActions.h"
#include "tests/shell/support/LiveMain.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Builds the person an action is aimed at. The id is looked up in the running service, since the
// requests must name an account that exists there. The display name is the caller's own text, and
// the toasts are expected to repeat it: "Bora Kaya" here gives "Lab invite was sent to Bora Kaya".
DirectContact contact(const LiveService &service, const QString &username,
                      const QString &displayName)
{
    DirectContact user;
    user.userId = service.userId(username);
    user.username = username;
    user.displayName = displayName;
    return user;
}

// QFuture::result() blocks until a result is there, so it is called only after finishes() has been
// verified. It copies the value and leaves the future intact, which is why one future can be asked
// for ok(), error() and value() in turn.
template<typename T>
T resultOf(const QFuture<T> &future)
{
    return future.result();
}

} // namespace

class TestPeopleActions : public QObject
{
    Q_OBJECT

private slots:
    void inviteSendsOnceAndOpensTheConversation()
    {
        LiveMain f;
        // A failed QVERIFY returns from the test function, so nothing below runs on a client that
        // did not start. No name is passed; the tests go on to treat ada as the signed-in user.
        QVERIFY(f.startAs());
        shell::PeopleActions &people = *f.context.people();
        // A fresh server of ada's where nobody else is a member yet.
        const std::optional<Server> lab =
            Server::fromJson(f.callAs(QStringLiteral("ada"), "POST", QStringLiteral("/servers"),
                                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Lab")}})
                                 .json);
        // The parsed server is optional and is dereferenced right below, so an unreadable answer
        // has to end the test here.
        QVERIFY(lab.has_value());
        f.stores.server.addServer(*lab); // as the create dialog does
        const QString created = lab->id;
        const DirectContact bora =
            contact(f.service, QStringLiteral("bora"), QStringLiteral("Bora Kaya"));

        auto invited = people.inviteUserToServer(bora, created);
        QVERIFY(finishes(invited));
        QVERIFY(resultOf(invited).ok());
        // The whole list is compared, not just searched, so a second success toast would fail the
        // test as well.
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("Lab invite was sent to Bora Kaya")});
        // The invite went out in the direct conversation, which is now open in the friends
        // workspace and known to the conversation list.
        const WorkspaceState &workspace = f.stores.workspace.state();
        QCOMPARE(workspace.activeWorkspace, QStringLiteral("friends"));
        QVERIFY(workspace.selectedConversationId.has_value());
        // Copied out so that the second half can show the selection did not move.
        const QString direct = *workspace.selectedConversationId;
        QVERIFY(f.stores.conversation.state().summaries.contains(direct));
        // Read as bora, the receiver: this shows the message was delivered by the service and not
        // merely added to ada's own stores.
        const QJsonArray messages =
            f.callAs(QStringLiteral("bora"), "GET",
                     QStringLiteral("/conversations/%1/messages").arg(direct))
                .object()
                .value(QStringLiteral("messages"))
                .toArray();
        // Only the prefix is fixed; what follows it is not compared. The emptiness check comes
        // first because last() needs an element. On failure the full message list is printed.
        QVERIFY2(!messages.isEmpty() && messages.last()
                                            .toObject()
                                            .value(QStringLiteral("content"))
                                            .toString()
                                            .startsWith(QStringLiteral("corvane-invite:")),
                 qPrintable(QString::fromUtf8(QJsonDocument(messages).toJson())));

        // Someone already in the server is only told so: nothing is sent.
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        const DirectContact cem =
            contact(f.service, QStringLiteral("cem"), QStringLiteral("Cem Aydin"));
        auto again = people.inviteUserToServer(cem, studio);
        QVERIFY(finishes(again));
        // Being a member already is no failure for the caller: the future is ok, and the
        // difference shows only in the kind of toast, info instead of success.
        QVERIFY(resultOf(again).ok());
        QCOMPARE(toastsOf(f.stores, QStringLiteral("info")),
                 QStringList{QStringLiteral("Cem Aydin is already in Corvane Studio")});
        // Still the conversation with bora, so no conversation with cem was opened along the way.
        QCOMPARE(f.stores.workspace.state().selectedConversationId, std::optional(direct));
    }

    void refusedInviteShowsTheErrorAndFailsTheCaller()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        // Game Night's member list is loaded in the background for the invite menus; eli is
        // not a member, but has blocked ada.
        const QString games = f.service.serverId(QStringLiteral("Game Night"));
        // The list arrives some time after the start, so it is polled for. Without it the invite
        // could take the path of a server whose members are unknown, which is the case tested
        // further down.
        QTRY_VERIFY(f.stores.server.state().members.contains(games));
        // The block is made straight at the service, so the refusal below comes from there. 204 is
        // success without a body.
        QCOMPARE(f.callAs(QStringLiteral("eli"), "POST", QStringLiteral("/friends/blocks"),
                          QJsonObject{{QStringLiteral("targetUserId"),
                                       f.service.userId(QStringLiteral("ada"))}})
                     .status,
                 204);
        const DirectContact eli =
            contact(f.service, QStringLiteral("eli"), QStringLiteral("Eli Marsh"));
        auto invited = f.context.people()->inviteUserToServer(eli, games);
        QVERIFY(finishes(invited));
        QVERIFY(!resultOf(invited).ok());
        // The HTTP status reaches the caller unchanged next to the toast, so a caller can tell a
        // refusal from another error.
        QCOMPARE(resultOf(invited).error().status, 403);
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
        // A successful invite switches to the friends workspace; a refused one must leave the user
        // where they were.
        QCOMPARE(f.stores.workspace.state().activeWorkspace, QStringLiteral("server"));

        // A server the client cannot read members of fails the same way, with no request sent.
        auto unknown =
            f.context.people()->inviteUserToServer(eli, QStringLiteral("no-such-server"));
        QVERIFY(finishes(unknown));
        QVERIFY(!resultOf(unknown).ok());
        // Two in all: one from the refused invite above and one from this call.
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 2);
    }

    void blockAndUnblockReloadTheOverview()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::PeopleActions &people = *f.context.people();
        const DirectContact bora =
            contact(f.service, QStringLiteral("bora"), QStringLiteral("Bora Kaya"));
        // The starting point from the demo data: two friends, so that the drop to one below can
        // only come from the block.
        QCOMPARE(f.stores.friends.state().friends.size(), 2);

        auto blocked = people.setUserBlocked(bora, true);
        QVERIFY(finishes(blocked));
        QVERIFY(resultOf(blocked).ok());
        // Blocking ends the friendship; the overview shows both.
        QCOMPARE(f.stores.friends.state().friends.size(), 1);
        QCOMPARE(f.stores.friends.state().blockedUsers.size(), 1);
        QCOMPARE(f.stores.friends.state().blockedUsers.first().userId, bora.userId);
        QVERIFY(!f.stores.friends.state().overviewLoading);

        auto unblocked = people.setUserBlocked(bora, false);
        QVERIFY(finishes(unblocked));
        QVERIFY(resultOf(unblocked).ok());
        QVERIFY(f.stores.friends.state().blockedUsers.isEmpty());
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 (QStringList{QStringLiteral("Bora Kaya blocked"),
                              QStringLiteral("Bora Kaya unblocked")}));

        // Blocking oneself is refused by the service: the caller hears of it, the lists stay.
        DirectContact self = contact(f.service, QStringLiteral("ada"), QStringLiteral("Ada"));
        // A copy of the whole state, compared as a whole below, so a change to any compared part
        // of it would show, not only one in the block list.
        const FriendsState before = f.stores.friends.state();
        auto refused = people.setUserBlocked(self, true);
        QVERIFY(finishes(refused));
        QCOMPARE(resultOf(refused).error().status, 400);
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
        QVERIFY(f.stores.friends.state() == before);
    }

    void memberDirectoryPagesAppendUntilTheEnd()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio = f.service.serverId(QStringLiteral("Corvane Studio"));
        // loadNextMemberPage() takes no server id and works on the active one, so the studio has
        // to be active for the rest of this test.
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(studio));
        // The first page as a panel would have asked for it, two members long.
        auto first = f.context.catalogue().serverApi.getMemberDirectoryPage(studio, {}, 2);
        QVERIFY(finishes(first));
        QVERIFY(resultOf(first).ok());
        QVERIFY(resultOf(first).value().nextCursor.has_value());
        // Storing the page also stores its cursor, which is where loadNextMemberPage() goes on
        // from.
        f.stores.server.setMemberDirectoryPage(studio, resultOf(first).value());

        shell::PeopleActions &people = *f.context.people();
        auto next = people.loadNextMemberPage();
        // Checked before the event loop runs again: the loading mark is set during the call
        // itself, and that is what lets the second ask be turned away.
        QVERIFY(f.stores.server.state().memberDirectoryState.value(studio).loading);
        // A second ask while the page is on its way changes nothing.
        QVERIFY(people.loadNextMemberPage().isFinished());
        QVERIFY(finishes(next));
        const ServerState &state = f.stores.server.state();
        // 2 + 3 members: the page was appended, and the ignored second ask added no duplicates.
        QCOMPARE(state.memberDirectory.value(studio).size(), 5);
        QCOMPARE(state.memberDirectoryState.value(studio),
                 (MemberDirectoryState{std::nullopt, false}));
        QVERIFY(people.loadNextMemberPage().isFinished()); // no further page

        // A page that cannot be fetched: an error toast, and the loading mark goes away.
        f.stores.server.setMemberDirectoryPage(studio, resultOf(first).value());
        f.service.stop();
        auto failed = people.loadNextMemberPage();
        // A longer wait than the default, since the request first has to fail against a service
        // that is gone.
        QVERIFY(finishes(failed, 30000));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
        QCOMPARE(f.stores.server.state().memberDirectory.value(studio).size(), 2);
        QVERIFY(!f.stores.server.state().memberDirectoryState.value(studio).loading);
    }

    void groupCreationSelectsTheNewGroup()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        shell::PeopleActions &people = *f.context.people();
        // Has to be connected before the call, because the first change is expected while
        // createGroup() is still running.
        QSignalSpy busy(&people, &shell::PeopleActions::creatingGroupChanged);
        const QStringList friends{f.service.userId(QStringLiteral("bora")),
                                  f.service.userId(QStringLiteral("cem"))};

        auto created = people.createGroup(friends, QStringLiteral("  Night owls "));
        QVERIFY(people.creatingGroup());
        QVERIFY(finishes(created));
        QVERIFY(resultOf(created).ok());
        QVERIFY(!people.creatingGroup());
        // One change when the creation starts and one when it ends.
        QCOMPARE(busy.count(), 2);
        const std::optional<QString> selected = f.stores.workspace.state().selectedConversationId;
        QVERIFY(selected.has_value());
        QCOMPARE(f.stores.workspace.state().activeWorkspace, QStringLiteral("friends"));
        // The spaces around the given name are gone: "  Night owls " became "Night owls".
        QCOMPARE(f.stores.conversation.state().summaries.value(*selected).name,
                 std::optional(QStringLiteral("Night owls")));
        // Polled, because the voice participants of the new group may arrive after the creation's
        // future has finished.
        QTRY_VERIFY(f.stores.voice.state().conversationParticipants.contains(*selected));
        QCOMPARE(toastsOf(f.stores, QStringLiteral("success")),
                 QStringList{QStringLiteral("Group created")});

        // A group of one is refused by the service.
        auto refused = people.createGroup({}, {});
        QVERIFY(finishes(refused));
        QVERIFY(!resultOf(refused).ok());
        QCOMPARE(toastsOf(f.stores, QStringLiteral("error")).size(), 1);
        // The refused creation leaves the first group selected, and the busy mark falls on failure
        // as it does on success.
        QCOMPARE(f.stores.workspace.state().selectedConversationId, selected);
        QVERIFY(!people.creatingGroup());
    }
};

// Provides main() with an application object and runs the private slots. The class is declared in
// a source file, so its moc output has to be included after it.
QTEST_MAIN(TestPeopleActions)
#include "tst_people_actions.moc"
