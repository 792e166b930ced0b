/*
 * Exercises the application's stores one by one, then all together on sign-out. Small builders
 * make messages, members, channels and notifications with just the fields a test needs; a test
 * feeds them to a fresh store, calls its setters and reads the result back through state().
 * Counter subscribes to a store to show whether a call notified listeners, so it has to be created
 * after the setup calls. The clock, the toast scheduler and the auth storage are passed in from
 * outside, which lets tests fix the time, run expiry by hand and inspect what was written.
 */
#include "stores/Stores.h"

#include <QJsonDocument>
#include <QPromise>
#include <QTest>

#include <stdexcept>

using namespace corvane;

namespace {

// A list of texts written as plain literals.
QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The author id is the same for each message built here. authorProfileReachesRepliesAndTargets
// patches exactly that id and gives its reply another author to tell the two apart, so a change to
// this value must be made there too.
Message message(const QString &id, const QString &channel = QStringLiteral("c1"))
{
    Message m;
    m.id = id;
    m.channelId = channel;
    m.authorId = QStringLiteral("author");
    return m;
}

// Reduces a channel's timeline to its ids, in list order, so a comparison covers order, duplicates
// and omissions at once. Content is not compared: a test of an edit has to look at the message
// itself.
QStringList messageIds(const MessageStore &store, const QString &channel = QStringLiteral("c1"))
{
    QStringList ids;
    for (const Message &m : store.state().messages.value(channel))
        ids.append(m.id);
    return ids;
}

QList<Message> messages(const QStringList &ids)
{
    QList<Message> list;
    for (const QString &id : ids)
        list.append(message(id));
    return list;
}

// Status and mute flag are left at their defaults. memberUpdatesReachListAndDirectory relies on
// that when it expects "offline" and not muted for members that no call has touched.
ServerMember member(const QString &userId)
{
    ServerMember m;
    m.userId = userId;
    m.displayName = userId;
    return m;
}

// The type decides which channel becomes active in serverActiveIds, so it has no default value and
// each caller has to name it.
Channel channel(const QString &id, const QString &type,
                const QString &serverId = QStringLiteral("s1"))
{
    Channel c;
    c.id = id;
    c.serverId = serverId;
    c.name = id;
    c.type = type;
    return c;
}

// createdAt is kept as text, just as the caller writes it. That lets a test pass different
// spellings of one instant, or text that is no date.
NotificationItem notification(const QString &id, const QString &createdAt, bool isRead = false,
                              const std::optional<QString> &channelId = std::nullopt)
{
    NotificationItem n;
    n.id = id;
    n.createdAt = createdAt;
    n.isRead = isRead;
    n.channelId = channelId;
    return n;
}

// Counts the notifications a store sends.
template<class S>
struct Counter
{
    // The callback captures this, so a Counter has to stay where it was built; a moved or copied
    // one would leave the subscription counting into the old object. Its parameters are auto
    // references so that one template fits the state type of whichever store is given.
    explicit Counter(S &store)
        : sub(store.subscribe([this](auto &, auto &) { ++count; }))
    {}
    // Declared before sub on purpose: members are initialised in this order and destroyed in
    // reverse. The count is therefore zero before the subscription exists, and the subscription
    // ends before the count goes away.
    int count = 0;
    Subscription sub;
};

// Storage held in plain members in place of a real one. A test can fill them before
// initFromStorage() to act out an earlier session, or read them after a store call to see what was
// saved. An unset optional means nothing is stored, which differs from a stored empty text.
class MemoryAuthPersistence : public AuthPersistence
{
public:
    // Goes through writeUser() for the user part, so a sign-in and a later profile change leave
    // the user in the same JSON form, which userFromStorage() has to read back.
    void writeSession(const User &user, const QString &access, const QString &refresh) override
    {
        accessToken = access;
        refreshToken = refresh;
        writeUser(user);
    }
    void writeUser(const User &user) override
    {
        // QJsonDocument::toJson() yields UTF-8 bytes, hence the decoding back to text;
        // storedUserJson() hands out the same text.
        userJson = QString::fromUtf8(QJsonDocument(user.toJson()).toJson());
    }
    std::optional<QString> storedUserJson() const override { return userJson; }
    // Reports presence only. An empty token would still count as stored, because has_value() does
    // not look at the content.
    bool hasStoredAccessToken() const override { return accessToken.has_value(); }

