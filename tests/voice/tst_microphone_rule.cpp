/*
 * Checks, row by row, when the microphone is open. Deafening, the user's own mute and a server
 * mute each close it alone; with none of them set the mode decides, and the key counts in
 * push-to-talk only.
 */
#include "voice/session/MicrophoneRule.h"

#include <QTest>

using namespace corvane::voice;

class TestMicrophoneRule : public QObject
{
    Q_OBJECT

private slots:
    void decidesWhetherTheMicrophoneIsHeard_data()
    {
        QTest::addColumn<bool>("deafened");
        QTest::addColumn<bool>("manualMute");
        QTest::addColumn<bool>("serverMuted");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("keyHeld");
        QTest::addColumn<bool>("enabled");
        const QString open = QStringLiteral("open-mic");
        const QString ptt = QStringLiteral("push-to-talk");
        QTest::newRow("open mic") << false << false << false << open << false << true;
        QTest::newRow("open mic ignores the key")
            << false << false << false << open << true << true;
        QTest::newRow("deafened") << true << false << false << open << false << false;
        QTest::newRow("muted by the user") << false << true << false << open << false << false;
        QTest::newRow("muted by the server") << false << false << true << open << false << false;
        QTest::newRow("push to talk, key up") << false << false << false << ptt << false << false;
        QTest::newRow("push to talk, key held") << false << false << false << ptt << true << true;
        // The key is held in these three rows because with it up the answer would be false anyway,
        // and the row would not show that the block wins.
        QTest::newRow("key held while deafened") << true << false << false << ptt << true << false;
        QTest::newRow("key held while muted") << false << true << false << ptt << true << false;
        QTest::newRow("key held while server-muted")
            << false << false << true << ptt << true << false;
        // This row fails if the rule looks for "open-mic" instead of for "push-to-talk".
        QTest::newRow("an unknown mode is open mic")
            << false << false << false << "voice" << false << true;
    }
    void decidesWhetherTheMicrophoneIsHeard()
    {
        QFETCH(bool, deafened);
        QFETCH(bool, manualMute);
        QFETCH(bool, serverMuted);
        QFETCH(QString, mode);
        QFETCH(bool, keyHeld);
        QFETCH(bool, enabled);
        // The fields are filled by position and four of them are bools, so a changed order would
        // still compile.
        QCOMPARE(shouldMicrophoneBeEnabled({deafened, manualMute, serverMuted, mode, keyHeld}),
                 enabled);
    }
};

QTEST_GUILESS_MAIN(TestMicrophoneRule)
#include "tst_microphone_rule.moc"
