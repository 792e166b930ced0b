// What the composer makes of the text being written: the slash command forms at the caret,
// picking and resolving a command, the suggestion order, the typing signal's pace, and the
// mention spans between written and stored text.

#include "messaging/composer/MentionText.h"
#include "messaging/composer/SlashCommands.h"
#include "messaging/composer/TypingSignal.h"

#include <QTest>

using namespace corvane;
using namespace corvane::messaging;
using namespace Qt::StringLiterals;

namespace {

// Ids here are 36 characters long, and this one has no hyphens while the next two do. The mention
// tests need decoding to accept both shapes, whereas the five-character id in "<@12345>" has to
// stay plain text.
const QString kAna = u"0123456789abcdef0123456789abcdef0123"_s;
const QString kMods = u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"_s;
// Left out of names() on purpose, so that decoding a mention of it has to use the fallback name.
const QString kGone = u"ffffffff-ffff-ffff-ffff-ffffffffffff"_s;

// Only the id and name matter to most cases. The shared default bot name keeps ties and bot name
// matches out of tests that don't set one.
SlashCommand command(const QString &id, const QString &name, const QString &bot = u"Bot"_s,
                     const QString &description = {}, QList<SlashCommandOption> options = {})
{
    SlashCommand c;
    c.id = id;
    c.name = name;
    c.botDisplayName = bot;
    c.description = description;
    c.options = std::move(options);
    return c;
}

// Knows one member and one role and sets no fallback, so a test that decodes an unknown role has
// to fill in roleFallback itself.
MentionNames names()
{
    MentionNames n;
    n.members.insert(kAna, {u"Ana"_s, {}});
    n.roles.insert(kMods, {u"mods"_s, u"#ff0000"_s});
    return n;
}

} // namespace

// Covers the composer's text rules without a window or a service: the functions take text, caret
// and spans as arguments, and the typing signal gets its clock, connection state and output as
// callbacks. Qt Test pairs a slot with the "_data" slot of the same name and runs it once per row,
// fetching columns by name and type. Positions are offsets into the text, and an end is exclusive.
class TestComposerText : public QObject
{
    Q_OBJECT

private slots:
    // -1 in `start` means no slash query at that caret.
    void parsedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("commandMode");
        QTest::addColumn<QString>("parsed"); // empty: no parsed command
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("query");