    // The members are public and start unset, so a new object stands for a computer on which
    // nobody has signed in.
    std::optional<QString> userJson;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
};

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same name. A slot with a table runs once per row and builds its own store, so
// rows cannot affect each other. A failed QCOMPARE returns from the slot at once, and the checks
// after it are then skipped for that row.
class TestStores : public QObject
{
    Q_OBJECT

private slots:
    void messageTimeline_data()
    {
        // Column names and types have to match the QFETCH lines in messageTimeline(); a mismatch
        // shows up only when the test runs. Here "loaded" is the timeline before the action and
        // "argument" holds the ids handed to it.
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("argument");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("notified");

        QTest::newRow("append new") << strings({"1", "2"}) << "append" << strings({"3"})
                                    << strings({"1", "2", "3"}) << true;
        QTest::newRow("append echo")
            << strings({"1", "2"}) << "append" << strings({"2"}) << strings({"1", "2"}) << false;
        QTest::newRow("append to unloaded channel")
            << QStringList{} << "append" << strings({"1"}) << strings({"1"}) << true;
        // The page 1, 2, 3 overlaps the loaded 3, 4 in one message. The result has to hold 3 once,
        // giving 1, 2, 3, 4 rather than five entries.
        QTest::newRow("prepend overlapping")
            << strings({"3", "4"}) << "prepend" << strings({"1", "2", "3"})
            << strings({"1", "2", "3", "4"}) << true;
        // The ids are the same before and after an update, so the notification and the content
        // check in messageTimeline() are what show that anything happened.
        QTest::newRow("update present")
            << strings({"1", "2"}) << "update" << strings({"2"}) << strings({"1", "2"}) << true;
        QTest::newRow("update absent")
            << strings({"1"}) << "update" << strings({"9"}) << strings({"1"}) << false;
        QTest::newRow("delete") << strings({"1", "2", "3"}) << "delete" << strings({"2"})
                                << strings({"1", "3"}) << true;
        QTest::newRow("delete absent")
            << strings({"1"}) << "delete" << strings({"2"}) << strings({"1"}) << false;
    }

    void messageTimeline()
    {
        QFETCH(QStringList, loaded);
        QFETCH(QString, action);
        QFETCH(QStringList, argument);
        QFETCH(QStringList, expected);
        QFETCH(bool, notified);

        // An empty "loaded" skips setMessages() altogether, so the append row starts from a
        // channel the store has no entry for, not from one loaded with an empty list. The prepend
        // branch takes loaded.first(), so a prepend row must list at least one loaded id.
        MessageStore store;
        if (!loaded.isEmpty())
            store.setMessages(QStringLiteral("c1"), messages(loaded), true, loaded.first());
        // Created after the timeline is loaded; otherwise setMessages() itself would be counted
        // and the rows that expect silence would fail.
        Counter counter(store);
        if (action == QLatin1String("append")) {
            store.appendMessage(message(argument.first()));
        } else if (action == QLatin1String("prepend")) {
            store.prependMessages(QStringLiteral("c1"), messages(argument), false, loaded.first());
        } else if (action == QLatin1String("update")) {
            Message edited = message(argument.first());
            edited.content = QStringLiteral("edited");
            store.updateMessage(edited);
            // find() is dereferenced in this block, so it may run only when the id is in the list.
            // For "update absent" the flag is false and the lookup is skipped.
            if (notified) {
                const KeyedList<Message> list = store.state().messages.value(QStringLiteral("c1"));
                QCOMPARE(list.find(argument.first())->content, QStringLiteral("edited"));
            }
        } else {
            store.deleteMessage(QStringLiteral("c1"), argument.first());
        }
        QCOMPARE(messageIds(store), expected);
        // Tells only whether listeners heard anything, not how often. An action that notified
        // twice would still pass.
        QCOMPARE(counter.count > 0, notified);
    }

    void authorProfileReachesRepliesAndTargets()
    {
        MessageStore store;
        // The reply is written by someone else but quotes a message of "author". A patch for
        // "author" must therefore reach the quoted part of this message while its own author
        // fields stay as they are.
        Message reply = message(QStringLiteral("2"));
        reply.authorId = QStringLiteral("other");
        reply.replyTo =
            MessageReply{QStringLiteral("1"),       QStringLiteral("author"), QStringLiteral("Old"),
                         QStringLiteral("old.png"), QStringLiteral("hi"),     false};
        store.setMessages(QStringLiteral("c1"), {message(QStringLiteral("1")), reply}, false, {});
        store.setReplyTarget(QStringLiteral("c1"), message(QStringLiteral("1")));

        // Only the display name is set in the patch. The quoted avatar has to remain "old.png",
        // which shows that an unset field means "leave alone" and not "clear".
        AuthorPatch patch;
        patch.authorDisplayName = QStringLiteral("New");
        store.updateAuthorProfile(QStringLiteral("author"), patch);
        const KeyedList<Message> list = store.state().messages.value(QStringLiteral("c1"));
        QCOMPARE(list.at(0).authorDisplayName, QStringLiteral("New"));
        QCOMPARE(list.at(1).authorDisplayName, QString());
        QCOMPARE(list.at(1).replyTo->authorDisplayName, QStringLiteral("New"));
        QCOMPARE(list.at(1).replyTo->authorAvatarUrl, QStringLiteral("old.png"));
        QCOMPARE(store.state().replyTargets.value(QStringLiteral("c1")).authorDisplayName,
                 QStringLiteral("New"));
    }

