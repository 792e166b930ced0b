// What the open conversation says about itself (header, lead card, composer) for a group, a
// direct conversation and a draft, and the invite messages with their cards' status lines.

#include "social/conversation/ConversationHeader.h"
#include "social/invites/InviteMessage.h"
#include "social/profile/PopoutPlacement.h"

#include <QRegularExpression>
#include <QTest>

using namespace corvane;
using namespace corvane::social;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the username, so an expected "zoe" is the handle while "Zoe Lane" is the
// display name. The id also has to match context().me for a member to count as the user.
ConversationMember member(const QString &id, const QString &name, bool owner = false)
{
    ConversationMember m;
    m.userId = id;
    m.username = id;
    m.displayName = name;
    m.isOwner = owner;
    return m;
}

// Keys come back as themselves, with their values after a bar: "<key|value>".
InboxContext context()
{
    InboxContext c;
    c.me = u"me"_s;
    // The bar is written even with no values, so a plain text equals key(name) with its default
    // empty value. Without the bar, those comparisons would fail.
    c.text = [](const QString &key) {
        return u"<"_s + key + u"|>"_s;
    };
    // A QVariantMap iterates in the order of its keys, so several values are joined by placeholder
    // name and not in the order the code under test inserted them.
    c.textWith = [](const QString &key, const QVariantMap &values) {
        QStringList filled;
        for (const QVariant &value : values)
            filled.append(value.toString());
        return u"<"_s + key + u"|"_s + filled.join(u',') + u">"_s;
    };
    // A fixed letter keeps time zone and locale out of the expectations. An empty time stays
    // empty, which lets a conversation without messages be told apart from one with a time.
    c.formatTime = [](const QString &time) {
        return time.isEmpty() ? QString() : u"T"_s;
    };
    return c;
}

// A text as shown, without the placeholders its key did not use.
QString shown(const QString &text)
{
    // Matches a whole "{word}" placeholder. The text is copied before the removal because
    // QString::remove changes the string it is called on.
    static const QRegularExpression unused(QStringLiteral("\\{\\w+\\}"));
    return QString(text).remove(unused);
}

QString key(const QString &name, const QString &value = {})
{
    return u"<"_s + name + u"|"_s + value + u">"_s;
}

QString centre(const char *name, const QString &value = {})
{
    return key(u"social.conversationCenter."_s + QLatin1String(name), value);
}

// The expiry is counted from the caller's now, so a negative number of seconds gives an invite
// that has already expired. With no number, expiresAt keeps its default and the invite has no end.
api::InvitePreview preview(std::optional<int> expiresInSeconds, std::optional<qint64> maxUses,
                           qint64 used, const QDateTime &now)
{
    api::InvitePreview p;
    p.serverName = u"Game Night"_s;
    if (expiresInSeconds)
        p.expiresAt = now.addSecs(*expiresInSeconds).toString(Qt::ISODateWithMs);
    p.maxUses = maxUses;
    p.useCount = used;
    return p;
}

} // namespace

// A slot ending in _data fills a table, and QTest then runs the slot of the same name once for
// each row. Each other slot runs once.
class TestConversationRules : public QObject
{
    Q_OBJECT

private slots:
    void headerOfAGroup()
    {
        Conversation group;
        group.id = u"g"_s;
        group.type = u"group"_s;
        group.members = {member(u"me"_s, u"Me"_s, true), member(u"bo"_s, u"Bo"_s),
                         member(u"cy"_s, u"Cy"_s)};
        group.lastMessageAt = u"2026-03-01T12:00:00.000Z"_s;
        ConversationHeader h = conversationHeader(group, std::nullopt, context());
        QVERIFY(h.group && !h.draft);
        // With no name set, the title is made of the display names in member order, the user's own
        // included.
        QCOMPARE(shown(h.title), u"Me, Bo, Cy"_s);
        QCOMPARE(shown(h.mark), u"GR"_s);
        QCOMPARE(shown(h.subtitle), centre("groupSubtitle", u"3"_s));
        QCOMPARE(shown(h.leadLabel), key(u"common.membersCount"_s, u"3"_s));
        QCOMPARE(shown(h.lastMessage), key(u"social.friendsCenter.lastMessageAt"_s, u"T"_s));
        QCOMPARE(h.pills.size(), 3);
        // The owner's pill is the name with the suffix text directly behind it; the other two
        // members keep their bare names.
        QCOMPARE(shown(h.pills.first()), u"Me"_s + centre("ownerSuffix"));
        QCOMPARE(h.pills.mid(1), (QStringList{u"Bo"_s, u"Cy"_s}));

        // The spaces around the name must be gone from the title and from the composer's
        // placeholder alike.
        group.name = u"  Release crew "_s;
        h = conversationHeader(group, std::nullopt, context());
        QCOMPARE(shown(h.title), u"Release crew"_s);
        QCOMPARE(shown(h.placeholder), centre("composer.group", u"Release crew"_s));
    }