        QTest::newRow("plain text")
            << u"hello /echo"_s << 11 << false << QString() << -1 << 0 << QString();
        // The slash is at 2, so the word spans 3 to 7 and a caret at 7 still touches it. The query
        // comes back in lower case although the text has "Echo".
        QTest::newRow("leading spaces, caret at the end of the word")
            << u"  /Echo hi"_s << 7 << true << u"echo"_s << 3 << 7 << u"echo"_s;
        // The query stops at the caret, "ro", while the end covers the whole word, so a pick can
        // replace "roll" and not just the typed half.
        QTest::newRow("caret inside the word")
            << u"/roll x"_s << 3 << true << u"roll"_s << 1 << 5 << u"ro"_s;
        // An empty query is still a query: the list can open before a letter is typed.
        QTest::newRow("caret just after the slash")
            << u"/roll"_s << 1 << true << u"roll"_s << 1 << 5 << QString();
        QTest::newRow("caret before the slash")
            << u"/roll"_s << 0 << true << u"roll"_s << -1 << 0 << QString();
        // The word ends at 5, so a caret at 7 gives no query, yet the command name is still parsed
        // from the text.
        QTest::newRow("caret in the arguments")
            << u"/roll 20"_s << 7 << true << u"roll"_s << -1 << 0 << QString();
        // Command mode needs only the slash; a parsed name needs at least one character after it.
        // Start and end meet at 1, an empty word.
        QTest::newRow("a lone slash") << u"/"_s << 1 << true << QString() << 1 << 1 << QString();
        QTest::newRow("slash then a space")
            << u"/ roll"_s << 1 << true << QString() << 1 << 1 << QString();
        QTest::newRow("newline before the slash")
            << u"\n\t/Me waves"_s << 5 << true << u"me"_s << 3 << 5 << u"me"_s;
    }
    void parsedForms()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, commandMode);
        QFETCH(QString, parsed);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, query);
        QCOMPARE(isCommandMode(text), commandMode);
        QCOMPARE(parsedCommandName(text).value_or(QString()), parsed);
        // value_or() above makes a missing name and an empty one look alike. This check insists
        // that a missing name is reported as no value.
        QCOMPARE(parsedCommandName(text).has_value(), !parsed.isEmpty());
        const auto found = findSlashQuery(text, caret);
        // Rows without a query put 0 and an empty string in the end and query columns; those are
        // never compared.
        QCOMPARE(found.has_value(), start >= 0);
        if (found) {
            QCOMPARE(found->commandStart, start);
            QCOMPARE(found->commandEnd, end);
            QCOMPARE(found->query, query);
        }
    }

    void pickingPutsTheNameAndOneSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        // The space already after the word is reused rather than doubled. The caret lands behind
        // it: 1 for the slash, 4 for "roll", 1 for the space.
        QTest::newRow("caret inside, a space follows") << u"/roll x"_s << 3 << u"/roll x"_s << 6;
        QTest::newRow("nothing follows") << u"/ro"_s << 3 << u"/roll "_s << 6;
        QTest::newRow("lone slash, caret after it") << u"/"_s << 1 << u"/roll "_s << 6;
        // The text before the slash is kept, so the caret is 3 + 4 + 1 = 8.
        QTest::newRow("leading spaces") << u"  /r"_s << 4 << u"  /roll "_s << 8;
    }
    void pickingPutsTheNameAndOneSpace()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        // The query comes from the real finder, so the pick is tested with the offsets it gets
        // from that function.
        const auto query = findSlashQuery(text, caret);
        QVERIFY(query);
        const CommandPick pick = pickCommand(text, *query, u"roll"_s);
        QCOMPARE(pick.text, expected);
        QCOMPARE(pick.caret, expectedCaret);
    }

    void resolvingACommand()
    {
        const QList<SlashCommand> commands{command(u"d1"_s, u"roll"_s, u"Dice"_s),
                                           command(u"d2"_s, u"roll"_s, u"Games"_s),
                                           command(u"s"_s, u"shrug"_s)};
        // Two bots answer to "roll": only the one picked from the list runs.
        QVERIFY(!resolveCommand(u"/roll"_s, {}, commands));
        // The count lets a caller tell an ambiguous name from an unknown one, as resolving yields
        // nothing for both.
        QCOMPARE(commandsNamed(u"roll"_s, commands), 2);
        QCOMPARE(resolveCommand(u"/roll 6"_s, u"d2"_s, commands)->id, u"d2"_s);
        // The picked one stops counting once the word names something else.
        QVERIFY(!resolveCommand(u"/rol 6"_s, u"d2"_s, commands));
        // Leading spaces and upper case don't matter, and a name held by a single command needs no
        // picked id.
        QCOMPARE(resolveCommand(u"  /SHRUG ok"_s, {}, commands)->id, u"s"_s);
        QVERIFY(!resolveCommand(u"/nosuch text"_s, {}, commands));
        QVERIFY(!resolveCommand(u"/"_s, {}, commands));
        // A picked id alone is not enough: without the slash the text is an ordinary message.
        QVERIFY(!resolveCommand(u"shrug"_s, u"s"_s, commands));
    }

    void suggestionsAndSyntax()
    {
        QList<SlashCommand> commands;
        // Twelve numbered names exceed the limit of eight and also expose plain string sorting,
        // which would put cmd10 and cmd11 ahead of cmd2.
        for (int i = 0; i < 12; ++i)
            commands.append(command(u"c%1"_s.arg(i), u"cmd%1"_s.arg(i)));
        // Each later query reaches this command by a different field: "helper" is only in its
        // description and "zed" only in its bot name.
        commands.append(command(u"z"_s, u"zap"_s, u"Zed"_s, u"A cmd-like helper"_s));
        commands.append(command(u"r2"_s, u"roll"_s, u"Games"_s));
        // Added after the Games one, so Dice can come first below only through sorting.
        commands.append(command(u"r1"_s, u"roll"_s, u"Dice"_s));
        // Never more than eight, numbers in their natural order.
        const QList<SlashCommand> all = suggestCommands({}, commands, u"en"_s);
        QCOMPARE(all.size(), 8);
        QCOMPARE(all.at(0).name, u"cmd0"_s);
        QCOMPARE(all.at(2).name, u"cmd2"_s);
        // Names starting with the query first; then description and bot name matches.
        const QList<SlashCommand> md = suggestCommands(u"md"_s, commands, u"en"_s);
        // "md" sits in the middle of all twelve cmd names and in zap's description, so thirteen
        // matches are cut to eight.
        QCOMPARE(md.size(), 8);
        const QList<SlashCommand> helper = suggestCommands(u"helper"_s, commands, u"en"_s);
        QCOMPARE(helper.size(), 1);
        QCOMPARE(helper.first().id, u"z"_s);
        const QList<SlashCommand> zed = suggestCommands(u"zed"_s, commands, u"en"_s);
        QCOMPARE(zed.size(), 1);
        const QList<SlashCommand> rolls = suggestCommands(u"ro"_s, commands, u"en"_s);
        QCOMPARE(rolls.size(), 2);
        QCOMPARE(rolls.at(0).botDisplayName, u"Dice"_s); // equal names by bot name
        // "ahelp" is first both in the input and in the alphabet; only the rule that prefix
        // matches lead can put "help" before it.
        const QList<SlashCommand> startsFirst = suggestCommands(
            u"help"_s, {command(u"a"_s, u"ahelp"_s), command(u"h"_s, u"help"_s)}, u"en"_s);
        QCOMPARE(startsFirst.first().id, u"h"_s);

        // Required options are shown in angle brackets and optional ones in square brackets, in
        // the order given.
        QCOMPARE(commandSyntax(
                     command(u"x"_s, u"ban"_s, {}, {}, {{u"user"_s, true}, {u"reason"_s, false}})),
                 u"/ban <user> [reason]"_s);
        QCOMPARE(commandSyntax(command(u"x"_s, u"shrug"_s)), u"/shrug"_s);
    }

    // Edits at the given times (ms), with the hub up or not: when a signal went out.
    void typingSignalPace_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<bool>>("connected");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint64>>("sent");

        QList<qint64> steady;
        for (qint64 t = 0; t <= 5000; t += 100)
            steady.append(t);
        QTest::newRow("typing steadily for five seconds")
            << steady << QList<bool>(steady.size(), true) << QStringList(steady.size(), u"a"_s)
            << QList<qint64>{0, 2000, 4000};
        // The interval is inclusive: an edit 1999 ms after the last signal is held back, one at
        // exactly 2000 ms goes out.
        QTest::newRow("just under the interval, then at it")
            << QList<qint64>{0, 1999, 2000} << QList<bool>{true, true, true}
            << QStringList{u"a"_s, u"ab"_s, u"abc"_s} << QList<qint64>{0, 2000};
        // At 2500 the interval has already passed, so the empty text alone is what holds the
        // signal back.
        QTest::newRow("emptied text sends nothing")
            << QList<qint64>{0, 2500, 5000} << QList<bool>{true, true, true}
            << QStringList{u"a"_s, QString(), u"b"_s} << QList<qint64>{0, 5000};
        // Had either offline edit started the interval, the one at 1000 would fall inside it and
        // send nothing.
        QTest::newRow("offline edits are not counted")
            << QList<qint64>{0, 500, 1000} << QList<bool>{false, false, true}
            << QStringList{u"a"_s, u"ab"_s, u"abc"_s} << QList<qint64>{1000};
    }
    void typingSignalPace()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<bool>, connected);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, sent);
        qint64 now = 0;
        bool up = false;
        QList<qint64> signalled;
        // The callbacks capture these locals by reference, so the locals are declared first and
        // outlive the signal. No event loop runs during the test, so a signal is recorded only if
        // it is sent within the call to edited().
        TypingSignal typing({.nowMs = [&] { return now; },
                             .connected = [&] { return up; },
                             .send =
                                 [&] {
                                     signalled.append(now);
                                 }});
        for (qsizetype i = 0; i < times.size(); ++i) {
            // Clock and connection are set before the edit because edited() takes no time or state
            // of its own and has to ask the callbacks.
            now = times.at(i);
            up = connected.at(i);
            typing.edited(texts.at(i));
        }
        QCOMPARE(signalled, sent);
    }

    void mentionsBetweenStoredAndWritten()
    {
        const QString stored = u"hi <@%1> and <@&%2>, <@&%3> <@12345>"_s.arg(kAna, kMods, kGone);
        MentionNames n = names();
        // Without a known name the unknown role is written as "@role".
        n.roleFallback = u"role"_s;
        const MentionText written = decodeMentions(stored, n);
        QCOMPARE(written.text, u"hi @Ana and @mods, @role <@12345>"_s);
        QCOMPARE(written.spans.size(), 3);
        QCOMPARE(written.spans.at(0), (MentionSpan{kAna, u"user"_s, u"Ana"_s, 3, 7}));
        // The span keeps the real id behind the fallback name. That is what lets the encoding
        // below restore the original token, since "@role" in the text does not identify the role.
        QCOMPARE(written.spans.at(2), (MentionSpan{kGone, u"role"_s, u"role"_s, 19, 24}));
        QCOMPARE(encodeMentions(written), stored);

        // Overlapping spans: the second is typed text.
        MentionText overlap{u"@Ana!"_s,
                            {{kAna, u"user"_s, u"Ana"_s, 0, 4}, {kMods, u"role"_s, u"m"_s, 2, 5}}};
        // The "!" at 4 lies only in the rejected second span, and it comes out as typed.
        QCOMPARE(encodeMentions(overlap), u"<@%1>!"_s.arg(kAna));
        // A span past the end of the text is typed text too.
        QCOMPARE(encodeMentions({u"@A"_s, {{kAna, u"user"_s, u"Ana"_s, 0, 4}}}), u"@A"_s);
    }

    void spansFollowEdits_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("stored");
        // Written before each edit: "hi @Ana ok", one span over "@Ana".
        QTest::newRow("typing right after the span")
            << u"hi @Ana! ok"_s << u"hi <@%1>! ok"_s.arg(kAna);
        // Three characters go in ahead of the span, moving it from 3–7 to 6–10. Unmoved, it would
        // cover the wrong text.
        QTest::newRow("typing before it moves it")
            << u"oh hi @Ana ok"_s << u"oh hi <@%1> ok"_s.arg(kAna);
        QTest::newRow("typing inside it turns it into text")
            << u"hi @Anna ok"_s << u"hi @Anna ok"_s;
        // An edit that touches the name drops the span, so a shortened name can't go on mentioning
        // someone unseen.
        QTest::newRow("deleting its last letter") << u"hi @An ok"_s << u"hi @An ok"_s;
        QTest::newRow("editing after it") << u"hi @Ana okay"_s << u"hi <@%1> okay"_s.arg(kAna);
    }
    void spansFollowEdits()
    {
        const MentionText before{u"hi @Ana ok"_s, {{kAna, u"user"_s, u"Ana"_s, 3, 7}}};
        QFETCH(QString, after);
        QFETCH(QString, stored);
        // Only the two texts are passed, not the edit itself, so the change has to be worked out
        // by comparing them.
        const MentionText edited{after, spansAfterEdit(before.text, after, before.spans)};
        QCOMPARE(encodeMentions(edited), stored);
    }

    void insertingASuggestion()
    {
        const MentionText before{u"@mods hi @an x"_s, {{kMods, u"role"_s, u"mods"_s, 0, 5}}};
        // The caret at 12 is right behind "@an", which starts at 9; the finished "@mods" mention
        // earlier in the text must not be taken for the query.
        const auto query = findMentionQuery(before.text, 12);
        QVERIFY(query);
        const MentionSuggestion ana{kAna, u"user"_s, u"Ana"_s, {}, {}, {}, {}, {}};
        const MentionInsertion inserted = insertMention(before, *query, 12, ana);
        // Unlike a picked command, a mention brings its own space even when one follows, hence two
        // spaces before "x". The caret is 9 + 4 + 1 = 14, between them.
        QCOMPARE(inserted.written.text, u"@mods hi @Ana  x"_s);
        QCOMPARE(inserted.caret, 14);
        QCOMPARE(inserted.written.spans.size(), 2);
        QCOMPARE(inserted.written.spans.at(1), (MentionSpan{kAna, u"user"_s, u"Ana"_s, 9, 13}));
        // Encoding both mentions shows that the earlier role span survived the insertion.
        QCOMPARE(encodeMentions(inserted.written), u"<@&%1> hi <@%2>  x"_s.arg(kMods, kAna));
    }
};

// A core application without a GUI is enough, as nothing here creates a window or an item.
QTEST_GUILESS_MAIN(TestComposerText)
#include "tst_composer_text.moc"