    void jumpTargetQueue()
    {
        MessageStore store;
        Counter counter(store);
        const JumpTarget target{QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("m"),
                                QStringLiteral("reply")};
        // The expected counts add up as follows: the first call notifies once and the repeat adds
        // nothing, giving 1; setJumpLoading(false) makes it 2, and queueing the same target again
        // makes it 3. The loading flag, not the target alone, decides whether a repeat is dropped.
        store.queueJumpTarget(target);
        store.queueJumpTarget(target); // same target while loading: nothing
        QCOMPARE(counter.count, 1);
        store.setJumpLoading(false);
        store.queueJumpTarget(target); // no longer loading: queued again
        QCOMPARE(counter.count, 3);
        QVERIFY(store.state().jumpLoading);
    }

    void serverActiveIds_data()
    {
        QTest::addColumn<bool>("channelsLoaded");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("expectedServer");
        QTest::addColumn<QString>("expectedChannel");

        QTest::newRow("first text channel") << true << ""
                                            << "s1"
                                            << "t1";
        QTest::newRow("channels not loaded") << false << ""
                                             << "s1"
                                             << "";
        // Removing a server that is not active must leave the selection alone, while the row after
        // this one removes the active server and expects all three ids to be cleared.
        QTest::newRow("remove other server keeps ids") << true << "s2"
                                                       << "s1"
                                                       << "t1";
        QTest::newRow("remove active server clears ids") << true << "s1"
                                                         << ""
                                                         << "";
    }

    void serverActiveIds()
    {
        QFETCH(bool, channelsLoaded);
        QFETCH(QString, removed);
        QFETCH(QString, expectedServer);
        QFETCH(QString, expectedChannel);

        ServerStore store;
        Server s1;
        s1.id = QStringLiteral("s1");
        Server s2;
        s2.id = QStringLiteral("s2");
        store.setServers({s1, s2});
        // The voice channel is put first on purpose: taking the first channel whatever its type
        // would give v1, and the expected id is t1. Channels are set before the server becomes
        // active, since that is when one of them is picked; without them the channel id stays
        // unset.
        if (channelsLoaded)
            store.setChannels(QStringLiteral("s1"),
                              {channel(QStringLiteral("v1"), QStringLiteral("voice")),
                               channel(QStringLiteral("t1"), QStringLiteral("text"))});
        // Gives s2 something that has to disappear with it. The check at the end of the test looks
        // for a leftover member list once s2 is removed.
        store.setMembers(QStringLiteral("s2"), {member(QStringLiteral("u"))});
        store.setActiveServer(QStringLiteral("s1"));
        if (!removed.isEmpty())
            store.removeServer(removed);

        // Lets the table write "no id" as an empty text. The comparison therefore cannot tell an
        // unset id from one set to an empty text.
        const auto orEmpty = [](const std::optional<QString> &v) {
            return v.value_or(QString());
        };
        QCOMPARE(orEmpty(store.state().activeServerId), expectedServer);
        QCOMPARE(orEmpty(store.state().activeChannelId), expectedChannel);
        QCOMPARE(orEmpty(store.state().activeTextChannelId), expectedChannel);
        if (removed == QLatin1String("s2"))
            QVERIFY(!store.state().members.contains(QStringLiteral("s2")));
    }