    void headerOfADirectConversationAndADraft()
    {
        // The type stays at its default here. The title, mark and handle must come from the member
        // whose id is not "me", although "me" is first in the list.
        Conversation direct;
        direct.id = u"d"_s;
        direct.members = {member(u"me"_s, u"Me"_s), member(u"zoe"_s, u"Zoe Lane"_s)};
        ConversationHeader h = conversationHeader(direct, std::nullopt, context());
        QCOMPARE(shown(h.title), u"Zoe Lane"_s);
        QCOMPARE(shown(h.mark), u"Z"_s);
        QCOMPARE(shown(h.kicker), centre("directMessage"));
        QCOMPARE(shown(h.subtitle), centre("directSubtitle", u"zoe"_s));
        QCOMPARE(shown(h.leadLabel), u"@zoe"_s);
        QCOMPARE(shown(h.placeholder), centre("composer.direct", u"zoe"_s));
        // lastMessageAt was never set, so the whole line has to be empty and not a label with a
        // blank time in it.
        QVERIFY(h.lastMessage.isEmpty());

        DirectContact person;
        person.userId = u"zoe"_s;
        person.username = u"zoe"_s;
        person.displayName = u"Zoe Lane"_s;
        h = conversationHeader(std::nullopt, person, context());
        QVERIFY(h.draft && !h.group);
        QCOMPARE(shown(h.title), u"Zoe Lane"_s);
        QCOMPARE(shown(h.subtitle), centre("newSubtitle", u"zoe"_s));
        QCOMPARE(shown(h.summary), centre("summary.new"));
        QCOMPARE(shown(h.leadBody), centre("lead.new"));
        QCOMPARE(shown(h.placeholder), centre("composer.new", u"zoe"_s));
        QVERIFY(h.pills.isEmpty());

        // With neither a conversation nor a person, the header falls back to general texts that
        // need no name.
        h = conversationHeader(std::nullopt, std::nullopt, context());
        QCOMPARE(shown(h.title), centre("newConversation"));
        QCOMPARE(shown(h.placeholder), centre("composer.default"));
    }

