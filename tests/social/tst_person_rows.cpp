// The friends panel's rows: which actions each relationship offers, how a running action
// reads, and the order of friends.

#include "social/friends/PersonRows.h"

#include <QTest>

using namespace corvane;
using namespace corvane::social;
using namespace Qt::StringLiterals;

namespace {

// Each action as name=label, with the label cut to the last part of its key. That tells apart one
// action under two labels, such as open=startMessage and open=open.
QStringList actionNames(const PersonRow &row)
{
    QStringList names;
    for (const RowAction &action : row.actions)
        names.append(action.name + u'=' + action.labelKey.section(u'.', -1));
    return names;
}

// A search hit that is the same person each time, u1. An empty friendship id is left unset rather
// than stored as an empty string.
UserSearchResult result(const QString &state, const QString &friendshipId = {})
{
    UserSearchResult r;
    r.userId = QStringLiteral("u1");
    r.username = QStringLiteral("zed");
    r.displayName = QStringLiteral("Zed");
    r.relationshipState = state;
    if (!friendshipId.isEmpty())
        r.friendshipId = friendshipId;
    return r;
}

// The id is the name in lower case, so the people in a list stay distinct without spelling out
// ids.
Friend person(const QString &name, const QString &status)
{
    Friend f;
    f.userId = name.toLower();
    f.username = name.toLower();
    f.displayName = name;
    f.status = status;
    return f;
}

} // namespace

class TestPersonRows : public QObject
{
    Q_OBJECT

private slots:
    void searchActionsFollowTheRelationship_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("friendshipId");
        QTest::addColumn<bool>("hasConversation");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("chip");
        QTest::newRow("stranger") << u"none"_s << u""_s << false
                                  << QStringList{u"send=sendRequest"_s} << u""_s;
        // A rejected request does not close the way: the row reads like a stranger's.
        QTest::newRow("rejected earlier")
            << u"rejected"_s << u""_s << false << QStringList{u"send=sendRequest"_s} << u""_s;
        QTest::newRow("friend without conversation")
            << u"friends"_s << u""_s << false << QStringList{u"open=startMessage"_s} << u""_s;
        // The action is the same as in the row before; the existing conversation changes only its
        // label.
        QTest::newRow("friend with conversation")
            << u"friends"_s << u""_s << true << QStringList{u"open=open"_s} << u""_s;
        // The one state here with a chip, which takes the place of the buttons.
        QTest::newRow("blocked") << u"blocked"_s << u""_s << false << QStringList{}
                                 << u"social.state.blocked"_s;
        QTest::newRow("incoming") << u"incoming"_s << u"f1"_s << false
                                  << QStringList{u"accept=accept"_s, u"reject=reject"_s} << u""_s;
        QTest::newRow("outgoing") << u"outgoing"_s << u"f1"_s << false
                                  << QStringList{u"withdraw=cancel"_s} << u""_s;
        // A request without its friendship cannot be acted on.
        QTest::newRow("incoming without id")
            << u"incoming"_s << u""_s << false << QStringList{} << u""_s;
        // A state the client does not know gives a row without buttons, not a missing row.
        QTest::newRow("unknown state") << u"strange"_s << u""_s << false << QStringList{} << u""_s;
    }

    void searchActionsFollowTheRelationship()
    {
        QFETCH(QString, state);
        QFETCH(QString, friendshipId);
        QFETCH(bool, hasConversation);
        QFETCH(QStringList, actions);
        QFETCH(QString, chip);
        QList<Friend> friends;
        // The search result does not say whether there is a conversation; that comes from the
        // friends list. The case without one passes an empty list.
        if (hasConversation) {
            Friend zed = person(QStringLiteral("Zed"), QStringLiteral("online"));
            // Replaces the id "zed" made from the name, since the friend is matched with the
            // search result by user id.
            zed.userId = QStringLiteral("u1");
            zed.directConversationId = QStringLiteral("c1");
            friends.append(zed);
        }
        const QList<PersonRow> rows = searchRows({result(state, friendshipId)}, friends, {});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(actionNames(rows.first()), actions);
        QCOMPARE(rows.first().chipKey, chip);
    }

    // The busy key names the friendship for request actions, so accepting one request leaves
    // another from the same person alone, and a send is keyed by the person.
    void aRunningActionReadsAsRunningOnItsOwnButton()
    {
        RowContext context;
        // Written out by hand, this pins the form of the key, action and friendship id joined by a
        // colon; the send below gets its key from busyKey instead.
        context.busy = {QStringLiteral("accept:f1")};
        // Two requests from the same person, u1, which differ in the friendship alone.
        const QList<PersonRow> rows =
            searchRows({result(QStringLiteral("incoming"), QStringLiteral("f1")),
                        result(QStringLiteral("incoming"), QStringLiteral("f2"))},
                       {}, context);
        // The running action changes its label and is marked busy; reject beside it does neither.
        QCOMPARE(actionNames(rows.at(0)), (QStringList{u"accept=accepting"_s, u"reject=reject"_s}));
        QVERIFY(rows.at(0).actions.at(0).busy);
        QVERIFY(!rows.at(0).actions.at(1).busy);
        QCOMPARE(actionNames(rows.at(1)), (QStringList{u"accept=accept"_s, u"reject=reject"_s}));

        // A stranger has no friendship yet, so the third argument is empty and the user id is what
        // tells sends apart.
        context.busy = {busyKey(QStringLiteral("send"), QStringLiteral("u1"), {})};
        const QList<PersonRow> sending = searchRows({result(QStringLiteral("none"))}, {}, context);
        QCOMPARE(actionNames(sending.first()), QStringList{u"send=sendingRequest"_s});
    }

    void friendsGoByPresenceThenName()
    {
        // Given out of order on purpose. The ranks are online, idle, dnd, offline, and names
        // decide within a rank: Ada before Ann, and Bea before Odd although Odd comes earlier in
        // the input.
        const QList<PersonRow> rows =
            friendRows({person(QStringLiteral("Ada"), QStringLiteral("idle")),
                        person(QStringLiteral("Odd"), QStringLiteral("invisible")),
                        person(QStringLiteral("Zed"), QStringLiteral("online")),
                        person(QStringLiteral("Bea"), QStringLiteral("offline")),
                        person(QStringLiteral("Cy"), QStringLiteral("dnd")),
                        person(QStringLiteral("Ann"), QStringLiteral("idle"))},
                       {});
        // The status is listed with the name, so the test sees the replaced presence as well as
        // the place it sorts to.
        QStringList order;
        for (const PersonRow &row : rows)
            order.append(row.displayName + u'/' + row.status);
        // An unknown presence shows and sorts as offline.
        QCOMPARE(order, (QStringList{u"Zed/online"_s, u"Ada/idle"_s, u"Ann/idle"_s, u"Cy/dnd"_s,
                                     u"Bea/offline"_s, u"Odd/offline"_s}));
    }
};

// The row functions are called directly and show nothing, so a core application will do.
QTEST_GUILESS_MAIN(TestPersonRows)
#include "tst_person_rows.moc"
