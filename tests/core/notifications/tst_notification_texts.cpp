/*
 * Checks the rules that turn a NotificationItem into the words a user reads, and the packing of a
 * click target into a variant map and back. Most cases come in pairs: the _data function fills a
 * table, and Qt Test runs the function of the same name once for each row, with values taken from
 * it. Functions that need words of their own go through englishTexts(), the others are static. The
 * texts are compared literally, so changing a translation or a separator breaks rows here. One
 * case fills a ServerStore, built anew for each row.
 */
#include "l10n/Translate.h"
#include "notifications/NotificationTarget.h"
#include "notifications/NotificationTexts.h"
#include "records/NotificationRecords.h"
#include "stores/ServerStore.h"

#include <QTest>

using namespace corvane;
using namespace Qt::StringLiterals;
using namespace corvane::notifications;

namespace {

using Opt = std::optional<QString>;

// Sets just the id and type, so a name that a case does not assign keeps its default and leads to
// the fallbacks.
NotificationItem item(const QString &type = QStringLiteral("system"))
{
    NotificationItem n;
    n.id = QStringLiteral("n-1");
    n.type = type;
    return n;
}

QString repeated(QChar c, qsizetype count)
{
    return QString(count, c);
}

// Fixes the language to `en` inside the callback, so the expected texts do not depend on the
// locale of the machine.
NotificationTexts englishTexts()
{
    return NotificationTexts([](const QString &key, const QVariantMap &params) {
        return l10n::translate(QStringLiteral("en"), key, params);
    });
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestNotificationTexts : public QObject
{
    Q_OBJECT

private slots:
    void desktopTitle_data();
    void desktopTitle();
    void desktopBody_data();
    void desktopBody();
    void centreTexts_data();
    void centreTexts();
    void avatarLetter_data();
    void avatarLetter();
    void namesFallBackToTheServerStore_data();
    void namesFallBackToTheServerStore();
    void badgeText_data();
    void badgeText();
    void targetTravelsThroughExtraData();
    void onlyMarkedExtraDataIsATarget_data();
    void onlyMarkedExtraDataIsATarget();
};

// The title has two places: the actor, then the conversation or else the server. The second place
// falls back to `Corvane`, while a missing actor is dropped together with its separator.
void TestNotificationTexts::desktopTitle_data()
{
    QTest::addColumn<Opt>("actor");
    QTest::addColumn<Opt>("server");
    QTest::addColumn<Opt>("conversation");
    QTest::addColumn<QString>("title");

    QTest::newRow("actor and server") << Opt(u"Ada"_s) << Opt(u"Lab"_s) << Opt() << u"Ada · Lab"_s;
    QTest::newRow("conversation before server")
        << Opt(u"Ada"_s) << Opt(u"Lab"_s) << Opt(u"Study group"_s) << u"Ada · Study group"_s;
    QTest::newRow("names trimmed")
        << Opt(u"  Ada "_s) << Opt(u"\tLab\n"_s) << Opt() << u"Ada · Lab"_s;
    QTest::newRow("blank actor leaves the place")
        << Opt(u"   "_s) << Opt(u"Lab"_s) << Opt() << u"Lab"_s;
    QTest::newRow("blank conversation falls to server")
        << Opt() << Opt(u"Lab"_s) << Opt(u"  "_s) << u"Lab"_s;
    QTest::newRow("nothing names it") << Opt() << Opt() << Opt() << u"Corvane"_s;
    QTest::newRow("actor alone") << Opt(u"Ada"_s) << Opt() << Opt() << u"Ada · Corvane"_s;
    // The title has no limit like the body's: 300 characters plus the 10 of ` · Corvane` come back
    // whole.
    const QString longName = repeated(u'x', 300);
    QTest::newRow("never shortened")
        << Opt(longName) << Opt() << Opt() << longName + u" · Corvane"_s;
}

void TestNotificationTexts::desktopTitle()
{
    QFETCH(Opt, actor);
    QFETCH(Opt, server);
    QFETCH(Opt, conversation);
    QFETCH(QString, title);
    NotificationItem n = item();
    n.actorDisplayName = actor;
    n.serverName = server;
    n.conversationName = conversation;
    QCOMPARE(NotificationTexts::desktopTitle(n), title);
}

void TestNotificationTexts::desktopBody_data()
{
    QTest::addColumn<Opt>("channel");
    QTest::addColumn<Opt>("conversation");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");

    const QString none;
    // The channel wins when both names are set; the conversation gets its turn only without one.
    QTest::newRow("channel prefix")
        << Opt(u"general"_s) << Opt(u"Group"_s) << u"hello"_s << none << u"#general: hello"_s;
    QTest::newRow("conversation prefix")
        << Opt() << Opt(u"Group"_s) << u"hello"_s << none << u"Group: hello"_s;
    QTest::newRow("no prefix") << Opt() << Opt() << u"hello"_s << none << u"hello"_s;
    // The title steps in when the body is blank after trimming; with both blank the translated
    // default does, as in the next row.
    QTest::newRow("title without body")
        << Opt() << Opt() << u"  "_s << u"Ada mentioned you"_s << u"Ada mentioned you"_s;
    QTest::newRow("only blanks and line breaks")
        << Opt() << Opt() << u" \n\t \r\n "_s << u"\n"_s << u"New notification"_s;
    QTest::newRow("prefix with nothing to say")
        << Opt(u"general"_s) << Opt() << none << none << u"#general: New notification"_s;
    QTest::newRow("white space collapsed")
        << Opt() << Opt() << u"  one\n\ntwo \t three  "_s << none << u"one two three"_s;

    // 180 is the limit itself, so nothing is cut; a text of 181 would lose its last two characters
    // to the ellipsis.
    const QString exact = repeated(u'a', 180);
    QTest::newRow("exactly 180 left whole") << Opt() << Opt() << exact << none << exact;
    QTest::newRow("300 cut to 179 and an ellipsis")
        << Opt() << Opt() << repeated(u'b', 300) << none << repeated(u'b', 179) + u"…"_s;
    // The 6 characters of `#dev: ` and 173 of the body make 179, and the ellipsis fills the 180th
    // place.
    QTest::newRow("prefix counts toward the limit")
        << Opt(u"dev"_s) << Opt() << repeated(u'c', 200) << none
        << u"#dev: "_s + repeated(u'c', 173) + u"…"_s;
    // The two spaces collapse to one first. Cutting at 179 leaves 178 letters and that space,
    // which goes as well, so the result has 179 characters with the ellipsis rather than 180.
    QTest::newRow("blank before the cut removed")
        << Opt() << Opt() << repeated(u'd', 178) + u"  xyz"_s + repeated(u'e', 10) << none
        << repeated(u'd', 178) + u"…"_s;
    // An emoji is two UTF-16 units; the cut must not leave half of it.
    QTest::newRow("emoji at the cut kept whole or dropped")
        << Opt() << Opt() << repeated(u'f', 178) + u"😀😀"_s << none << repeated(u'f', 178) + u"…"_s;
}

// In the emoji row the text is 178 + 4 = 182 units long. A cut at 179 would fall inside the first
// emoji, so the whole pair goes and 179 units remain with the ellipsis.
void TestNotificationTexts::desktopBody()
{
    QFETCH(Opt, channel);
    QFETCH(Opt, conversation);
    QFETCH(QString, body);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    NotificationItem n = item(u"channelTag"_s);
    n.channelName = channel;
    n.conversationName = conversation;
    n.body = body;
    n.title = title;
    const QString text = englishTexts().desktopBody(n);
    QCOMPARE(text, expected);
    QVERIFY(text.size() <= NotificationTexts::kDesktopBodyLimit);
}

// Kind and icon follow from the type alone. The headline prefers the item's own title and then a
// text chosen by type; the preview tries preview, then body, then a default that differs for
// `channelTag`.
void TestNotificationTexts::centreTexts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Opt>("actor");
    QTest::addColumn<Opt>("conversation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("expectedHeadline");
    QTest::addColumn<QString>("expectedPreview");

    const QString none;
    const QString tagPreview = u"Open the notification to see the latest chat details."_s;
    const QString defaultPreview = u"Open the notification to see the details."_s;
    QTest::newRow("mention") << u"channelTag"_s << Opt(u"Ada"_s) << Opt() << none << none << none
                             << u"Mention"_s << u"mention"_s << u"Ada mentioned you"_s
                             << tagPreview;
    QTest::newRow("mention by nobody named")
        << u"channelTag"_s << Opt(u"  "_s) << Opt() << none << none << none << u"Mention"_s
        << u"mention"_s << u"Someone mentioned you"_s << tagPreview;
    // The preview wins over the body `full` and is trimmed.
    QTest::newRow("reply with preview")
        << u"reply"_s << Opt(u"Bora"_s) << Opt() << none << u"  see you  "_s << u"full"_s
        << u"Reply"_s << u"reply"_s << u"Bora replied to your message"_s << u"see you"_s;
    QTest::newRow("reaction with body")
        << u"reaction"_s << Opt(u"Cem"_s) << Opt() << none << u" "_s << u"👍"_s << u"Reaction"_s
        << u"reaction"_s << u"Cem reacted to your message"_s << u"👍"_s;
    QTest::newRow("friend request")
        << u"friendRequest"_s << Opt(u"Deniz"_s) << Opt() << none << none << none << u"Friend"_s
        << u"friend"_s << u"Deniz sent you a friend request"_s << defaultPreview;
    QTest::newRow("friend accepted")
        << u"friendAccepted"_s << Opt(u"Eli"_s) << Opt() << none << none << none << u"Friend"_s
        << u"friend"_s << u"Eli accepted your request"_s << defaultPreview;
    QTest::newRow("conversation named")
        << u"conversation"_s << Opt(u"Ada"_s) << Opt(u" Trip "_s) << none << none << none
        << u"Conversation"_s << u"conversation"_s << u"Trip"_s << defaultPreview;
    // Ada is set but not used: an unnamed conversation gets the general text, while the system
    // type below does fall back to the actor.
    QTest::newRow("conversation unnamed")
        << u"conversation"_s << Opt(u"Ada"_s) << Opt() << none << none << none << u"Conversation"_s
        << u"conversation"_s << u"New conversation activity"_s << defaultPreview;
    QTest::newRow("call unnamed") << u"conversationVoicePing"_s << Opt() << Opt() << none << none
                                  << none << u"Call"_s << u"call"_s
                                  << u"Voice conversation invite"_s << defaultPreview;
    QTest::newRow("system with actor")
        << u"system"_s << Opt(u"Ada"_s) << Opt() << none << none << none << u"Notification"_s
        << u"bell"_s << u"Ada"_s << defaultPreview;
    QTest::newRow("system alone") << u"system"_s << Opt() << Opt() << none << none << none
                                  << u"Notification"_s << u"bell"_s << u"New notification"_s
                                  << defaultPreview;
    QTest::newRow("own title first")
        << u"reply"_s << Opt(u"Bora"_s) << Opt() << u"  Bora replied in #dev "_s << none << none
        << u"Reply"_s << u"reply"_s << u"Bora replied in #dev"_s << defaultPreview;
    QTest::newRow("blank title ignored")
        << u"friendAccepted"_s << Opt(u"Eli"_s) << Opt() << u" \n "_s << none << none << u"Friend"_s
        << u"friend"_s << u"Eli accepted your request"_s << defaultPreview;
}

void TestNotificationTexts::centreTexts()
{
    QFETCH(QString, type);
    QFETCH(Opt, actor);
    QFETCH(Opt, conversation);
    QFETCH(QString, title);
    QFETCH(QString, preview);
    QFETCH(QString, body);
    NotificationItem n = item(type);
    n.actorDisplayName = actor;
    n.conversationName = conversation;
    n.title = title;
    n.preview = preview;
    n.body = body;
    const NotificationTexts texts = englishTexts();
    QTEST(texts.kindLabel(type), "kind");
    QTEST(NotificationTexts::iconKind(type), "icon");
    QTEST(texts.headline(n), "expectedHeadline");
    QTEST(texts.preview(n), "expectedPreview");
}

// Takes the first name that is not blank, in the order actor, server, channel, and ends at `C`.
// The name is trimmed and its first visible character raised to upper case.
void TestNotificationTexts::avatarLetter_data()
{
    QTest::addColumn<Opt>("actor");
    QTest::addColumn<Opt>("server");
    QTest::addColumn<Opt>("channel");
    QTest::addColumn<QString>("letter");

    QTest::newRow("actor") << Opt(u"  ada"_s) << Opt(u"lab"_s) << Opt() << u"A"_s;
    QTest::newRow("server after a blank actor")
        << Opt(u" "_s) << Opt(u"lab"_s) << Opt(u"dev"_s) << u"L"_s;
    QTest::newRow("channel") << Opt() << Opt() << Opt(u"dev"_s) << u"D"_s;
    QTest::newRow("nothing") << Opt() << Opt() << Opt() << u"C"_s;
    // The emoji is two UTF-16 units; taking one QChar would leave half a character.
    QTest::newRow("emoji whole") << Opt(u"😀 smile"_s) << Opt() << Opt() << u"😀"_s;
    // `e` followed by a combining accent is two code points but one visible character, so both are
    // kept and only the letter changes case.
    QTest::newRow("combining accent kept")
        << Opt(u"e\u0301mile"_s) << Opt() << Opt() << u"E\u0301"_s;
}

void TestNotificationTexts::avatarLetter()
{
    QFETCH(Opt, actor);
    QFETCH(Opt, server);
    QFETCH(Opt, channel);
    NotificationItem n = item();
    n.actorDisplayName = actor;
    n.serverName = server;
    n.channelName = channel;
    QTEST(NotificationTexts::avatarLetter(n), "letter");
}

// The context is the server's text alone when no channel is known, otherwise both joined as in
// `Lab • #dev`.
void TestNotificationTexts::namesFallBackToTheServerStore_data()
{
    QTest::addColumn<Opt>("conversationName");
    QTest::addColumn<Opt>("serverName");
    QTest::addColumn<Opt>("serverId");
    QTest::addColumn<Opt>("channelName");
    QTest::addColumn<Opt>("channelId");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("context");

    // Both ids are in the store under other names, so the row shows that the item's own names win.
    QTest::newRow("own names") << Opt() << Opt(u"Lab"_s) << Opt(u"s1"_s) << Opt(u"dev"_s)
                               << Opt(u"c1"_s) << u"Lab"_s << u"dev"_s << u"Lab • #dev"_s;
    QTest::newRow("conversation first") << Opt(u"Trip"_s) << Opt(u"Lab"_s) << Opt() << Opt()
                                        << Opt() << u"Trip"_s << QString() << u"Trip"_s;
    // The blank server name counts as missing, and the names come from the store by id.
    QTest::newRow("stored names") << Opt() << Opt(u" "_s) << Opt(u"s1"_s) << Opt() << Opt(u"c1"_s)
                                  << u"Stored server"_s << u"general"_s
                                  << u"Stored server • #general"_s;
    // `c1` is stored under `s1`, so it must not be found for an item of `s2`; a search over every
    // server would give `general`.
    QTest::newRow("channel of another server not taken")
        << Opt() << Opt() << Opt(u"s2"_s) << Opt() << Opt(u"c1"_s) << u"Unknown server"_s
        << QString() << u"Unknown server"_s;
    QTest::newRow("server gone") << Opt() << Opt() << Opt(u"gone"_s) << Opt() << Opt(u"c9"_s)
                                 << u"Unknown server"_s << QString() << u"Unknown server"_s;
    QTest::newRow("no server at all") << Opt() << Opt() << Opt() << Opt() << Opt()
                                      << u"Unknown server"_s << QString() << u"Unknown server"_s;
}

void TestNotificationTexts::namesFallBackToTheServerStore()
{
    QFETCH(Opt, conversationName);
    QFETCH(Opt, serverName);
    QFETCH(Opt, serverId);
    QFETCH(Opt, channelName);
    QFETCH(Opt, channelId);

    ServerStore servers;
    Server stored;
    stored.id = u"s1"_s;
    stored.name = u"Stored server"_s;
    Server other;
    other.id = u"s2"_s;
    // This server exists but has no name, which leads to the same `Unknown server` as an id the
    // store does not hold.
    other.name = QString();
    servers.setServers({stored, other});
    Channel channel;
    channel.id = u"c1"_s;
    channel.serverId = u"s1"_s;
    channel.name = u"general"_s;
    servers.setChannels(u"s1"_s, {channel});

    NotificationItem n = item(u"channelTag"_s);
    n.conversationName = conversationName;
    n.serverName = serverName;
    n.serverId = serverId;
    n.channelName = channelName;
    n.channelId = channelId;
    // serverName() needs the translator for its default text, whereas channelName() answers an
    // empty string and can be static.
    const QString server = englishTexts().serverName(n, servers.state());
    const QString channelText = NotificationTexts::channelName(n, servers.state());
    QTEST(server, "server");
    QTEST(channelText, "channel");
    QTEST(NotificationTexts::contextLine(server, channelText), "context");
}

void TestNotificationTexts::badgeText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");
    // Zero and below give no text at all, not `0`.
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("negative") << -3 << QString();
    QTest::newRow("one") << 1 << u"1"_s;
    // The last count shown as it is; from 100 on the text stops growing, so its width stays
    // bounded.
    QTest::newRow("99") << 99 << u"99"_s;
    QTest::newRow("100") << 100 << u"99+"_s;
    QTest::newRow("thousands") << 12000 << u"99+"_s;
}

void TestNotificationTexts::badgeText()
{
    QFETCH(int, count);
    QTEST(NotificationTexts::badgeText(count), "badge");
}

// Follows a target from item to map and back. The `kind` entry is the mark that fromExtra() looks
// for in the next case.
void TestNotificationTexts::targetTravelsThroughExtraData()
{
    NotificationItem n = item(u"channelTag"_s);
    n.serverId = u"s1"_s;
    n.channelId = u"c1"_s;
    n.messageId = u"m1"_s;
    n.conversationMessageId = u"cm1"_s;
    const NotificationTarget target = NotificationTarget::fromItem(n);
    const QVariantMap extra = target.toExtra();
    QCOMPARE(extra.value(u"kind"_s), QVariant(u"notification"_s));
    QCOMPARE(extra.value(u"notificationId"_s), QVariant(u"n-1"_s));
    // An unset field is left out of the map instead of being stored empty, so reading back gives
    // an unset optional again.
    QVERIFY(!extra.contains(u"conversationId"_s));
    QCOMPARE(NotificationTarget::fromExtra(extra), std::optional(target));
}

void TestNotificationTexts::onlyMarkedExtraDataIsATarget_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<bool>("isTarget");