    void memberUpdatesReachListAndDirectory()
    {
        ServerStore store;
        // Member b is in both servers and, after the next calls, in the directory of s1 as well.
        // One status change has to reach all three places, and a must stay "offline".
        store.setMembers(QStringLiteral("s1"),
                         {member(QStringLiteral("a")), member(QStringLiteral("b"))});
        store.setMembers(QStringLiteral("s2"), {member(QStringLiteral("b"))});
        store.setMemberDirectoryPage(QStringLiteral("s1"),
                                     {{member(QStringLiteral("b"))}, QStringLiteral("cursor")});
        // A copy, not a reference: it has to keep showing the state from before the update so that
        // it can be compared later. The reference s below is taken after the update for the
        // opposite reason.
        const ServerState before = store.state();

        store.updateMemberStatus(QStringLiteral("b"), QStringLiteral("online"));
        const ServerState &s = store.state();
        QCOMPARE(s.members.value(QStringLiteral("s1")).find(QStringLiteral("b"))->status,
                 QStringLiteral("online"));
        QCOMPARE(s.members.value(QStringLiteral("s2")).find(QStringLiteral("b"))->status,
                 QStringLiteral("online"));
        QCOMPARE(s.memberDirectory.value(QStringLiteral("s1")).find(QStringLiteral("b"))->status,
                 QStringLiteral("online"));
        QCOMPARE(s.members.value(QStringLiteral("s1")).find(QStringLiteral("a"))->status,
                 QStringLiteral("offline"));
        // The previous state is untouched.
        QCOMPARE(before.members.value(QStringLiteral("s1")).find(QStringLiteral("b"))->status,
                 QStringLiteral("offline"));

        // Unlike the status, the mute flag belongs to one server: b becomes muted in s2 and stays
        // unmuted in s1.
        store.updateMemberMute(QStringLiteral("s2"), QStringLiteral("b"), true);
        QVERIFY(
            store.state().members.value(QStringLiteral("s2")).find(QStringLiteral("b"))->isMuted);
        QVERIFY(
            !store.state().members.value(QStringLiteral("s1")).find(QStringLiteral("b"))->isMuted);

        // Neither call changes anything, as b is already online and "nobody" is in no list.
        // Listeners must not be told in either case.
        Counter counter(store);
        store.updateMemberStatus(QStringLiteral("b"), QStringLiteral("online"));
        store.updateMemberStatus(QStringLiteral("nobody"), QStringLiteral("idle"));
        QCOMPARE(counter.count, 0);
    }

    void memberDirectoryPages()
    {
        ServerStore store;
        store.setMemberDirectoryLoading(QStringLiteral("s1"), true);
        QCOMPARE(store.state().memberDirectoryState.value(QStringLiteral("s1")),
                 (MemberDirectoryState{std::nullopt, true}));
        store.setMemberDirectoryPage(
            QStringLiteral("s1"),
            {{member(QStringLiteral("a")), member(QStringLiteral("b"))}, QStringLiteral("p2")});
        ServerMember renamed = member(QStringLiteral("a"));
        renamed.displayName = QStringLiteral("A2");
        // The second page holds c and then a changed a, after a first page of a and b. The result
        // is a, b, c: a known member is replaced at its old place, here index 0, and a new one
        // goes to the end at index 2, even though c comes first in the page. The absent cursor
        // replaces "p2", and the loading flag ends up false.
        store.appendMemberDirectoryPage(QStringLiteral("s1"),
                                        {{member(QStringLiteral("c")), renamed}, std::nullopt});
        const KeyedList<ServerMember> directory =
            store.state().memberDirectory.value(QStringLiteral("s1"));
        QCOMPARE(directory.size(), 3);
        QCOMPARE(directory.at(0).displayName, QStringLiteral("A2"));
        QCOMPARE(directory.at(2).userId, QStringLiteral("c"));
        QCOMPARE(store.state().memberDirectoryState.value(QStringLiteral("s1")),
                 (MemberDirectoryState{std::nullopt, false}));
    }

    void notificationCounts_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("expected"); // -1: no entry

        // Each row starts from a count of 2. Decrement and set drop the entry when the result is
        // zero or less (2 - 2, 2 - 5), but increment keeps it: 2 + (-4) is -2, stored as 0. So an
        // absent entry and a zero entry are different outcomes.
        QTest::newRow("decrement to zero removes") << "decrement" << 2 << -1;
        QTest::newRow("decrement below zero removes") << "decrement" << 5 << -1;
        QTest::newRow("decrement by zero does nothing") << "decrement" << 0 << 2;
        QTest::newRow("increment") << "increment" << 3 << 5;
        QTest::newRow("increment negative leaves zero entry") << "increment" << -4 << 0;
        QTest::newRow("set zero removes") << "set" << 0 << -1;
    }