    void inviteCodes_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("code");
        QTest::newRow("a code") << u"corvane-invite:ABC"_s << u"ABC"_s;
        QTest::newRow("spaces around") << u"  corvane-invite:  ABC \n"_s << u"ABC"_s;
        QTest::newRow("only spaces after the prefix") << u"corvane-invite:   "_s << QString();
        // The prefix counts only at the start of the trimmed text, so a sentence that mentions a
        // code stays an ordinary message.
        QTest::newRow("the prefix inside a sentence") << u"see corvane-invite:ABC"_s << QString();
        QTest::newRow("another case") << u"Corvane-Invite:ABC"_s << QString();
        QTest::newRow("ordinary text") << u"hello"_s << QString();
    }

    void inviteCodes()
    {
        QFETCH(QString, content);
        QFETCH(QString, code);
        QCOMPARE(inviteCodeOf(content), code);
        // Writing a code as a message and reading it back must give the same code. Rows without a
        // code have nothing to write, so they skip this.
        if (!code.isEmpty())
            QCOMPARE(inviteCodeOf(inviteMessageText(code)), code);
    }

    void inviteStatus_data()
    {
        QTest::addColumn<std::optional<int>>("expiresIn");
        QTest::addColumn<std::optional<qint64>>("maxUses");
        QTest::addColumn<qint64>("used");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("usable");
        // Typed empty optionals are needed because QTest checks each value against its column's
        // type; a bare std::nullopt would not match. The qint64(...) casts below are there for the
        // same reason.
        const std::optional<int> never;
        const std::optional<qint64> unlimited;
        QTest::newRow("permanent")
            << never << unlimited << qint64(40) << u"social.inviteCard.permanent"_s << true;
        // Any expiry reads as the day-long invite, whatever its length.
        QTest::newRow("a week left") << std::optional<int>(7 * 86400) << unlimited << qint64(0)
                                     << u"social.inviteCard.temporary"_s << true;
        QTest::newRow("expired a second ago") << std::optional<int>(-1) << unlimited << qint64(0)
                                              << u"social.inviteCard.expired"_s << false;
        QTest::newRow("used up") << std::optional<int>(3600) << std::optional<qint64>(1)
                                 << qint64(1) << u"social.inviteCard.maxUsesReached"_s << false;
        QTest::newRow("expiry wins over use")
            << std::optional<int>(-60) << std::optional<qint64>(1) << qint64(1)
            << u"social.inviteCard.expired"_s << false;
        // Five uses against a limit of 0 would look used up in a plain used >= max comparison, so
        // zero has to be treated as no limit first.
        QTest::newRow("zero uses means unlimited") << never << std::optional<qint64>(0) << qint64(5)
                                                   << u"social.inviteCard.permanent"_s << true;
    }

    void inviteStatus()
    {
        QFETCH(std::optional<int>, expiresIn);
        QFETCH(std::optional<qint64>, maxUses);
        QFETCH(qint64, used);
        QFETCH(QString, status);
        QFETCH(bool, usable);
        // One reading of the clock serves both to build the invite and to judge it, so the row
        // that expired one second ago does not depend on how fast the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const api::InvitePreview p = preview(expiresIn, maxUses, used, now);
        QCOMPARE(inviteStatusKey(p, now), status);
        QCOMPARE(inviteUsable(p, now), usable);
        QCOMPARE(serverInitials(p.serverName), u"GN"_s);
    }

    // The member pop-out (340 x 440) beside its anchor in a 1200 x 800 window.
    void popoutPlacement_data()
    {
        // The rows show the anchor's numbers working as top, left and right. For {300, 100, 260},
        // x is 260 + 18 = 278 and y is 300 - 24 = 276.
        QTest::addColumn<AnchorRect>("anchor");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("right of the anchor") << AnchorRect{300, 100, 260} << QPointF(278, 276);
        // 278 + 340 would leave less than 16 pixels on the right: the card goes left.
        QTest::newRow("near the right edge")
            << AnchorRect{300, 900, 1000} << QPointF(900 - 340 - 18, 276);
        // The right side needs 1000 + 18 + 340 = 1358, beyond 1200, and the left side gives 200 -
        // 340 - 18 = -158, so x is held at the margin of 16.
        QTest::newRow("left side kept inside") << AnchorRect{300, 200, 1000} << QPointF(16, 276);
        // 10 - 24 = -14 lies above the window, so y is raised to 16.
        QTest::newRow("near the top") << AnchorRect{10, 100, 260} << QPointF(278, 16);
        // 790 - 24 = 766 would put the lower edge at 1206, so y is pulled up to 800 - 440 - 16 =
        // 344.
        QTest::newRow("near the bottom")
            << AnchorRect{790, 100, 260} << QPointF(278, 800 - 440 - 16);
    }

    void popoutPlacement()
    {
        QFETCH(AnchorRect, anchor);
        QFETCH(QPointF, at);
        QCOMPARE(popoutPosition(anchor, QSizeF(340, 440), QSizeF(1200, 800)), at);
        // A window lower than the card keeps the top margin.
        QCOMPARE(popoutPosition(anchor, QSizeF(340, 440), QSizeF(1200, 300)).y(), 16.0);
    }
};

// These rules are tested without a window, so a QCoreApplication is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestConversationRules)
#include "tst_conversation_rules.moc"
