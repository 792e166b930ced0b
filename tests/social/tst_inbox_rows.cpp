// The conversation inbox: its order, titles, the one-line excerpt of the last message and the
// type and text filters.

#include "social/inbox/InboxRows.h"
#include "stores/ConversationStore.h"

#include <QTest>

using namespace corvane;
using namespace corvane::social;
using namespace Qt::StringLiterals;

namespace {

// "id@updatedAt[/lastMessageAt]" with times as minutes past noon; no time: empty.
Conversation conversation(const QString &described)
{
    // Minutes become a UTC timestamp of fixed width, for example "5" gives
    // 2026-03-01T12:05:00.000Z, so later times are also greater as text. An empty string stays
    // empty instead of becoming noon.
    const auto at = [](const QString &minutes) {
        return minutes.isEmpty() ? QString()
                                 : QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)
                                       .addSecs(minutes.toInt() * 60)
                                       .toString(Qt::ISODateWithMs);
    };
    Conversation c;
    c.id = described.section(u'@', 0, 0);
    // Everything after the @, so "a@30/2" leaves "30/2": changed at 12:30, last message at 12:02.
    const QString times = described.section(u'@', 1);
    c.updatedAt = at(times.section(u'/', 0, 0));
    // The slash alone decides whether the last message time is assigned: "b@7" leaves it at its
    // default, while "a@6/" assigns an empty string. The sort has to treat both as having no
    // message.
    if (times.contains(u'/'))
        c.lastMessageAt = at(times.section(u'/', 1));
    return c;
}

// The id doubles as the username, so the display name is the one text that can tell members apart
// in a title.
ConversationMember member(const QString &id, const QString &name)
{
    ConversationMember m;
    m.userId = id;
    m.username = id;
    m.displayName = name;
    return m;
}

} // namespace