    void notificationCounts()
    {
        QFETCH(QString, action);
        QFETCH(int, amount);
        QFETCH(int, expected);
        NotificationStore store;
        store.setChannelTagCount(QStringLiteral("c"), 2);
        if (action == QLatin1String("decrement"))
            store.decrementChannelTagCount(QStringLiteral("c"), amount);
        else if (action == QLatin1String("increment"))
            store.incrementChannelTagCount(QStringLiteral("c"), amount);
        else
            store.setChannelTagCount(QStringLiteral("c"), amount);
        // The default of -1 is what separates a missing entry from one holding 0. With the usual
        // default of 0 the two would look alike.
        QCOMPARE(store.state().channelTagCounts.value(QStringLiteral("c"), -1), expected);

        // Lowering a count that does not exist must not create an entry for it.
        store.decrementChannelTagCount(QStringLiteral("missing"));
        QVERIFY(!store.state().channelTagCounts.contains(QStringLiteral("missing")));
    }

    void notificationUpserts_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("wasRead");
        QTest::addColumn<bool>("nowRead");
        QTest::addColumn<int>("expectedUnread");

        // Unread starts at 1 in each row, and only a change in read state moves it: a new unread
        // item or one turned unread gives 2, one turned read gives 0, and the other rows stay at
        // 1.
        QTest::newRow("new unread") << false << false << false << 2;
        QTest::newRow("new already read") << false << false << true << 1;
        QTest::newRow("read becomes unread") << true << true << false << 2;
        QTest::newRow("unread becomes read") << true << false << true << 0;
        QTest::newRow("unread stays unread") << true << false << false << 1;
    }

    void notificationUpserts()
    {
        QFETCH(bool, existing);
        QFETCH(bool, wasRead);
        QFETCH(bool, nowRead);
        QFETCH(int, expectedUnread);
        NotificationStore store;
        QList<NotificationItem> items{
            notification(QStringLiteral("old"), QStringLiteral("2026-01-01T00:00:00Z"))};
        if (existing)
            items.append(
                notification(QStringLiteral("n"), QStringLiteral("2026-01-02T00:00:00Z"), wasRead));
        store.setNotifications(items);
        store.setUnreadCount(1); // the service's count, kept apart from the list
        // The incoming item has the latest date, so it has to come first. The list has two items
        // in each row: with "existing" the old n is replaced, without it n is added beside "old".
        store.upsertNotification(
            notification(QStringLiteral("n"), QStringLiteral("2026-01-03T00:00:00Z"), nowRead));
        QCOMPARE(store.state().unreadCount, expectedUnread);
        QCOMPARE(store.state().notifications.first().id, QStringLiteral("n"));
        QCOMPARE(store.state().notifications.size(), 2);
        QVERIFY(store.state().hydrated);
    }

    void notificationOrderIsStable()
    {
        // The texts are compared as instants, not as strings: e reads 12:00 at +02:00, which is
        // 10:00 UTC and equal to a and c. The entry that is no date goes last, and b, a day later,
        // goes first.
        const auto sorted = NotificationStore::sortedNewestFirst({
            notification(QStringLiteral("a"), QStringLiteral("2026-01-01T10:00:00.000Z")),
            notification(QStringLiteral("b"), QStringLiteral("2026-01-02T10:00:00.000Z")),
            notification(QStringLiteral("c"), QStringLiteral("2026-01-01T10:00:00Z")),
            notification(QStringLiteral("d"), QStringLiteral("garbage")),
            notification(QStringLiteral("e"), QStringLiteral("2026-01-01T12:00:00+02:00")),
        });
        QStringList ids;
        for (const auto &n : sorted)
            ids.append(n.id);
        // a, c and e are the same instant written three ways: they keep their order.
        QCOMPARE(ids, (strings({"b", "a", "c", "e", "d"})));
    }

    void markingNotificationsRead()
    {
        const QDateTime fixed =
            QDateTime::fromString(QStringLiteral("2026-02-02T02:02:02.000Z"), Qt::ISODateWithMs);
        // With the clock fixed, readAt can be compared with an exact text. The lambda holds its
        // own copy of the time, so it does not depend on the local variable.
        NotificationStore store([fixed] { return fixed; });
        store.applyCenterSnapshot(
            {{notification(QStringLiteral("1"), QStringLiteral("2026-01-01T00:00:00Z"), false,
                           QStringLiteral("c")),
              notification(QStringLiteral("2"), QStringLiteral("2026-01-02T00:00:00Z"), false,
                           QStringLiteral("c")),
              notification(QStringLiteral("3"), QStringLiteral("2026-01-03T00:00:00Z"), false,
                           QStringLiteral("d"))},
             {{QStringLiteral("c"), 2}, {QStringLiteral("d"), 1}, {QStringLiteral("z"), 0}},
             3});
        // The snapshot carries a count of 0 for z, which has to be dropped instead of kept as a
        // zero entry.
        QVERIFY(!store.state().channelTagCounts.contains(QStringLiteral("z")));

        // Marking item 1 lowers both counters: total 3 to 2, channel c 2 to 1. It is given first
        // in the snapshot but is the oldest, so it is read back with last().
        store.markNotificationAsRead(QStringLiteral("1"));
        QCOMPARE(store.state().unreadCount, 2);
        QCOMPARE(store.state().channelTagCounts.value(QStringLiteral("c")), 1);
        QCOMPARE(store.state().notifications.last().readAt,
                 QStringLiteral("2026-02-02T02:02:02.000Z"));
        store.markNotificationAsRead(QStringLiteral("1")); // already read: nothing
        QCOMPARE(store.state().unreadCount, 2);

        // Only item 2 is still unread in c, so the total falls by one, from 2 to 1, and the entry
        // for c goes away. The rest, item 3 in d, is left for markAllNotificationsAsRead().
        store.markChannelNotificationsAsRead(QStringLiteral("c"));
        QCOMPARE(store.state().unreadCount, 1);
        QVERIFY(!store.state().channelTagCounts.contains(QStringLiteral("c")));

        store.markAllNotificationsAsRead();
        QCOMPARE(store.state().unreadCount, 0);
        QVERIFY(store.state().channelTagCounts.isEmpty());
    }

    void unreadSnapshots()
    {
        UnreadStore store;
        // Two messages raise the count to 2, but the first-unread mark has to stay on m1, the
        // message that opened the unread run.
        store.incrementFromMessage(QStringLiteral("a"), QStringLiteral("m1"), QStringLiteral("t1"));
        store.incrementFromMessage(QStringLiteral("a"), QStringLiteral("m2"), QStringLiteral("t2"));
        QCOMPARE(store.state().counts.value(QStringLiteral("a")), 2);
        QCOMPARE(store.state().firstUnreadMessageId.value(QStringLiteral("a")),
                 QStringLiteral("m1"));

        ChannelReadState b;
        b.channelId = QStringLiteral("b");
        b.unreadCount = -4;
        b.lastReadMessageId = QStringLiteral("m9");
        // Both ids are named as belonging to the server, yet only b has a read state. The snapshot
        // replaces what was counted before, so a drops from 2 to 0 rather than keeping its old
        // value.
        store.setServerSnapshots({QStringLiteral("a"), QStringLiteral("b")}, {b});
        // No snapshot for a: zero and no marks; b's negative count becomes zero.
        QCOMPARE(store.state().counts.value(QStringLiteral("a"), -1), 0);
        QVERIFY(!store.state().firstUnreadMessageId.contains(QStringLiteral("a")));
        QCOMPARE(store.state().counts.value(QStringLiteral("b"), -1), 0);
        QCOMPARE(store.state().lastReadMessageId.value(QStringLiteral("b")), QStringLiteral("m9"));

        // After the snapshot a is already at zero, and the viewport values given are the ones
        // already in place. Neither call may notify.
        Counter counter(store);
        store.setViewportState(std::nullopt, false);
        store.clearCount(QStringLiteral("a"));
        QCOMPARE(counter.count, 0);
    }

    void voiceParticipantsFollowActiveScope()
    {
        VoiceStore store;
        VoiceParticipant a;
        a.userId = QStringLiteral("a");
        VoiceParticipant b;
        b.userId = QStringLiteral("b");
        store.setChannelParticipantsSnapshot({QStringLiteral("v1"), QStringLiteral("v2")},
                                             {{QStringLiteral("v1"), {a}}});
        // isEmpty() alone would also hold for a missing key, so contains() is needed as well: a
        // channel named in the snapshot without participants gets an empty list, not no entry.
        QVERIFY(store.state().channelParticipants.value(QStringLiteral("v2")).isEmpty());
        QVERIFY(store.state().channelParticipants.contains(QStringLiteral("v2")));

        store.setActiveChannel(QStringLiteral("v1"));
        QCOMPARE(store.state().activeScope, QStringLiteral("channel"));
        // While v1 is the active scope, changes to the participants also show in the channel's own
        // list. Adding a again must not duplicate it: v1 holds b and a, two in all, with a at the
        // end.
        store.addParticipant(b);
        store.addParticipant(a);
        QCOMPARE(store.state().channelParticipants.value(QStringLiteral("v1")).size(), 2);
        QCOMPARE(store.state().participants.last().userId, QStringLiteral("a"));

        ScreenShare share;
        share.userId = QStringLiteral("a");
        store.setScreenShares({share});
        store.setActiveScreenShare(QStringLiteral("a"));
        // Only the speaking flag is set. Since a comes last, first() in the channel list is b,
        // which shows that the patch reached that list too.
        ParticipantPatch speaking;
        speaking.isSpeaking = true;
        store.updateParticipant(QStringLiteral("b"), speaking);
        QVERIFY(store.state().channelParticipants.value(QStringLiteral("v1")).first().isSpeaking);

        // Someone who leaves takes their screen share along, and the active share, which was
        // theirs, is cleared; otherwise it would point at a share that no longer exists.
        store.removeParticipant(QStringLiteral("a"));
        QVERIFY(store.state().screenShares.isEmpty());
        QCOMPARE(store.state().activeScreenShareUserId, std::nullopt);
        QCOMPARE(store.state().channelParticipants.value(QStringLiteral("v1")).size(), 1);

        store.setMuted(true);
        // Ends only this person's own connection: mute state and scope are reset, but who sits in
        // v1 is still known. resetAll() then clears that as well.
        store.resetConnection();
        QCOMPARE(store.state().isMuted, false);
        QCOMPARE(store.state().activeScope, std::nullopt);
        QCOMPARE(store.state().channelParticipants.value(QStringLiteral("v1")).size(), 1);
        store.resetAll();
        QVERIFY(store.state().channelParticipants.isEmpty());
    }

    void workspaceSelection()
    {
        WorkspaceStore store;
        DirectContact contact;
        contact.userId = QStringLiteral("u");
        store.setSelectedFriendId(QStringLiteral("f"));
        // Choosing a contact clears the chosen friend, so the two selections exclude each other.
        store.setSelectedDirectContact(contact);
        QCOMPARE(store.state().selectedFriendId, std::nullopt);
        // The conversation id is taken only if the user id matches the selected contact. "other"
        // does not, so a late answer for someone else cannot change the selection; for "u" it is
        // written both to the selection and into the contact.
        store.updateSelectedDirectConversationId(QStringLiteral("other"), QStringLiteral("d0"));
        QCOMPARE(store.state().selectedConversationId, std::nullopt);
        store.updateSelectedDirectConversationId(QStringLiteral("u"), QStringLiteral("d1"));
        QCOMPARE(store.state().selectedConversationId, QStringLiteral("d1"));
        QCOMPARE(store.state().selectedDirectContact->directConversationId, QStringLiteral("d1"));
    }

    void authRestore_data()
    {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<bool>("accessToken");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("allowsDirectMessages");

        // Signing in takes both a stored user with an id and an access token. A missing
        // direct-message field counts as allowed, and only a stored false turns it off. In rows
        // that stay signed out the last column is not read.
        QTest::newRow("both stored, field missing")
            << R"({"id":"u1","username":"ada"})" << true << true << true;
        QTest::newRow("stored false")
            << R"({"id":"u1","allowDirectMessagesFromNonFriends":false})" << true << true << false;
        QTest::newRow("no id stays signed out") << R"({"username":"ada"})" << true << false << true;
        QTest::newRow("empty id stays signed out")
            << R"({"id":"","username":"ada"})" << true << false << true;
        QTest::newRow("no access token") << R"({"id":"u1"})" << false << false << true;
        QTest::newRow("not json") << "{oops" << true << false << true;
        QTest::newRow("no user") << "" << true << false << true;
    }

    void authRestore()
    {
        QFETCH(QString, storedUser);
        QFETCH(bool, accessToken);
        QFETCH(bool, signedIn);
        QFETCH(bool, allowsDirectMessages);
        MemoryAuthPersistence persistence;
        if (!storedUser.isEmpty())
            persistence.userJson = storedUser;
        if (accessToken)
            persistence.accessToken = QStringLiteral("a.b.c");
        AuthStore store(&persistence);
        QCOMPARE(store.initFromStorage(), signedIn);
        QCOMPARE(store.state().isAuthenticated, signedIn);
        // There is a user to look at only after a successful restore. None of the rows stores a
        // status, so the expected "offline" is the value a restored user starts with.
        if (signedIn) {
            QCOMPARE(store.state().user->allowDirectMessagesFromNonFriends, allowsDirectMessages);
            QCOMPARE(store.state().user->status, QStringLiteral("offline"));
        }
    }

    void authUpdateUserWritesStorage()
    {
        MemoryAuthPersistence persistence;
        AuthStore store(&persistence);
        store.updateUser(QJsonObject{{QStringLiteral("displayName"), QStringLiteral("x")}});
        QVERIFY(!persistence.userJson); // nobody signed in: nothing happens
        User user;
        user.id = QStringLiteral("u1");
        // setAuth() has to come before the next update, because updateUser() does nothing without
        // a user. The update must then show up both in the state and in the stored JSON.
        store.setAuth(user, QStringLiteral("access"), QStringLiteral("refresh"));
        store.updateUser(QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ada")}});
        QCOMPARE(store.state().user->displayName, QStringLiteral("Ada"));
        QCOMPARE(AuthStore::userFromStorage(*persistence.userJson)->displayName,
                 QStringLiteral("Ada"));
        // The value is a text where a boolean belongs. It must not turn into true, or a malformed
        // field could make someone an administrator.
        store.updateUser(QJsonObject{{QStringLiteral("isPlatformAdmin"), QStringLiteral("yes")}});
        QCOMPARE(store.state().user->isPlatformAdmin, false);
    }

    void toastsExpire()
    {
        // Declared before the store because the scheduler lambda refers to it. Tasks are only
        // collected, so no toast expires until the test calls one itself, and no real time passes.
        QList<std::pair<int, std::function<void()>>> scheduled;
        ToastStore store([&](int ms, std::function<void()> task) { scheduled.append({ms, task}); });
        const QString first = store.error(QStringLiteral("failed"));
        const QString second = store.add(QStringLiteral("note"));
        QVERIFY(first != second);
        QCOMPARE(store.state().toasts.at(1).type, QStringLiteral("info"));
        QCOMPARE(scheduled.size(), 2);
        QCOMPARE(scheduled.first().first, 4000);
        // The second toast is removed by hand while its task is still waiting. Running that task
        // later must cope with an id that is already gone.
        store.remove(second); // pressed before it expired
        scheduled.first().second();
        scheduled.last().second(); // expiring a removed toast changes nothing
        QVERIFY(store.state().toasts.isEmpty());
        QCOMPARE(ToastStore::iconText(QStringLiteral("success")), QStringLiteral("OK"));
    }

    void signOutResetsSessionStores()
    {
        MemoryAuthPersistence persistence;
        // The stores are given a pointer to persistence, which is declared first so that it is
        // destroyed last.
        Stores stores(&persistence, nullptr);
        User user;
        user.id = QStringLiteral("u1");
        // Each call from here to the reset moves a store away from the value expected after
        // sign-out, for example the volume to 40 where 100 is expected later. Without that, a
        // store that the reset forgot would still pass. A new store needs a line here and a check
        // below.
        stores.auth.setAuth(user, QStringLiteral("a"), QStringLiteral("r"));
        stores.settings.setLocalePreference(QStringLiteral("tr"));
        stores.presence.setPreference(QStringLiteral("dnd"));
        stores.message.appendMessage(message(QStringLiteral("1")));
        stores.server.setActiveChannel(QStringLiteral("c"));
        stores.voice.setChannelParticipantsSnapshot({QStringLiteral("v")}, {});
        stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
        stores.notification.setUnreadCount(4);
        stores.toast.info(QStringLiteral("gone"));
        stores.linkOpen.requestLinkOpen(
            {QString(), QStringLiteral("https://example.org"), QString()});
        stores.settings.setMemberVolume(QStringLiteral("s"), QStringLiteral("u2"), 40);

        stores.resetForSignOut();
        QVERIFY(!stores.auth.state().isAuthenticated);
        QCOMPARE(stores.auth.state().user, std::nullopt);
        QCOMPARE(stores.presence.state().preference, QStringLiteral("online"));
        QVERIFY(stores.message.state().messages.isEmpty());
        QCOMPARE(stores.server.state().activeChannelId, std::nullopt);
        QVERIFY(stores.voice.state().channelParticipants.isEmpty());
        QCOMPARE(stores.workspace.state().activeWorkspace, QStringLiteral("server"));
        // This computer's preferences stay; what the person set about others goes with them.
        QCOMPARE(stores.settings.state().localePreference, QStringLiteral("tr"));
        // The volume is stored in the settings store, next to the locale, but is about another
        // person. So the reset has to clear part of that store, and 40 goes back to 100.
        QCOMPARE(stores.settings.memberVolume(QStringLiteral("s"), QStringLiteral("u2")), 100);
        QCOMPARE(stores.notification.state().unreadCount, 0);
        QVERIFY(stores.toast.state().toasts.isEmpty());
        QVERIFY(!stores.linkOpen.pendingLink());
    }
};

// Starts the tests with a QCoreApplication, so they run without a display. The moc include after
// it is needed because a class with Q_OBJECT is defined in a source file; without it the class's
// meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
