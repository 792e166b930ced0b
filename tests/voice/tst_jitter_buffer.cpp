#include "voice/playback/JitterBuffer.h"

#include <QTest>

using namespace corvane::voice;

namespace {

QByteArray packetOf(quint16 sequence)
{
    return QByteArray::number(sequence);
}

// Reads "=N" (packet N plays), "=L" (concealed), "=LN" (concealed with packet N at hand for
// its error correction) or "=W" (nothing to play) from what the buffer gave.
QString describe(const JitterBuffer::Pulled &pulled)
{
    switch (pulled.outcome) {
    case JitterBuffer::Outcome::Packet:
        return u'=' + QString::fromLatin1(pulled.packet.toByteArray());
    case JitterBuffer::Outcome::Lost:
        return QStringLiteral("=L") + QString::fromLatin1(pulled.next.toByteArray());
    case JitterBuffer::Outcome::Waiting:
        return QStringLiteral("=W");
    }
    return {};
}

} // namespace

class TestJitterBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Each step pushes a packet ("+N", arriving 20 ms after the step before) or pulls one and
    // says what it expects; the depth is fixed at two packets so only ordering is at stake.
    void playsInOrderWithinItsBounds_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("late");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("trimmed");
        QTest::newRow("waits to fill") << "+1 =W +2 =1 =2" << 0 << 0 << 0 << 0;
        QTest::newRow("puts reordered packets back")
            << "+2 +1 =1 =2 +4 +3 =3 =4" << 0 << 0 << 0 << 0;
        QTest::newRow("a duplicate plays once") << "+1 +1 +2 =1 =2 +2 +3 +4 =3" << 1 << 0 << 0 << 0;
        QTest::newRow("conceals a gap with the next packet at hand")
            << "+1 +2 +4 +5 =1 =2 =L4 =4 =5" << 0 << 1 << 0 << 0;
        QTest::newRow("a late packet with nothing behind it is waited for")
            << "+1 +2 =1 =2 =L +3 +4 =3 =4" << 0 << 1 << 0 << 0;
        QTest::newRow("a packet after its turn is dropped")
            << "+1 +2 =1 =2 +4 =L4 +3 =4" << 1 << 1 << 0 << 0;
        QTest::newRow("waits again when the sender goes quiet")
            << "+1 +2 =1 =2 =L =L =L =L =L =W +10 =W +11 =10 =11" << 0 << 5 << 0 << 0;
        QTest::newRow("wraps around") << "+65534 +65535 +0 =65534 =65535 =0" << 0 << 0 << 0 << 0;
        QTest::newRow("holds sixteen packets at most and trims back to its depth")
            << "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 +15 +16 +17 +18 +19 +20 =6 =8" << 0
            << 0 << 4 << 2;
        QTest::newRow("a sender far ahead starts over")
            << "+1 +2 =1 +500 +501 =500 =501" << 0 << 0 << 1 << 0;
    }
    void playsInOrderWithinItsBounds()
    {
        QFETCH(QString, script);
        QFETCH(int, late);
        QFETCH(int, lost);
        QFETCH(int, overflow);
        QFETCH(int, trimmed);
        JitterBuffer buffer({.minDepth = 2, .maxDepth = 2, .capacity = 16, .startCushionMs = 0});
        qint64 arrival = 0;
        for (const QString &step : script.split(u' ')) {
            if (step.startsWith(u'+')) {
                const auto sequence = static_cast<quint16>(step.mid(1).toUInt());
                arrival += 20;
                buffer.push(sequence, sequence * 960u, packetOf(sequence), arrival);
            } else {
                QCOMPARE(describe(buffer.pull(arrival)), step);
            }
        }
        QCOMPARE(buffer.counters().late, quint64(late));
        QCOMPARE(buffer.counters().lost, quint64(lost));
        QCOMPARE(buffer.counters().overflow, quint64(overflow));
        QCOMPARE(buffer.counters().trimmed, quint64(trimmed));
        QVERIFY(buffer.depth() <= 16);
    }

    // The first packet waits its cushion; a packet late with nothing behind it is waited for,
    // and the delay that added is given back once a steady window shows it is not needed.
    void startsAfterItsCushionAndGivesBackAGrownDelay()
    {
        JitterBuffer buffer({.startCushionMs = 6, .trimWindow = 10});
        buffer.push(0, 0, packetOf(0), 0);
        QCOMPARE(describe(buffer.pull(3)), QStringLiteral("=W"));
        QCOMPARE(describe(buffer.pull(6)), QStringLiteral("=0"));
        QStringList played;
        for (quint16 sequence = 1; sequence <= 40; ++sequence) {
            const qint64 turn = sequence * 20 + 6;
            if (sequence == 5) { // 10 ms late: its turn comes first
                played << describe(buffer.pull(turn));
                buffer.push(sequence, sequence * 960u, packetOf(sequence), turn + 4);
                continue;
            }
            buffer.push(sequence, sequence * 960u, packetOf(sequence), sequence * 20);
            played << describe(buffer.pull(turn));
        }
        QCOMPARE(played.mid(0, 6).join(u' '), QStringLiteral("=1 =2 =3 =4 =L =5"));
        QCOMPARE(buffer.counters().late, quint64(0));
        QCOMPARE(buffer.counters().lost, quint64(1));
        QCOMPARE(buffer.counters().trimmed, quint64(1));
        // Back in step: each packet plays at the turn after its arrival.
        QCOMPARE(played.last(), QStringLiteral("=40"));
        QCOMPARE(buffer.depth(), 0);
    }

    // The depth follows the arrival jitter, between its bounds.
    void depthFollowsTheJitter_data()
    {
        QTest::addColumn<int>("spreadMs");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("steady arrivals hold one packet") << 0 << 1 << 1;
        QTest::newRow("15 ms of jitter holds more") << 15 << 2 << 4;
        QTest::newRow("wild jitter stops at the bound") << 400 << 8 << 8;
    }
    void depthFollowsTheJitter()
    {
        QFETCH(int, spreadMs);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        JitterBuffer buffer;
        for (quint16 sequence = 0; sequence < 200; ++sequence) {
            // Alternately early and late by the spread.
            const qint64 arrival = sequence * 20 + ((sequence % 2) ? spreadMs : 0);
            buffer.push(sequence, sequence * 960u, packetOf(sequence), arrival);
            buffer.pull(arrival);
        }
        QVERIFY2(buffer.targetDepth() >= lowest && buffer.targetDepth() <= highest,
                 qPrintable(QString::number(buffer.targetDepth())));
    }
};

QTEST_GUILESS_MAIN(TestJitterBuffer)
#include "tst_jitter_buffer.moc"
