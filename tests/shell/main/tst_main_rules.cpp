/*
 * Checks, without any window, the pure rules behind the main view: server initials, count and
 * connection badges, where a context menu is drawn, and how a width splits into columns. Qt Test
 * pairs each slot with the one of the same name ending in _data, runs that first to fill a table,
 * then calls the slot once per row. The slot reads its row by column name, calls one rule and
 * compares the result. No state passes from one row to the next, so rows can be added or moved
 * freely.
 */
#include "shell/main/MainRules.h"

#include <QTest>

using namespace corvane::shell;

// Lets Qt's meta-type system carry these two types, which test columns and QFETCH rely on to store
// a value and hand it back.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(ConnectionBadge)

class TestMainRules : public QObject
{
    Q_OBJECT

private slots:
    void initials_data()
    {
        // Column names and types are a contract with the slot below: QFETCH looks a column up by
        // its variable's name and type, and a mismatch shows at run time, not when compiling.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Initials stop after two words: "crew" adds nothing.
        QTest::newRow("three words") << "corvane studio crew"
                                     << "CS";
        QTest::newRow("one word") << "lobby"
                                  << "L";
        QTest::newRow("extra blanks") << "  game \t  night "
                                      << "GN";
        QTest::newRow("turkish letters") << "şehir ılık"
                                         << "ŞI";
        QTest::newRow("empty") << ""
                               << "";
        // 𝒜 takes two UTF-16 units. Taking just the first QChar of the word would leave half a
        // surrogate pair, so the expected text is three QChars long for two letters.
        QTest::newRow("letter outside the basic plane") << "𝒜lpha beta"
                                                        << "𝒜B";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(serverInitials(name), initials);
    }

