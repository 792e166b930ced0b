// Mentions while writing: the "@" query at the caret, who is suggested for it in the display
// language, and the list's keyboard navigation.

#include "messaging/mentions/MentionSuggestionModel.h"
#include "messaging/mentions/MentionSuggestions.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using namespace corvane::messaging;
using namespace Qt::StringLiterals;

namespace {

// Builds a member from positional arguments, so a fixture only spells out a nickname or a disabled
// mention flag when its case depends on it.
ServerMember member(const QString &id, const QString &username, const QString &displayName,
                    const QString &nickname = {}, bool mentionsEnabled = true)
{
    ServerMember m;
    m.userId = id;
    m.username = username;
    m.displayName = displayName;
    // An empty argument leaves the nickname at its default instead of assigning an empty one.
    if (!nickname.isEmpty())
        m.nickname = nickname;
    m.mentionsEnabled = mentionsEnabled;
    return m;
}

Role role(const QString &id, const QString &name, int position, bool mentionable = true,
          bool everyone = false)
{
    Role r;
    r.id = id;
    r.name = name;
    r.position = position;
    r.mentionable = mentionable;
    r.isSystemDefault = everyone;
    return r;
}

// Ada and Andy both match "a" but must stay out: "me" is passed as the current user's id, and Andy
// has mentions turned off. Bora matches "an" only through the nickname Anchor, which is also the
// label expected back.
const QList<ServerMember> kMembers{
    member(u"me"_s, u"ada"_s, u"Ada"_s),
    member(u"u1"_s, u"ana"_s, u"Ana"_s),
    member(u"u2"_s, u"bora"_s, u"Bora"_s, u"Anchor"_s),
    member(u"u3"_s, u"andy"_s, u"Andy"_s, {}, false),
    member(u"u4"_s, u"isik"_s, u"IŞIK"_s),
};

// Twelve roles, more than the eight expected for an empty query, so the cap shows. "quiet" shares
// position 9 with "a-team 9" and comes earlier in the list, but it is not mentionable and must not
// take first place.
QList<Role> manyRoles()
{
    QList<Role> roles{role(u"r0"_s, u"everyone"_s, 0, true, true),
                      role(u"r1"_s, u"quiet"_s, 9, false)};
    // The counter is both name suffix and position, so the highest role is appended last and
    // reaches the front only if the result is sorted.
    for (int i = 0; i < 10; ++i)
        roles.append(role(u"a%1"_s.arg(i), u"a-team %1"_s.arg(i), i));
    return roles;
}

// Keeps the order of the items, so comparing the result checks ranking as well as membership.
QStringList labels(const QList<MentionSuggestion> &items)
{
    QStringList out;
    for (const MentionSuggestion &item : items)
        out.append(item.label);
    return out;
}

} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added.
class TestMentions : public QObject
{
    Q_OBJECT

private slots:
    void query_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("start"); // -1: no query
        QTest::addColumn<QString>("query");
        // A query that exists but is empty, unlike the rows with -1, where there is no query at
        // all.
        QTest::newRow("lone @") << u"@"_s << 1 << 0 << QString();
        QTest::newRow("after a space") << u"hi @an"_s << 6 << 3 << u"an"_s;
        QTest::newRow("after a parenthesis") << u"(@an"_s << 4 << 1 << u"an"_s;
        QTest::newRow("after a letter") << u"mail@an"_s << 7 << -1 << QString();
        QTest::newRow("space in between") << u"@an x"_s << 5 << -1 << QString();
        // Only text before the caret counts: with the caret at 3 in "@anna" the query is "an", not
        // "anna".
        QTest::newRow("caret inside") << u"@anna"_s << 3 << 0 << u"an"_s;
        // The nearer "@" follows a letter, and the earlier one is not used in its place.
        QTest::newRow("two @") << u"@a@b"_s << 4 << -1 << QString();
    }

    void query()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, start);
        QFETCH(QString, query);
        const std::optional<MentionQuery> found = findMentionQuery(text, caret);
        QCOMPARE(found.has_value(), start >= 0);
        // The query column is compared only when something was found; in the -1 rows it is just a
        // filler.
        if (found)
            QCOMPARE(*found, (MentionQuery{start, query}));
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<int>("roles");
        // Only roles for a lone "@", eight of them; never the user, never one who opted out.
        QTest::newRow("empty") << QString() << u"en"_s << QStringList{} << 8;
        QTest::newRow("an") << u"an"_s << u"en"_s << QStringList{u"Ana"_s, u"Anchor"_s} << 0;
        QTest::newRow("a") << u"a"_s << u"en"_s << QStringList{u"Ana"_s, u"Anchor"_s} << 5;
        // Turkish lowercases "I" to "ı", so the display name matches here although the username
        // "isik" has no dotless letter.
        QTest::newRow("dotless ı in Turkish") << u"ı"_s << u"tr"_s << QStringList{u"IŞIK"_s} << 0;
        QTest::newRow("i in English") << u"i"_s << u"en"_s << QStringList{u"IŞIK"_s} << 0;
        // In Turkish the display name has no dotted "i", so the match comes from the username
        // "isik", while the label is still the display name.
        QTest::newRow("i in Turkish") << u"i"_s << u"tr"_s << QStringList{u"IŞIK"_s} << 0;
    }

    void suggestions()
    {
        QFETCH(QString, query);
        QFETCH(QString, language);
        QFETCH(QStringList, users);
        QFETCH(int, roles);
        const MentionSections sections =
            suggestMentions(query, kMembers, manyRoles(), u"me"_s, language);
        QCOMPARE(labels(sections.users), users);
        QCOMPARE(sections.roles.size(), roles);
        // The guard matters because first() must not be called on an empty list.
        if (roles > 0)
            QCOMPARE(sections.roles.first().label, u"a-team 9"_s); // the most senior first
    }

    void keyboard()
    {
        MentionSuggestionModel model;
        // Attached before the first change, so it checks the model's signals and indexes through
        // every later update and reports a violation as a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy picked(&model, &MentionSuggestionModel::picked);
        QVERIFY(!model.handleKey(Qt::Key_Down)); // closed: the composer gets the key
        model.setSuggestions(suggestMentions(u"a"_s, kMembers, manyRoles(), u"me"_s, u"en"_s),
                             true);
        QVERIFY(model.isOpen());
        // Two users, Ana and Anchor, followed by five roles, which makes 6 the last row.
        QCOMPARE(model.rowCount(), 7);
        QVERIFY(model.handleKey(Qt::Key_Up)); // wraps to the last
        QCOMPARE(model.activeIndex(), 6);
        QVERIFY(model.handleKey(Qt::Key_Down)); // and back to the first
        QCOMPARE(model.activeIndex(), 0);
        QVERIFY(model.handleKey(Qt::Key_Down));
        QVERIFY(model.index(1).data(MentionSuggestionModel::ActiveRole).toBool());
        QVERIFY(model.handleKey(Qt::Key_Tab));
        QCOMPARE(picked.size(), 1);
        // Row 1 was active when Tab was pressed, and users come before roles, so the pick is
        // Anchor.
        QCOMPARE(picked.first().first().value<MentionSuggestion>().label, u"Anchor"_s);

        // A shorter list keeps the active entry inside it.
        QVERIFY(model.handleKey(Qt::Key_Up));
        model.setSuggestions(suggestMentions(u"an"_s, kMembers, manyRoles(), u"me"_s, u"en"_s),
                             true);
        // Only Ana and Anchor match "an", so 1 is the last valid row.
        QCOMPARE(model.activeIndex(), 1);

        // Escape hides the list until the text or the caret moves.
        QVERIFY(model.handleKey(Qt::Key_Escape));
        QVERIFY(!model.isOpen());
        // A hidden list leaves Return unhandled, just as it did with Down before it had any
        // suggestions.
        QVERIFY(!model.handleKey(Qt::Key_Return));
        model.resetDismissal();
        // The suggestions survived the dismissal: the list reopens without being set again.
        QVERIFY(model.isOpen());
        // An empty list closes the model even with the same flag as before, and the active row
        // goes back to 0.
        model.setSuggestions({}, true);
        QVERIFY(!model.isOpen());
        QCOMPARE(model.activeIndex(), 0);
    }
};

// No GUI application is needed, since key codes are passed straight to handleKey() and no window
// is involved.
QTEST_GUILESS_MAIN(TestMentions)
#include "tst_mentions.moc"
