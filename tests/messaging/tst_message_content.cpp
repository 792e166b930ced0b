// Message text is data: whatever a stranger types comes out as runs of text, mentions and
// links, each drawn as plain text, and only http and https addresses become links.

#include "messaging/content/Links.h"
#include "messaging/content/MentionTokens.h"
#include "messaging/content/MessageContent.h"

#include <QTest>

using namespace corvane::messaging;
using Kind = ContentRun::Kind;
using namespace Qt::StringLiterals;

namespace {

// Runs stored message strings through the content parser, the summary and the link and mention
// helpers, and compares each result with a literal. names() supplies the lookup tables that turn
// an id into a label, and describe() flattens the parsed runs into strings, so one comparison
// covers the kind, order, text and address of the whole result. The ids here are shared by the
// tables and the inputs; a token resolves only if its id has an entry in the table for its kind.
// No test changes shared state, so order does not matter.
const QString kAda = QStringLiteral("0a0a0a0a-0000-4000-8000-00000000000a");
const QString kBora = QStringLiteral("0b0b0b0b-0000-4000-8000-00000000000b");
const QString kMods = QStringLiteral("0c0c0c0c-0000-4000-8000-00000000000c");
const QString kEveryone = QStringLiteral("0e0e0e0e-0000-4000-8000-00000000000e");
const QString kUnknown = QStringLiteral("0f0f0f0f-0000-4000-8000-00000000000f");

// The viewer is Ada and holds the mods role, so mentions of either come out marked "me", while
// Bora's do not. The everyone role is listed with the roles but also named in everyoneRoleId, and
// it reaches the viewer without being in ownRoleIds.
MentionNames names()
{
    MentionNames n;
    n.members.insert(kAda, {QStringLiteral("Ada"), QString()});
    n.members.insert(kBora, {QStringLiteral("Bora"), QStringLiteral("#e0585b")});
    n.roles.insert(kMods, {QStringLiteral("mods"), QStringLiteral("#3fae7a")});
    n.roles.insert(kEveryone, {QStringLiteral("everyone"), QString()});
    n.everyoneRoleId = kEveryone;
    n.ownUserId = kAda;
    n.ownRoleIds = {kMods};
    return n;
}

// A compact picture of runs: "T:text", "M:type:text:me", "L:text>url".
QStringList describe(const QList<ContentRun> &runs)
{
    QStringList out;
    for (const ContentRun &run : runs) {
        switch (run.kind) {
        case Kind::Text:
            out.append(QStringLiteral("T:") + run.text);
            break;
        case Kind::Mention:
            // The three-argument arg() fills all markers in one pass, so a name that itself
            // contains "%1" is not substituted again.
            out.append(QStringLiteral("M:%1:%2:%3")
                           .arg(run.mentionType, run.text, run.mentionsMe ? u"me"_s : u""_s));
            break;
        case Kind::Link:
            out.append(QStringLiteral("L:") + run.text + u'>' + run.url);
            break;
        }
    }
    return out;
}

} // namespace

class TestMessageContent : public QObject
{
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");

