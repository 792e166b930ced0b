/*
 * Checks the arithmetic and the byte layout behind a voice link without a socket or a running
 * service. Sequence numbers fed to a SequenceWindow give an expected count and a loss ratio, and
 * linkQuality turns a loss ratio, a round trip and a silence into a word. The frame test parses a
 * client's frame and writes it out again in the form sent to the other participants.
 */
#include "service/voice/LinkQuality.h"
#include "service/voice/RelayFrames.h"

#include <QTest>

using namespace corvane::service::voice;

class TestRelayLink : public QObject
{
    Q_OBJECT

private slots:
    void lossCountsGapsOnly_data()
    {
        QTest::addColumn<QList<int>>("sequences");
        QTest::addColumn<int>("expected");
        QTest::addColumn<double>("loss");
        QTest::newRow("in order") << QList<int>{1, 2, 3, 4} << 4 << 0.0;
        // Numbers 1 to 5 were due and four came, so the loss is 1/5 = 0.2.
        QTest::newRow("one gap") << QList<int>{1, 2, 4, 5} << 5 << 0.2;
        // Once 3 has arrived, 2 counts as lost and its late arrival does not undo that: 1 of 4 is
        // 0.25. The second 3 adds nothing to either count.
        QTest::newRow("late and repeated frames are no news")
            << QList<int>{1, 3, 2, 3, 4} << 4 << 0.25;
        // From 65534 through 0 to 2 is five numbers in 16 bits, with only 1 missing.
        QTest::newRow("wraps around") << QList<int>{65534, 65535, 0, 2} << 5 << 0.2;
        // The jump from 11 to 5000 starts a new count instead of adding 4988 lost frames: two
        // numbers before it and two after make 4.
        QTest::newRow("a restarted sender is no loss")
            << QList<int>{10, 11, 5000, 5001} << 4 << 0.0;
    }
    void lossCountsGapsOnly()
    {
        QFETCH(QList<int>, sequences);
        QFETCH(int, expected);
        QFETCH(double, loss);
        SequenceWindow window;
        for (int sequence : sequences)
            window.arrived(static_cast<quint16>(sequence));
        QCOMPARE(window.expected(), expected);
        QCOMPARE(window.lossRatio(), loss);
    }

    void qualityFromLossAndRoundTrip_data()
    {
        QTest::addColumn<double>("loss");
        QTest::addColumn<int>("roundTrip");
        QTest::addColumn<qint64>("silent");
        QTest::addColumn<QString>("quality");
        // A round trip of -1 means that none has been measured, which is why zero loss is not yet
        // excellent.
        QTest::newRow("not measured") << 0.0 << -1 << qint64(0) << "unknown";
        QTest::newRow("clean loopback") << 0.0 << 1 << qint64(0) << "excellent";
        QTest::newRow("some loss") << 0.05 << 20 << qint64(0) << "good";
        QTest::newRow("slow") << 0.0 << 300 << qint64(0) << "good";
        QTest::newRow("heavy loss") << 0.2 << 20 << qint64(0) << "poor";
        // Long silence outweighs the good loss and round-trip figures, which are the same as in
        // the excellent row.
        QTest::newRow("silent socket") << 0.0 << 1 << qint64(6000) << "lost";
    }
    void qualityFromLossAndRoundTrip()
    {
        QFETCH(double, loss);
        QFETCH(int, roundTrip);
        QFETCH(qint64, silent);
        QFETCH(QString, quality);
        QCOMPARE(linkQuality(loss, roundTrip, silent), quality);
    }

    void framesRoundTripThroughTheRelayHeader()
    {
        // Kind 01, voice flag 01, sequence fffe and timestamp 00010203, all big-endian, then the
        // payload.
        const QByteArray up = QByteArray::fromHex("0101fffe00010203") + QByteArray("opus");
        const auto frame = readUpFrame(up);
        QVERIFY(frame);
        QVERIFY(frame->voiceActivity);
        QCOMPARE(frame->sequence, 0xfffe);
        QCOMPARE(frame->timestamp, 0x00010203u);
        // The sender's id 0102 goes in after the first two bytes, so the header grows from 8 to 10
        // bytes while the rest is unchanged.
        QCOMPARE(downFrame(*frame, 0x0102),
                 QByteArray::fromHex("01010102fffe00010203") + QByteArray("opus"));
        // No payload, another kind, or more than one Opus packet can hold: not audio.
        QVERIFY(!readUpFrame(QByteArray::fromHex("0101fffe00010203")));
        QVERIFY(!readUpFrame(QByteArray::fromHex("0201fffe00010203aa")));
        QVERIFY(!readUpFrame(QByteArray::fromHex("0101fffe00010203") + QByteArray(1276, 'x')));
    }
};

QTEST_GUILESS_MAIN(TestRelayLink)
#include "tst_relay_link.moc"