    const QVariant id(u"n-1"_s);
    QTest::newRow("marked") << QVariantMap{{u"kind"_s, u"notification"_s},
                                           {u"notificationId"_s, id}}
                            << true;
    // The test is on the type of the value, not its content, so an empty id passes.
    QTest::newRow("empty id is still text")
        << QVariantMap{{u"kind"_s, u"notification"_s}, {u"notificationId"_s, QString()}} << true;
    QTest::newRow("no kind") << QVariantMap{{u"notificationId"_s, id}} << false;
    QTest::newRow("other kind") << QVariantMap{{u"kind"_s, u"update"_s}, {u"notificationId"_s, id}}
                                << false;
    QTest::newRow("kind not text")
        << QVariantMap{{u"kind"_s, 1}, {u"notificationId"_s, id}} << false;
    QTest::newRow("no id") << QVariantMap{{u"kind"_s, u"notification"_s}} << false;
    // 42 would convert to text without trouble, so the stored type must be checked rather than the
    // result of toString().
    QTest::newRow("id not text") << QVariantMap{{u"kind"_s, u"notification"_s},
                                                {u"notificationId"_s, 42}}
                                 << false;
    QTest::newRow("empty") << QVariantMap() << false;
}

void TestNotificationTexts::onlyMarkedExtraDataIsATarget()
{
    QFETCH(QVariantMap, extra);
    QFETCH(bool, isTarget);
    extra.insert(u"serverId"_s, 7); // fields that are not text stay unset
    const std::optional<NotificationTarget> target = NotificationTarget::fromExtra(extra);
    QCOMPARE(target.has_value(), isTarget);
    // Only accepted maps yield a target to look at; there the numeric serverId is dropped without
    // rejecting the rest.
    if (target)
        QVERIFY(!target->serverId);
}

QTEST_GUILESS_MAIN(TestNotificationTexts)
#include "tst_notification_texts.moc"