class TestInboxRows : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the conversations in the short form above and the ids in the order expected
    // from newestFirst.
    void newestActivityFirst_data()
    {
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by last message") << QStringList{u"a@0/5"_s, u"b@0/9"_s, u"c@0/1"_s}
                                         << QStringList{u"b"_s, u"a"_s, u"c"_s};
        // A new group without messages counts from its creation.
        QTest::newRow("no message: last change")
            << QStringList{u"a@0/5"_s, u"b@7"_s, u"c@3"_s} << QStringList{u"b"_s, u"a"_s, u"c"_s};
        // An old conversation touched later (renamed) still goes by its last message.
        QTest::newRow("message wins over change")
            << QStringList{u"a@30/2"_s, u"b@4"_s} << QStringList{u"b"_s, u"a"_s};
        // The empty time must not count as the oldest: a falls back to its change at 12:06 and
        // stands before b, whose message came at 12:05.
        QTest::newRow("an empty last message time")
            << QStringList{u"a@6/"_s, u"b@5/5"_s} << QStringList{u"a"_s, u"b"_s};
        // All three share 12:01, so the id decides. Without this rule equal times would follow the
        // hash and could change from run to run.
        QTest::newRow("ties by id")
            << QStringList{u"b@1"_s, u"a@1"_s, u"c@1"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s};
    }

    void newestActivityFirst()
    {
        QFETCH(QStringList, conversations);
        QFETCH(QStringList, order);
        // The conversations go in as a hash, as the store keeps them, so their order in the row is
        // lost and the result rests on the sort alone.
        QHash<QString, Conversation> all;
        for (const QString &described : conversations) {
            const Conversation c = conversation(described);
            all.insert(c.id, c);
        }
        QStringList ids;
        for (const Conversation &c : newestFirst(all))
            ids.append(c.id);
        QCOMPARE(ids, order);
    }

    // A message that arrives (from the hub, or the user's own) moves its conversation up at
    // once; a late copy of an older message does not move it back.
    void anArrivingMessageReorders_data()
    {
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<QString>("arrival"); // "conversation@minute"
        QTest::addColumn<QStringList>("order");
        // c goes from last at 12:01 to first at 12:10, ahead of a at 12:09; a and b keep their
        // order.
        QTest::newRow("moves to the top") << QStringList{u"a@0/9"_s, u"b@0/5"_s, u"c@0/1"_s}
                                          << u"c@10"_s << QStringList{u"c"_s, u"a"_s, u"b"_s};
        QTest::newRow("a group without messages yet")
            << QStringList{u"a@0/9"_s, u"g@2"_s} << u"g@12"_s << QStringList{u"g"_s, u"a"_s};
        QTest::newRow("an older message stays where it was")
            << QStringList{u"a@0/9"_s, u"b@0/5"_s} << u"b@3"_s << QStringList{u"a"_s, u"b"_s};
        // The message is the newest of all, yet no row for x may appear.
        QTest::newRow("an unknown conversation changes nothing")
            << QStringList{u"a@0/9"_s, u"b@0/5"_s} << u"x@30"_s << QStringList{u"a"_s, u"b"_s};
    }

    void anArrivingMessageReorders()
    {
        QFETCH(QStringList, conversations);
        QFETCH(QString, arrival);
        QFETCH(QStringList, order);
        ConversationStore store;
        QList<Conversation> all;
        for (const QString &described : conversations)
            all.append(conversation(described));
        // The conversations must be in the store before the message arrives, as appendMessage
        // updates a known summary and adds none for an unknown one.
        store.setConversationSummaries(all);
        Message message;
        message.id = u"m1"_s;
        message.conversationId = arrival.section(u'@', 0, 0);
        message.authorId = u"zoe"_s;
        message.authorDisplayName = u"Zoe"_s;
        message.content = u"hello"_s;
        // The minute is run through conversation() under a throwaway id, so the message's time has
        // the same format as the summaries it is compared with: "c@10" gives 12:10.
        message.createdAt = conversation(u"t@"_s + arrival.section(u'@', 1)).updatedAt;
        store.appendMessage(message);
        QStringList ids;
        for (const Conversation &c : newestFirst(store.state().summaries))
            ids.append(c.id);
        QCOMPARE(ids, order);
        // Looked up after the order is checked. The unknown conversation ends at cend() and has no
        // last message to compare.
        const auto moved = store.state().summaries.constFind(message.conversationId);
        // The older copy leaves another conversation first, so the new content is expected only
        // where the message really moved its conversation to the top.
        if (moved != store.state().summaries.cend() && ids.first() == message.conversationId) {
            QCOMPARE(moved->lastMessage->content, u"hello"_s);
            QCOMPARE(moved->lastMessage->authorDisplayName, u"Zoe"_s);
        }
    }

    void excerptFitsOneLine_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        const QString fiftySix = QString(56, u'x');
        QTest::newRow("56 whole") << fiftySix << fiftySix;
        // The limit of 56 includes the ellipsis: of 57 characters 55 are kept and the ellipsis
        // makes the 56th.
        QTest::newRow("57 cut") << fiftySix + u'y' << QString(55, u'x') + QChar(0x2026);
        // Runs of spaces, tabs and line breaks become one space, and those at the ends go.
        QTest::newRow("whitespace runs") << u"  a \n\t b  "_s << u"a b"_s;
        // The cut does not leave a space before the ellipsis.
        QTest::newRow("space at the cut")
            << QString(54, u'x') + u"  yyyyyyyyyy"_s << QString(54, u'x') + QChar(0x2026);
    }

    void excerptFitsOneLine()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QCOMPARE(excerptText(content), shown);
    }

    void titlesFallBackInTurn()
    {
        InboxContext context;
        context.me = u"me"_s;
        // Returns the key in angle brackets instead of a translation, so the expected texts show
        // which key was asked for.
        context.text = [](const QString &key) {
            return u"<"_s + key + u">"_s;
        };
        Conversation direct = conversation(u"d@0"_s);
        // The user is left out of the title while there is someone else to name; alone, the user's
        // own name is used, and with no members the fallback text.
        direct.members = {member(u"me"_s, u"Me"_s), member(u"zoe"_s, u"Zoe"_s)};
        QCOMPARE(inboxTitle(direct, context), u"Zoe"_s);
        direct.members = {member(u"me"_s, u"Me"_s)};
        QCOMPARE(inboxTitle(direct, context), u"Me"_s);
        direct.members.clear();
        QCOMPARE(inboxTitle(direct, context), u"<social.inbox.directFallback>"_s);
        // A name given to the conversation comes first and is trimmed.
        direct.name = u"  Plans "_s;
        QCOMPARE(inboxTitle(direct, context), u"Plans"_s);

        Conversation group = conversation(u"g@0"_s);
        // The helper leaves the type at its default, which counts as direct, so a group has to say
        // so.
        group.type = u"group"_s;
        // Four members, of whom the title names the first three, with no sign that there are more.
        group.members = {member(u"a"_s, u"Ada"_s), member(u"b"_s, u"Bo"_s), member(u"c"_s, u"Cy"_s),
                         member(u"d"_s, u"Di"_s)};
        QCOMPARE(inboxTitle(group, context), u"Ada, Bo, Cy"_s);
        // The mark follows the type, not the title, which here begins with Ada.
        QCOMPARE(inboxRow(group, context).mark, u"GR"_s);
        group.members.clear();
        QCOMPARE(inboxTitle(group, context), u"<social.inbox.groupFallback>"_s);

        // A server invite's last message reads as one, not as its code.
        group.lastMessage = ConversationLastMessage{u"a"_s, u"Ada"_s, u" corvane-invite:Xy7 "_s};
        QCOMPARE(inboxRow(group, context).excerpt, u"Ada: <social.inviteCard.previewLine>"_s);
        // With nothing but spaces after the prefix there is no code, so the text is shown as an
        // ordinary message, trimmed.
        group.lastMessage->content = u"corvane-invite:  "_s;
        QCOMPARE(inboxRow(group, context).excerpt, u"Ada: corvane-invite:"_s);
    }

    void filtersByTypeAndText()
    {
        InboxContext context;
        context.me = u"me"_s;
        Conversation direct = conversation(u"d@0"_s);
        direct.members = {member(u"me"_s, u"Me"_s), member(u"zoe"_s, u"Zoe"_s)};
        direct.lastMessage =
            ConversationLastMessage{u"zoe"_s, u"Zoe"_s, u"see you at the Harbour"_s};
        // Each word searched for below sits in one place: the group's name, the direct
        // conversation's message, or the author of both messages.
        Conversation group = conversation(u"g@1"_s);
        group.type = u"group"_s;
        group.name = u"Crew"_s;
        group.lastMessage = ConversationLastMessage{u"zoe"_s, u"Zoe"_s, u"hi all"_s};
        const QList<InboxRow> rows{inboxRow(group, context), inboxRow(direct, context)};
        // Runs the filter on both rows and returns the ids it kept, in order, so the checks also
        // show that filtering does not reorder.
        const auto ids = [&](const QString &type, const QString &query) {
            QStringList kept;
            for (const InboxRow &row : filterRows(rows, type, query, context))
                kept.append(row.id);
            return kept;
        };
        // The type all with an empty query lets every row through.
        QCOMPARE(ids(u"all"_s, {}), (QStringList{u"g"_s, u"d"_s}));
        QCOMPARE(ids(u"direct"_s, {}), QStringList{u"d"_s});
        // The query is trimmed and compared without regard to case: " harbour " finds "Harbour" in
        // the last message.
        QCOMPARE(ids(u"all"_s, u" harbour "_s), QStringList{u"d"_s});
        // This one matches the title, since the group's message does not contain the word.
        QCOMPARE(ids(u"all"_s, u"crew"_s), QStringList{u"g"_s});
        // A query that only a direct conversation holds leaves nothing among the groups.
        QCOMPARE(ids(u"group"_s, u"harbour"_s), QStringList{});
        // The author is shown but not searched.
        QCOMPARE(ids(u"group"_s, u"zoe"_s), QStringList{});
    }
};

// Rows and filters are plain data here, so no window system is needed.
QTEST_GUILESS_MAIN(TestInboxRows)
#include "tst_inbox_rows.moc"