        const QString longWord(10000, u'w');
        QTest::newRow("plain") << u"hello there"_s << QStringList{u"T:hello there"_s};
        // The address after "src=" stays in the text run, whereas the one after "(" in a later row
        // becomes a link: what stands before the scheme matters.
        QTest::newRow("markup stays text")
            << u"<b>bold</b> <img src=http://127.0.0.1:1/x.png> <a href=\"x\">y</a>"_s
            << QStringList{
                   u"T:<b>bold</b> <img src=http://127.0.0.1:1/x.png> <a href=\"x\">y</a>"_s};
        QTest::newRow("script scheme is text")
            << u"javascript:alert(1) JAVASCRIPT://x data:text/html,<b>x</b> file:///etc/passwd"_s
            << QStringList{
                   u"T:javascript:alert(1) JAVASCRIPT://x data:text/html,<b>x</b> file:///etc/passwd"_s};
        QTest::newRow("scheme inside a word is text")
            << u"xhttps://example.com"_s << QStringList{u"T:xhttps://example.com"_s};
        QTest::newRow("scheme alone is text")
            << u"see https:// now"_s << QStringList{u"T:see https:// now"_s};
        // The ")" has no partner inside the address and the "." ends the sentence, so both go back
        // to the text as one run, ").".
        QTest::newRow("sentence punctuation leaves the link")
            << u"at https://example.com/a)."_s
            << QStringList{u"T:at "_s, u"L:https://example.com/a>https://example.com/a"_s,
                           u"T:)."_s};
        QTest::newRow("balanced parentheses stay")
            << u"https://en.example.org/wiki/A_(b)"_s
            << QStringList{
                   u"L:https://en.example.org/wiki/A_(b)>https://en.example.org/wiki/A_(b)"_s};
        QTest::newRow("inside parentheses")
            << u"(https://example.com)"_s
            << QStringList{u"T:("_s, u"L:https://example.com>https://example.com"_s, u"T:)"_s};
        // The label keeps the capitals as typed; only the address that opens has its scheme and
        // host in lower case.
        QTest::newRow("capital scheme, stops at <")
            << u"HTTPS://Example.com/x<y"_s
            << QStringList{u"L:HTTPS://Example.com/x>https://example.com/x"_s, u"T:<y"_s};
        // A right-to-left override would show "gpj.exe" as "exe.jpg" and turn the rest of the
        // line around; it is dropped from what is shown and encoded in what opens.
        QTest::newRow("direction overrides")
            << u"pay \u202E0001\u202C now https://example.com/\u202Egpj.exe"_s
            << QStringList{u"T:pay 0001 now "_s,
                           u"L:https://example.com/gpj.exe>https://example.com/%E2%80%AEgpj.exe"_s};
        // The isolate characters U+2067 and U+2069 are dropped, but the right-to-left mark U+200F
        // stays.
        QTest::newRow("isolates") << u"a\u2067b\u2069c\u200Fd"_s << QStringList{u"T:abc\u200Fd"_s};
        QTest::newRow("ten thousand character word") << longWord << QStringList{u"T:"_s + longWord};
        QTest::newRow("member, role and everyone")
            << u"hi <@%1> and <@%2>, <@&%3> <@&%4>"_s.arg(kBora, kAda, kMods, kEveryone)
            << QStringList{
                   u"T:hi "_s, u"M:user:@Bora:"_s,   u"T: and "_s, u"M:user:@Ada:me"_s,
                   u"T:, "_s,  u"M:role:@mods:me"_s, u"T: "_s,     u"M:everyone:@everyone:me"_s};
        // Both tokens carry the same id, so the fallback label depends on the token's form:
        // "@mention" for a member, "@role" for a role.
        QTest::newRow("unknown ids take the fallbacks")
            << u"<@%1><@&%1>"_s.arg(kUnknown)
            << QStringList{u"M:user:@mention:"_s, u"M:role:@role:"_s};
        // In order: an id one character short with no closing bracket, a role id of full length
        // ending in letters that are not hexadecimal, a space after "@", and 35 good characters
        // followed by "x". The last token is whole, so only the extra "<" before it stays text.
        QTest::newRow("broken tokens are text")
            << u"<@%1 <@&%2> <@ %3> <@%4x> <<@%5>"_s.arg(
                   kAda.left(35), kMods.left(30) + u"zzzzzz"_s, kAda, kAda.left(35), kBora)
            << QStringList{u"T:<@%1 <@&%2> <@ %3> <@%4x> <"_s.arg(
                               kAda.left(35), kMods.left(30) + u"zzzzzz"_s, kAda, kAda.left(35)),
                           u"M:user:@Bora:"_s};
        QTest::newRow("token inside a link ends it")
            << u"https://example.com/<@%1>"_s.arg(kBora)
            << QStringList{u"L:https://example.com/>https://example.com/"_s, u"M:user:@Bora:"_s};
        // Empty input gives no runs at all, not one empty text run.
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void runs()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(parseContent(stored, names())), expected);
    }

    // A label taken from a member's name is text too.
    void labelsAreText()
    {
        MentionNames n = names();
        n.members.insert(kBora, {u"<img src=x>\u202Eevil"_s, QString()});
        QCOMPARE(describe(parseContent(u"<@%1>"_s.arg(kBora), n)),
                 QStringList{u"M:user:@<img src=x>evil:"_s});
    }

    void replySummary()
    {
        // Each stretch of spaces, tabs and newlines becomes one space, the ends are trimmed, and
        // the token is replaced by its label.
        const QString stored = u"  hey   <@%1>\n\n look\tat this  "_s.arg(kBora);
        QCOMPARE(contentSummary(stored, names()), u"hey @Bora look at this"_s);
        QCOMPARE(contentSummary(QString(100, u'x'), names()).size(), 72);
        // A cut never splits a character made of two code units.
        const QString faces = QString(71, u'a') + u"\U0001F600\U0001F600"_s;
        // 71 letters and two faces of two code units each make 75. A cut at 72 would keep half of
        // the first face, so the summary stops at 71.
        QCOMPARE(contentSummary(faces, names()), QString(71, u'a'));
    }

    void hosts()
    {
        QCOMPARE(displayHost(QUrl(u"https://WWW.Example.com/x"_s)), u"example.com"_s);
        QCOMPARE(displayHost(QUrl(u"https://wwwx.example.com"_s)), u"wwwx.example.com"_s);
        QVERIFY(!webAddress(u"ftp://example.com"_s));
        // The scheme is allowed here, but an address without a host is still refused.
        QVERIFY(!webAddress(u"https:///nohost"_s));
        QCOMPARE(firstLink(u"a http://x b https://example.com/p. c"_s)->toString(), u"http://x"_s);
    }

    void tokenFormat()
    {
        QCOMPARE(mentionToken(false, kAda), u"<@"_s + kAda + u'>');
        QCOMPARE(mentionToken(true, kMods), u"<@&"_s + kMods + u'>');
        const QList<MentionToken> tokens = findMentionTokens(mentionToken(true, kMods));
        // QCOMPARE leaves the function when it fails, so first() below is not reached on an empty
        // list.
        QCOMPARE(tokens.size(), 1);
        QVERIFY(tokens.first().role);
        QCOMPARE(tokens.first().id, kMods);
    }
};

QTEST_GUILESS_MAIN(TestMessageContent)
#include "tst_message_content.moc"
