/*
 * Runs the main view's models against a live service and checks what the stores and models hold
 * after each step of navigation. Each test builds its own LiveMain, so none depends on what
 * another left behind. Most sign in and start the view, then drive the navigator or act as a user
 * over REST, and read the outcome from the stores, the dock and the main view. What a call changes
 * locally is compared at once, while effects that travel through the hub or a request are awaited
 * with the QTRY macros. The last test sets the stores directly instead of signing in.
 */
#include "servers/channels/ChannelTreeModel.h"
#include "tests/shell/support/LiveMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Reads the names through the model's own role, top to bottom, so a comparison covers order as
// well as content.
QStringList dockNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data(shell::ServerDockModel::NameRole).toString());
    return names;
}

// Takes the names from a REST answer in the order of the reply, to set beside dockNames.
QStringList namesOf(const QJsonArray &list)
{
    QStringList names;
    for (const QJsonValue &entry : list)
        names.append(entry.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// Returns the first match, or an empty string when no server has the name. The name comes from the
// demo data, the id is made by the service, so tests look it up.
QString idNamed(const QList<Server> &servers, const QString &name)
{
    for (const Server &server : servers) {
        if (server.name == name)
            return server.id;
    }
    return {};
}

// An unknown server gives an empty list and so an empty id. Wrapped in std::optional, that still
// differs from nullopt, so a wrong name does not pass for "no channel selected".
QString channelNamed(const ServerState &state, const QString &serverId, const QString &name)
{
    for (const Channel &channel : state.channels.value(serverId)) {
        if (channel.name == name)
            return channel.id;
    }
    return {};
}

// Only id and name are set; that is enough for the dock's rows.
Server server(const QString &id, const QString &name)
{
    Server s;
    s.id = id;
    s.name = name;
    return s;
}

} // namespace

class TestMainNavigation : public QObject
{
    Q_OBJECT

private slots:
    // Checks the state after a full start: server and channel choice, dock, main view texts, the
    // other loads and the hub. Stopping the view at the end then has to undo the centre and the
    // hub connection.
    void startLoadsEverythingAndOpensTheFirstServer()
    {
        LiveMain f;
        // Checks the model's signals and indexes on every change from here on and reports a broken
        // rule as a test failure. It is attached before the start so that it sees the rows arrive.
        QAbstractItemModelTester tester(&f.dock,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created before the start, otherwise the first of the two changes would be missed.
        QSignalSpy loading(&f.main, &shell::MainViewModel::loadingChanged);
        QVERIFY(f.startAs());
        QCOMPARE(loading.count(), 2); // shown, then hidden
        QVERIFY(!f.main.loading());

        // The dock shows ada's servers in the order the service lists them.
        const QStringList listed =
            namesOf(f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/servers")).array());
        // Also secures the look at row 1 further down.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(dockNames(f.dock), listed);

        const ServerState &servers = f.stores.server.state();
        QCOMPARE(servers.activeServerId, std::optional(servers.servers.first().id));
        // The expected channel is looked up by name in the loaded state, which shows too that the
        // first server's snapshot has arrived.
        const QString general =
            channelNamed(servers, servers.servers.first().id, QStringLiteral("general"));
        QCOMPARE(servers.activeChannelId, std::optional(general));
        QCOMPARE(servers.activeTextChannelId, std::optional(general));
        QVERIFY(f.dock.index(0, 0).data(shell::ServerDockModel::ActiveRole).toBool());
        QVERIFY(!f.dock.index(1, 0).data(shell::ServerDockModel::ActiveRole).toBool());

        QCOMPARE(f.main.workspace(), QStringLiteral("server"));
        QVERIFY(f.main.hasActiveServer());
        QVERIFY(!f.main.showEmptyCard());
        QCOMPARE(f.main.channelArea(), QStringLiteral("text"));
        QCOMPARE(f.main.activeChannelName(), QStringLiteral("general"));
        QCOMPARE(f.main.memberCount(), 5);
        QCOMPARE(f.main.focusText(),
                 QStringLiteral("A quiet, glassy operations surface is ready."));

        // The other loads of the start landed too, and the hub is up.
        QCOMPARE(f.stores.realtime.state().status, QStringLiteral("connected"));
        QVERIFY(f.stores.notification.state().hydrated);
        QVERIFY(f.stores.friends.state().overviewLoaded);
        QVERIFY(!f.stores.friends.state().overviewLoading);
        QCOMPARE(f.stores.friends.state().friends.size(), 2);
        QCOMPARE(f.stores.conversation.state().summaries.size(), 1);
        QCOMPARE(f.stores.voice.state().conversationParticipants.size(), 1);
        // Either set is accepted, so the check does not depend on the join having been completed.
        QVERIFY(f.realtime.joinedServerIds().contains(servers.servers.first().id) ||
                f.realtime.desiredServerIds().contains(servers.servers.first().id));

        // The end of the view empties the centre and stops the hub.
        f.main.stop();
        // The centre is emptied within stop(), but the hub closes later, so only the status on the
        // next line is waited for.
        QVERIFY(!f.stores.notification.state().hydrated);
        QTRY_COMPARE(f.stores.realtime.state().status, QStringLiteral("disconnected"));
    }

    // Switches from the first server to one whose channels are not loaded yet, then goes home. It
    // covers the stores, the dock's active row and the way the channel tree takes over the new
    // rows.
    void selectServerLoadsItsSnapshotAndPicksTheFirstTextChannel()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString games =
            idNamed(f.stores.server.state().servers, QStringLiteral("Game Night"));
        QVERIFY(!games.isEmpty());
        // The precondition that gives the test its meaning: channels found after showServer must
        // have come from that call.
        QVERIFY(!f.stores.server.state().channels.contains(games));
        QAbstractItemModel &channels = *f.context.channelTree()->tree();
        QAbstractItemModelTester tester(&channels,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Attached after the start, so it counts only what the switch to the other server does to
        // the tree.
        QSignalSpy resets(&channels, &QAbstractItemModel::modelReset);

        // The future covers the snapshot load, so the state below can be compared without further
        // waiting.
        QVERIFY(finishes(f.navigator.showServer(games)));
        const ServerState &state = f.stores.server.state();
        QCOMPARE(state.activeServerId, std::optional(games));
        const QString lobby = channelNamed(state, games, QStringLiteral("lobby"));
        QVERIFY(!lobby.isEmpty());
        QCOMPARE(state.activeChannelId, std::optional(lobby));
        QCOMPARE(state.activeTextChannelId, std::optional(lobby));
        QCOMPARE(state.members.value(games).size(), 3);
        QCOMPARE(f.main.activeServerName(), QStringLiteral("Game Night"));
        QCOMPARE(f.main.activeChannelName(), QStringLiteral("lobby"));
        // The start opened row 0; the mark has to move to row 1 and leave the old row.
        QVERIFY(f.dock.index(1, 0).data(shell::ServerDockModel::ActiveRole).toBool());
        QVERIFY(!f.dock.index(0, 0).data(shell::ServerDockModel::ActiveRole).toBool());
        // The category with lobby, then the voice channel outside it.
        QCOMPARE(channels.rowCount(), 3);
        QCOMPARE(channels.index(0, 0).data(servers::ChannelTreeModel::KindRole),
                 QVariant(QStringLiteral("category")));
        QCOMPARE(channels.index(1, 0).data(servers::ChannelTreeModel::NameRole),
                 QVariant(QStringLiteral("lobby")));
        QVERIFY(channels.index(2, 0).data(servers::ChannelTreeModel::IsVoiceRole).toBool());
        QCOMPARE(resets.size(), 0); // another server's channels came in row by row

        // Home keeps the server's selection for the way back; no server button is active there.
        f.navigator.selectHome();
        QCOMPARE(f.main.workspace(), QStringLiteral("friends"));
        QVERIFY(f.dock.homeActive());
        // The active server id is still set at this point, so the dock must look at the workspace
        // as well as the id.
        QVERIFY(!f.dock.index(1, 0).data(shell::ServerDockModel::ActiveRole).toBool());
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(games));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(lobby));
        // ... and with nothing selected there, the newest conversation opens.
        QCOMPARE(f.stores.workspace.state().selectedConversationId,
                 std::optional(f.stores.conversation.state().summaries.begin().key()));
    }

    // Another user mentions ada in a channel she does not have open, and opening it must clear the
    // unread count, the notification and the row's marks. At the end the service is asked as well;
    // a reply without the count reads as -1, so it cannot pass for zero.
    void selectChannelClearsUnreadAndMarksItsNotificationsRead()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio = f.stores.server.state().activeServerId.value_or(QString());
        const QString design =
            channelNamed(f.stores.server.state(), studio, QStringLiteral("design"));
        // The mention is written with the user's id, not the name, so the id is taken from the
        // signed-in user.
        const QString adaId = f.stores.auth.state().user->id;
        const auto sent = f.callAs(QStringLiteral("bora"), "POST",
                                   QStringLiteral("/channels/%1/messages").arg(design),
                                   QJsonObject{{QStringLiteral("content"),
                                                QStringLiteral("<@%1> look at this").arg(adaId)}});
        QCOMPARE(sent.status, 201);

        // Counts afresh on each call, which lets the QTRY macro poll it. Entries that are read or
        // belong to other channels add nothing.
        const auto unreadMentions = [&] {
            int count = 0;
            for (const NotificationItem &item : f.stores.notification.state().notifications)
                count += item.channelId == design && !item.isRead ? 1 : 0;
            return count;
        };
        // The message went to the service over REST, so the notification reaches this client only
        // through the hub and needs time.
        QTRY_COMPARE_WITH_TIMEOUT(unreadMentions(), 1, 10000);
        QTRY_VERIFY(f.stores.unread.state().counts.value(design) > 0);
        QVERIFY(f.dock.homeBadge() != QString());

        // Created after the mention has arrived, so the changes recorded are those of the
        // selection alone.
        QSignalSpy changed(f.context.channelTree()->tree(), &QAbstractItemModel::dataChanged);
        f.navigator.selectChannel(design);
        // No waiting here: selectChannel clears the local count before it returns.
        QCOMPARE(f.stores.unread.state().counts.value(design), 0);
        // The channel's row says what moved: it became active, no longer unread, and lost its
        // mention badge.
        QVERIFY(!changed.isEmpty());
        // The third argument of dataChanged is the list of changed roles. Collecting them in a set
        // makes the check independent of how many signals were sent and in which order, while a
        // role too many still fails the comparison.
        QSet<int> roles;
        for (const QList<QVariant> &call : changed)
            for (const int role : call.at(2).value<QList<int>>())
                roles.insert(role);
        QCOMPARE(roles, (QSet<int>{servers::ChannelTreeModel::ActiveRole,
                                   servers::ChannelTreeModel::UnreadRole,
                                   servers::ChannelTreeModel::BadgeRole}));
        QCOMPARE(unreadMentions(), 0);
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(design));
        QCOMPARE(f.stores.server.state().activeTextChannelId, std::optional(design));
        QCOMPARE(f.main.activeChannelName(), QStringLiteral("design"));
        // The service has the mention read as well.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/notifications/unread-count"))
                .object()
                .value(QStringLiteral("unreadCount"))
                .toInt(-1),
            0, 10000);
    }

    // Signs up a user who belongs to no server and starts the view for her. The start must still
    // end, with the empty card shown and the hub connected.
    void aUserWithoutServersGetsTheEmptyCard()
    {
        LiveMain f;
        // Checked here because the requests below come before any sign-in.
        QVERIFY(f.service.isRunning());
        // The account has to exist before bora can send it a friend request.
        const QString newcomerId = f.registerUser(QStringLiteral("newcomer"));
        QVERIFY(!newcomerId.isEmpty());
        // Integer division keeps only the class of the status: 200 and 201 both give 2, while 404
        // gives 4.
        QCOMPARE(f.callAs(QStringLiteral("bora"), "POST", QStringLiteral("/friends/requests"),
                          QJsonObject{{QStringLiteral("targetUserId"), newcomerId}})
                         .status /
                     100,
                 2);
        // The password is passed along because this account is not one of the demo users.
        QVERIFY(f.signIn(QStringLiteral("newcomer"), QStringLiteral("correct horse battery")));
        QVERIFY(finishes(f.main.start(), 30000));

        QVERIFY(!f.main.loading());
        QVERIFY(f.stores.server.state().servers.isEmpty());
        QVERIFY(!f.main.hasActiveServer());
        QVERIFY(f.main.showEmptyCard());
        QCOMPARE(f.dock.rowCount(), 0);
        // The friend request still counts on the home button.
        QCOMPARE(f.dock.homeBadge(), QStringLiteral("1"));
        QCOMPARE(f.stores.realtime.state().status, QStringLiteral("connected"));
    }

    // Deletes the open server over REST, so the client learns of it only from the hub's event. One
    // server remains, and it must not be opened in place of the lost one.
    void removingTheActiveServerLeavesNoServerSelected()
    {
        LiveMain f;
        QAbstractItemModelTester tester(&f.dock,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.startAs());
        const QString studio = f.stores.server.state().activeServerId.value_or(QString());
        // Makes sure the server about to be deleted is the open one and the first in the dock.
        QCOMPARE(f.stores.server.state().servers.first().name, QStringLiteral("Corvane Studio"));

        QCOMPARE(
            f.callAs(QStringLiteral("ada"), "DELETE", QStringLiteral("/servers/%1").arg(studio))
                .status,
            204);
        // Waits for the event; the checks after it read the state that this one event left behind.
        QTRY_VERIFY_WITH_TIMEOUT(!f.main.hasActiveServer(), 10000);
        // The card goes with having no server selected, not with an empty list: the dock still
        // shows the other server.
        QVERIFY(f.main.showEmptyCard());
        QCOMPARE(dockNames(f.dock), QStringList{QStringLiteral("Game Night")});
        // No other server is chosen on the user's behalf: the removal and everything that
        // follows the stores ran in the one handling of the event seen above.
        QCOMPARE(f.stores.server.state().activeServerId, std::nullopt);
        QVERIFY(f.main.showEmptyCard());
    }

    // Cuts the service off after the sign-in, so the first load of the start fails. The start must
    // end on its own, hide the loading state and leave the later steps out.
    void aFailedServerListEndsTheStart()
    {
        LiveMain f;
        // The sign-in needs the service, so it has to come before the stop.
        QVERIFY(f.signIn(QStringLiteral("ada")));
        // Nothing answers any more, not even on the connections the sign-in left open.
        f.service.stop();
        f.context.network().clearConnectionCache();

        // The future has to finish although the request behind it fails; a start that hung would
        // run into the 30 seconds.
        QVERIFY(finishes(f.main.start(), 30000));
        QVERIFY(!f.main.loading());
        QVERIFY(f.stores.server.state().servers.isEmpty());
        QVERIFY(!f.main.hasActiveServer());
        QVERIFY(!f.stores.notification.state().hydrated); // the centre is not applied
        // The friends request runs beside the start and may fail a little later, hence the wait.
        QTRY_VERIFY(!f.stores.friends.state().overviewLoading);
        // The hub was never asked to start.
        QCOMPARE(f.stores.realtime.state().status, QStringLiteral("disconnected"));
        // A null connection is stronger than the status above: it shows that none was created, not
        // that one was closed.
        QCOMPARE(f.realtime.connection(), nullptr);
    }

    // Gives the voice double a remembered room in the second server and starts the view. The start
    // must open that server and join the room once, and leaving must lead back to a text channel.
    void aRememberedVoiceRoomIsResumedInsteadOfTheFirstServer()
    {
        LiveMain f;
        QVERIFY(f.service.isRunning());
        // The ids of the second server's rooms, as ada's client would have remembered them.
        const QJsonArray servers =
            f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/servers")).array();
        // Takes the second server on purpose: the first would be opened anyway and would prove
        // nothing.
        const QString games = servers.at(1).toObject().value(QStringLiteral("id")).toString();
        QString party;
        for (const QJsonValue &channel : f.callAs(QStringLiteral("ada"), "GET",
                                                  QStringLiteral("/servers/%1/channels").arg(games))
                                             .array()) {
            // The room is found by its type, not by its name.
            if (channel.toObject().value(QStringLiteral("type")).toString() ==
                QLatin1String("voice"))
                party = channel.toObject().value(QStringLiteral("id")).toString();
        }
        QVERIFY(!party.isEmpty());
        // Set before the start, which is when the record is asked for. The three parts are the
        // kind of room, its id and the server it belongs to.
        f.voice.record = shell::VoiceResume{QStringLiteral("channel"), party, games};

        QVERIFY(f.startAs());
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(games));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(party));
        // The whole list is compared, so a second join or a leave on the way would fail too.
        QCOMPARE(f.voice.calls, QStringList{QStringLiteral("join:") + party});
        QCOMPARE(f.main.channelArea(), QStringLiteral("voice"));

        // Leaving from the voice view goes back to the text channel, then out of the room.
        f.navigator.leaveVoiceChannel();
        const QString lobby = channelNamed(f.stores.server.state(), games, QStringLiteral("lobby"));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(lobby));
        // The double only records the request, so the leave can be checked at once.
        QCOMPARE(f.voice.calls.last(), QStringLiteral("leave"));
        QCOMPARE(f.main.channelArea(), QStringLiteral("text"));
    }

    // Opens three targets in turn: a channel message, a conversation, and a channel in a server
    // the local list lacks. The items are built by hand and are not in the notification store, so
    // the navigator has to work from their fields alone.
    void openingANotificationEntryGoesToItsChannelAndMessage()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString games =
            idNamed(f.stores.server.state().servers, QStringLiteral("Game Night"));
        // Asked over REST because the client has not loaded this server's channels yet.
        const QJsonArray channels = f.callAs(QStringLiteral("ada"), "GET",
                                             QStringLiteral("/servers/%1/channels").arg(games))
                                        .array();
        const QString lobby = channels.at(0).toObject().value(QStringLiteral("id")).toString();

        NotificationItem item;
        item.id = QStringLiteral("n1");
        item.type = QStringLiteral("channelTag");
        item.serverId = games;
        item.channelId = lobby;
        // No such message exists. The navigator only leaves it as a jump target in the message
        // store, so that does not matter here.
        item.messageId = QStringLiteral("m-42");
        QVERIFY(finishes(f.navigator.openNotificationItem(item)));
        QCOMPARE(f.stores.server.state().activeServerId, std::optional(games));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(lobby));
        const std::optional<JumpTarget> jump = f.stores.message.state().pendingJumpTarget;
        // Stops the test before the optional is read when no target was set.
        QVERIFY(jump);
        QCOMPARE(jump->channelId, lobby);
        QCOMPARE(jump->messageId, QStringLiteral("m-42"));
        QCOMPARE(jump->source, QStringLiteral("notification"));

        // A conversation entry opens the friends workspace on that conversation.
        const QString group = f.stores.conversation.state().summaries.begin().key();
        // Selects a contact first, so the conversation has to take over from another selection.
        f.stores.workspace.setSelectedDirectContact(DirectContact{QStringLiteral("u"),
                                                                  QStringLiteral("u"),
                                                                  QStringLiteral("U"),
                                                                  {},
                                                                  QStringLiteral("online"),
                                                                  {}});
        NotificationItem conversation;
        conversation.id = QStringLiteral("n2");
        conversation.type = QStringLiteral("conversation");
        conversation.conversationId = group;
        QVERIFY(finishes(f.navigator.openNotificationItem(conversation)));
        QCOMPARE(f.main.workspace(), QStringLiteral("friends"));
        QCOMPARE(f.stores.workspace.state().selectedConversationId, std::optional(group));

        // A desktop notification about a server the list does not have yet reloads the list.
        f.stores.server.setServers({f.stores.server.state().servers.first()});
        // The local list now holds only the first server, so the target's server is unknown to the
        // client until it asks again.
        notifications::NotificationTarget target;
        target.notificationId = QStringLiteral("n3");
        target.serverId = games;
        // A channel id that does not exist. The server is opened all the same, and its first text
        // channel, lobby, takes the place of the missing one.
        target.channelId = QStringLiteral("gone");
        QVERIFY(finishes(f.navigator.openNotificationTarget(target)));
        // Back to two entries, which only a fresh list from the service can give.
        QCOMPARE(f.stores.server.state().servers.size(), 2);
        QCOMPARE(f.main.workspace(), QStringLiteral("server"));
        QCOMPARE(f.stores.server.state().activeChannelId, std::optional(lobby)); // first text
    }

    // Covers both outcomes of openDirectMessage: a person without a conversation is selected as a
    // contact, one with a conversation leads to that conversation. The two selections exclude each
    // other, so each case also checks that the other is empty.
    void directMessagesSelectTheConversationOrTheContact()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const Friend bora = f.stores.friends.state().friends.first();
        // The map carries no display name and an odd status. The name compared below can therefore
        // come only from the friend entry found by the user id.
        f.navigator.openDirectMessage(
            QVariantMap{{QStringLiteral("userId"), bora.userId},
                        {QStringLiteral("username"), bora.username},
                        {QStringLiteral("status"), QStringLiteral("somewhere")}});
        QCOMPARE(f.main.workspace(), QStringLiteral("friends"));
        const std::optional<DirectContact> contact =
            f.stores.workspace.state().selectedDirectContact;
        QVERIFY(contact);
        QCOMPARE(contact->userId, bora.userId);
        QCOMPARE(contact->displayName, bora.displayName); // the friend entry's fields
        QCOMPARE(f.stores.workspace.state().selectedConversationId, std::nullopt);

        // Someone with a conversation of their own: that conversation is selected.
        const QString group = f.stores.conversation.state().summaries.begin().key();
        // The last field is the conversation id, and it decides the outcome. The person need not
        // be a friend.
        DirectContact withConversation{QStringLiteral("x"),      QStringLiteral("x"),
                                       QStringLiteral("X"),      {},
                                       QStringLiteral("online"), group};
        f.navigator.openDirectMessage(withConversation);
        QCOMPARE(f.stores.workspace.state().selectedConversationId, std::optional(group));
        QCOMPARE(f.stores.workspace.state().selectedDirectContact, std::nullopt);

        // Without conversations nothing stays selected.
        f.stores.conversation.setConversationSummaries({});
        // Emptying the summaries in the store is enough to drop the selection, within the same
        // call.
        QCOMPARE(f.stores.workspace.state().selectedConversationId, std::nullopt);
    }

    // Compares the menu of a server ada owns with that of one where she is only a member. The
    // owner gets settings and delete but no leave; the member gets leave alone.
    void dockMenuFollowsOwnershipAndPermissions()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        const QString studio =
            idNamed(f.stores.server.state().servers, QStringLiteral("Corvane Studio"));
        const QString games =
            idNamed(f.stores.server.state().servers, QStringLiteral("Game Night"));
        // Reduces a menu to its action names, so the exact set and order can be compared apart
        // from the translated texts.
        const auto actions = [&](const QString &id) {
            QStringList result;
            for (const QVariant &item : f.dock.menuItems(id))
                result.append(item.toMap().value(QStringLiteral("action")).toString());
            return result;
        };
        QCOMPARE(actions(studio),
                 (QStringList{QStringLiteral("settings"), QStringLiteral("delete")}));
        QCOMPARE(actions(games), QStringList{QStringLiteral("leave")});
        QCOMPARE(f.dock.menuItems(studio).first().toMap().value(QStringLiteral("text")),
                 QVariant(QStringLiteral("Server settings")));
    }

    // Follows the user panel through its states: online, saving a new presence, in a voice
    // channel, in a conversation call, and without the hub. The steps build on each other, so
    // their order matters.
    void userPanelShowsPresenceAndSavesAChoice()
    {
        LiveMain f;
        QVERIFY(f.startAs());
        QCOMPARE(f.userPanel.avatarLetter(),
                 f.stores.auth.state().user->displayName.left(1).toUpper());
        QCOMPARE(f.userPanel.handle(), QStringLiteral("@ada"));
        QCOMPARE(f.userPanel.presence(), QStringLiteral("online"));
        QCOMPARE(f.userPanel.presenceColour(), QStringLiteral("#7bd3ff"));
        QCOMPARE(f.userPanel.hubBadge().value(QStringLiteral("variant")),
                 QVariant(QStringLiteral("online")));
        QCOMPARE(f.userPanel.voiceBadge().value(QStringLiteral("tooltip")),
                 QVariant(QStringLiteral("Voice server • not connected")));

        f.userPanel.setPresence(QStringLiteral("dnd"));
        // Read straight after the call, before the event loop can deliver the answer; any wait in
        // between could miss this text.
        QCOMPARE(f.userPanel.presenceButtonText(), QStringLiteral("Saving..."));
        QTRY_VERIFY(!f.userPanel.saving());
        QCOMPARE(f.userPanel.presence(), QStringLiteral("dnd"));
        QCOMPARE(f.userPanel.presenceButtonText(), QStringLiteral("Do not disturb"));
        QCOMPARE(f.userPanel.presenceColour(), QStringLiteral("#ff8f8f"));
        // Collecting all entries marked as current proves that there is exactly one. The menu
        // calls it "Busy" while the button says "Do not disturb": two labels for the same value,
        // dnd.
        QStringList current;
        for (const QVariant &entry : f.userPanel.presenceMenu()) {
            if (entry.toMap().value(QStringLiteral("current")).toBool())
                current.append(entry.toMap().value(QStringLiteral("label")).toString());
        }
        QCOMPARE(current, QStringList{QStringLiteral("Busy")});
        // Asks the service itself, so the choice is known to be saved and not only shown.
        QCOMPARE(f.callAs(QStringLiteral("ada"), "GET", QStringLiteral("/users/me"))
                     .object()
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("dnd"));

        // In a voice room the presence button names the room and the voice badge measures it.
        // (The voice service that fills these store fields comes later; its effect is set here.)
        const QString studio = f.stores.server.state().activeServerId.value_or(QString());
        f.stores.voice.setActiveChannel(
            channelNamed(f.stores.server.state(), studio, QStringLiteral("Lounge")));
        // The quality "good" is drawn as three bars. It stays set when the room changes below, so
        // the conversation's tooltip still ends in "good".
        f.stores.voice.setConnectionQuality(QStringLiteral("good"));
        QCOMPARE(f.userPanel.presenceButtonText(), QStringLiteral("Corvane Studio / Lounge"));
        QCOMPARE(f.userPanel.voiceBadge().value(QStringLiteral("bars")), QVariant(3));
        const QString group = f.stores.conversation.state().summaries.begin().key();
        // The conversation replaces the channel as the active room, and the button now shows the
        // group's name.
        f.stores.voice.setActiveConversation(group);
        QCOMPARE(f.userPanel.presenceButtonText(), QStringLiteral("Release crew"));
        QCOMPARE(f.userPanel.voiceBadge().value(QStringLiteral("tooltip")),
                 QVariant(QStringLiteral("Voice chat • good")));
        // Takes the user out of the room again before the checks without the hub.
        f.stores.voice.setActiveConversation(std::nullopt);

        // Without the hub the user sees themself offline.
        f.main.stop();
        // The saved choice is still dnd, but a missing hub connection outweighs it in what the
        // panel shows.
        QTRY_COMPARE(f.userPanel.presence(), QStringLiteral("offline"));
        QCOMPARE(f.userPanel.hubBadge().value(QStringLiteral("tooltip")),
                 QVariant(QStringLiteral("Ping • no connection")));

        // The panel passes the request on and does not sign out by itself; the fixture counts how
        // often it was asked.
        f.userPanel.signOut();
        QCOMPARE(f.signOuts, 1);
    }

    // The dock follows the server list row by row: renames, inserts, moves and removals.
    void dockFollowsTheServerListRowByRow()
    {
        // There is no sign-in here: the server list is set in the store by hand, so each change
        // and its signals are known exactly.
        LiveMain f;
        QAbstractItemModelTester tester(&f.dock,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both spies are in place before the first list, so their counts at the end cover the
        // whole test.
        QSignalSpy resets(&f.dock, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&f.dock, &QAbstractItemModel::dataChanged);
        // Three words, of which the first two give the initials: "Alpha Beta Gamma" becomes "AB".
        const auto a = server(QStringLiteral("a"), QStringLiteral("Alpha Beta Gamma"));
        const auto b = server(QStringLiteral("b"), QStringLiteral("bravo"));
        const auto c = server(QStringLiteral("c"), QStringLiteral("Charlie"));
        f.stores.server.setServers({a, b});
        QCOMPARE(dockNames(f.dock), (QStringList{a.name, b.name}));
        QCOMPARE(f.dock.index(0, 0).data(shell::ServerDockModel::InitialsRole),
                 QVariant(QStringLiteral("AB")));

        // One call that both adds a server in front and swaps the two existing ones, which the
        // dock has to express as inserts and moves.
        f.stores.server.setServers({c, b, a});
        QCOMPARE(dockNames(f.dock), (QStringList{c.name, b.name, a.name}));
        auto renamed = b;
        renamed.name = QStringLiteral("Bravo Two");
        f.stores.server.updateServer(renamed);
        // One signal since the beginning, so neither of the two lists before it reported a changed
        // row, and the rename touched row 1 alone.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(f.dock.index(1, 0).data(shell::ServerDockModel::InitialsRole),
                 QVariant(QStringLiteral("BT")));
        // A row counts as active only in the server workspace, so the workspace is set along with
        // the server.
        f.stores.workspace.setActiveWorkspace(QStringLiteral("server"));
        f.stores.server.setActiveServer(QStringLiteral("a"));
        QVERIFY(f.dock.index(2, 0).data(shell::ServerDockModel::ActiveRole).toBool());
        // Removes the top row, which moves the remaining ones up by one.
        f.stores.server.removeServer(QStringLiteral("c"));
        QCOMPARE(dockNames(f.dock), (QStringList{renamed.name, a.name}));
        // Views on the dock keep their rows through all of the steps above; a reset would throw
        // them away and build them again.
        QCOMPARE(resets.count(), 0);

        // The home badge adds the centre's unread count and positive channel counts.
        f.stores.notification.setUnreadCount(98);
        QCOMPARE(f.dock.homeBadge(), QStringLiteral("98"));
        ChannelReadState unread;
        unread.channelId = QStringLiteral("t1");
        unread.unreadCount = 2;
        // The badge now adds 98 notifications and 2 unread messages. The sum of 100 no longer fits
        // two digits and is shown as "99+".
        f.stores.unread.setServerSnapshots({QStringLiteral("t1")}, {unread});
        QCOMPARE(f.dock.homeBadge(), QStringLiteral("99+"));
    }
};

// Runs on a QCoreApplication without a GUI, so no display is needed: the tests read models and
// stores and open no window.
QTEST_GUILESS_MAIN(TestMainNavigation)
#include "tst_main_navigation.moc"