    void badgeTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("negative") << -3 << "";
        QTest::newRow("one") << 1 << "1";
        // The last count written out; from 100 on the text is capped at "99+".
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void badgeTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(countBadgeText(count), text);
    }

    // With a connection, latency sets the bars: 80 ms still gives 4, 81 to 140 gives 3, 220 gives
    // 2 and 221 gives 1. The rows sit on these limits, so changing a limit or turning <= into <
    // fails one of them.
    void hubBadge_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<int>>("latency");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("tooltip");
        // A streamed value must have exactly the column's type. A bare std::nullopt or 40 would
        // not match std::optional<int>, hence this constant and the std::optional(40) form in the
        // rows.
        const std::optional<int> none;
        // The status outranks the latency: the 40 ms given here is left out of the tooltip. The 4
        // bars go with "offline", so bars alone don't tell a good connection.
        QTest::newRow("disconnected") << "disconnected" << std::optional(40) << 4 << "offline"
                                      << "Ping • bağlantı yok";
        QTest::newRow("error") << "error" << none << 4 << "offline"
                               << "Ping • bağlantı yok";
        QTest::newRow("connecting") << "connecting" << none << 0 << "neutral"
                                    << "Ping • bağlanıyor";
        // Connected but not measured yet: a middling 3 bars, and the tooltip ends after its first
        // word.
        QTest::newRow("no latency yet") << "connected" << none << 3 << "online"
                                        << "Ping";
        QTest::newRow("80 ms") << "connected" << std::optional(80) << 4 << "online"
                               << "Ping • 80 ms";
        QTest::newRow("81 ms") << "connected" << std::optional(81) << 3 << "online"
                               << "Ping • 81 ms";
        QTest::newRow("140 ms") << "connected" << std::optional(140) << 3 << "online"
                                << "Ping • 140 ms";
        QTest::newRow("220 ms") << "connected" << std::optional(220) << 2 << "online"
                                << "Ping • 220 ms";
        QTest::newRow("221 ms") << "connected" << std::optional(221) << 1 << "online"
                                << "Ping • 221 ms";
    }
    void hubBadge()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<int>, latency);
        QFETCH(int, bars);
        QFETCH(QString, variant);
        QFETCH(QString, tooltip);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments. The braces fill the badge in the order bars, variant, tooltip.
        QCOMPARE(hubConnectionBadge(status, latency, QStringLiteral("tr")),
                 (ConnectionBadge{bars, variant, tooltip}));
    }

    // The cases are decided in order: no room first, then connecting, and the quality last. That
    // is why the first two rows pass "excellent" and still expect 0 bars.
    void voiceBadge_data()
    {
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("connecting");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("no room") << false << false << "excellent" << false << 0 << "neutral"
                                 << "Ses sunucusu • bağlı değil";
        QTest::newRow("connecting") << true << true << "excellent" << false << 0 << "neutral"
                                    << "Ses sunucusu • bağlanıyor";
        QTest::newRow("excellent") << true << false << "excellent" << false << 4 << "online"
                                   << "Ses sunucusu • çok iyi";
        // The conversation flag changes just the place named in the tooltip, "Sesli sohbet" for
        // "Ses sunucusu"; bars and variant follow the quality.
        QTest::newRow("good call") << true << false << "good" << true << 3 << "online"
                                   << "Sesli sohbet • iyi";
        QTest::newRow("poor") << true << false << "poor" << false << 2 << "online"
                              << "Ses sunucusu • zayıf";
        QTest::newRow("lost") << true << false << "lost" << false << 4 << "offline"
                              << "Ses sunucusu • bağlantı koptu";
        // A quality not known yet counts as being measured: one bar, in the neutral variant.
        QTest::newRow("unknown") << true << false << "unknown" << true << 1 << "neutral"
                                 << "Sesli sohbet • ölçülüyor";
    }
    void voiceBadge()
    {
        QFETCH(bool, inRoom);
        QFETCH(bool, connecting);
        QFETCH(QString, quality);
        QFETCH(bool, conversation);
        QFETCH(int, bars);
        QFETCH(QString, variant);
        QFETCH(QString, tooltip);
        QCOMPARE(
            voiceConnectionBadge(inRoom, connecting, quality, conversation, QStringLiteral("tr")),
            (ConnectionBadge{bars, variant, tooltip}));
    }

    // The same badges read in English: every part of the tooltip follows the language, the
    // place of a voice room too.
    void badgesInEnglish_data()
    {
        // Here the badge itself is a column, so the rules run while the table is built and the
        // slot just compares.
        QTest::addColumn<ConnectionBadge>("badge");
        QTest::addColumn<QString>("tooltip");
        // As a function parameter the latency converts implicitly, so a row can pass plain 95,
        // which a streamed column value could not.
        const auto hub = [](const char *status, std::optional<int> latency) {
            return hubConnectionBadge(QLatin1String(status), latency, QStringLiteral("en"));
        };
        const auto voice = [](bool inRoom, bool connecting, const char *quality, bool call) {
            return voiceConnectionBadge(inRoom, connecting, QLatin1String(quality), call,
                                        QStringLiteral("en"));
        };
        QTest::newRow("hub gone") << hub("error", std::nullopt) << "Ping • no connection";
        QTest::newRow("hub connecting") << hub("connecting", std::nullopt) << "Ping • connecting";
        QTest::newRow("hub latency") << hub("connected", 95) << "Ping • 95 ms";
        QTest::newRow("no room") << voice(false, false, "good", false)
                                 << "Voice server • not connected";
        QTest::newRow("room connecting")
            << voice(true, true, "good", false) << "Voice server • connecting";
        QTest::newRow("excellent")
            << voice(true, false, "excellent", false) << "Voice server • excellent";
        QTest::newRow("poor call") << voice(true, false, "poor", true) << "Voice chat • weak";
        QTest::newRow("lost") << voice(true, false, "lost", false)
                              << "Voice server • connection lost";
        QTest::newRow("measuring call") << voice(true, false, "", true) << "Voice chat • measuring";
    }
    void badgesInEnglish()
    {
        QFETCH(ConnectionBadge, badge);
        // QTEST fetches the expected value from the named column itself. Bars and variant are left
        // to the Turkish tables above.
        QTEST(badge.tooltip, "tooltip");
    }

    // Each axis is limited on its own: in a 1280 by 800 window x stops at 1280 - 212 = 1068 and y
    // at 800 - 96 = 704. A pointer short of both limits is returned unchanged.
    void contextMenuPosition_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QPointF>("drawn");
        const QSizeF window(1280, 800);
        Q_UNUSED(window);
        QTest::newRow("room to spare") << QPointF(300, 200) << QPointF(300, 200);
        QTest::newRow("10 px from the right") << QPointF(1270, 200) << QPointF(1068, 200);
        QTest::newRow("near the bottom") << QPointF(300, 790) << QPointF(300, 704);
        QTest::newRow("corner") << QPointF(1279, 799) << QPointF(1068, 704);
    }
    void contextMenuPosition()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QPointF, drawn);
        // The full name is needed: inside the class, the slot of the same name hides the
        // namespace's function.
        QCOMPARE(corvane::shell::contextMenuPosition(pointer, QSizeF(1280, 800)), drawn);
        // 212 px from the right edge, whatever the window.
        const QPointF atEdge = corvane::shell::contextMenuPosition(QPointF(990, 10), {1000, 700});
        // The pointer at 990 lies past the limit of 1000 - 212 = 788, so x becomes 788 and the
        // distance equals the margin.
        QCOMPARE(1000 - atEdge.x(), kContextMenuRightMargin);
    }

    // Rows come in pairs around the limits 1380, 1200 and 960, each limit belonging to the
    // narrower layout. Side columns don't simply grow with the window: at 1381 they are 238 and
    // 252, narrower than the 272 and 300 at 1380.
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("wide") << 1381 << 3 << 238 << 252;
        QTest::newRow("1380") << 1380 << 3 << 272 << 300;
        QTest::newRow("1201") << 1201 << 3 << 272 << 300;
        QTest::newRow("1200") << 1200 << 2 << 252 << 0;
        QTest::newRow("961") << 961 << 2 << 252 << 0;
        QTest::newRow("960") << 960 << 1 << 0 << 0;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, left);
        QFETCH(int, right);
        const GridColumns grid = gridColumnsForWidth(width);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.leftWidth, left);
        QCOMPARE(grid.rightWidth, right);
        // Only the two-column layout gives the right panel a row of its own, so its height is set
        // there while its width is 0.
        QCOMPARE(grid.rightRowHeight, columns == 2 ? 320 : 0);
    }
};

// Runs the tests without creating an application object, which is enough as long as the rules need
// no event loop or window.
QTEST_APPLESS_MAIN(TestMainRules)
#include "tst_main_rules.moc"
