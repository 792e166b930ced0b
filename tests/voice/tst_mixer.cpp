/*
 * Judges the mixer by loudness: talkers encode a tone to Opus, the mixer takes the packets and
 * mixes them, and the level of the output is compared with that of the plain tone. Time is a
 * number passed to each call, 20 ms a packet, so nothing waits on a real clock. A talker keeps its
 * tone and sequence between calls of mixedLevel, which lets a test go on with the same stream.
 */
#include "voice/codec/OpusEncoder.h"
#include "voice/playback/Mixer.h"

#include <QTest>

#include <array>
#include <cmath>
#include <numbers>

using namespace corvane::voice;

namespace {

// A talker: a 440 Hz tone of the given amplitude, cut into Opus packets.
class Talker
{
public:
    explicit Talker(float amplitude)
        : m_amplitude(amplitude)
    {}
    // The sample count runs on from packet to packet, so the tone has no jump at their borders.
    // The sequence is left to the caller to advance.
    QByteArray next()
    {
        std::array<float, packetSamples> pcm{};
        for (float &sample : pcm)
            sample = m_amplitude *
                     static_cast<float>(std::sin(2 * std::numbers::pi * 440 * m_t++ / sampleRate));
        std::array<char, maxOpusPacketBytes> out{};
        const int size = m_encoder.encode(pcm, out);
        return QByteArray(out.data(), size);
    }
    quint16 sequence = 0;

private:
    VoiceEncoder m_encoder;
    float m_amplitude;
    qint64 m_t = 0;
};

double rms(const std::array<float, packetSamples> &frame)
{
    double sum = 0;
    for (float sample : frame)
        sum += double(sample) * sample;
    return std::sqrt(sum / packetSamples);
}

// Feeds each talker's packets to the mixer in step with the mixing and answers the mean level
// of the output after the codec has settled.
double mixedLevel(Mixer &mixer, QList<std::pair<quint16, Talker *>> talkers, int packets = 40)
{
    // Packets 0 to 9 are played but not measured, so 40 packets give the mean of 30. With ten or
    // fewer nothing is measured and the result is 0 divided by 0.
    double sum = 0;
    int measured = 0;
    std::array<float, packetSamples> out{};
    for (int i = 0; i < packets; ++i) {
        for (auto &[id, talker] : talkers) {
            // The timestamp counts 960 samples a packet, which at 48 kHz is the same 20 ms as the
            // arrival time.
            mixer.receive(id, talker->sequence, talker->sequence * 960u, talker->next(), i * 20);
            ++talker->sequence;
        }
        mixer.mix(out, i * 20 + 10);
        if (i >= 10) {
            sum += rms(out);
            ++measured;
        }
    }
    return sum / measured;
}

// The level of a sine is its amplitude over the square root of two: 0.2 gives about 0.141.
const double toneLevel = 0.2 / std::numbers::sqrt2;

} // namespace

class TestMixer : public QObject
{
    Q_OBJECT

private slots:
    void appliesEachParticipantsVolume_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("locallyMuted");
        QTest::addColumn<double>("expected");
        QTest::newRow("unchanged") << 1.0 << false << 1.0;
        QTest::newRow("half") << 0.5 << false << 0.5;
        QTest::newRow("twice") << 2.0 << false << 2.0;
        QTest::newRow("beyond the range stops at twice") << 3.5 << false << 2.0;
        QTest::newRow("zero") << 0.0 << false << 0.0;
        QTest::newRow("muted for this user alone") << 1.0 << true << 0.0;
    }
    void appliesEachParticipantsVolume()
    {
        QFETCH(double, volume);
        QFETCH(bool, locallyMuted);
        QFETCH(double, expected);
        Mixer mixer;
        mixer.addSource(7);
        mixer.setVolume(7, volume);
        mixer.setLocallyMuted(7, locallyMuted);
        Talker talker(0.2f);
        const double level = mixedLevel(mixer, {{7, &talker}});
        // The allowance is 15% of one plain tone in every row, about 0.021, so "twice" must land
        // near 0.283 and "zero" below 0.022.
        QVERIFY2(std::abs(level - expected * toneLevel) <= 0.15 * toneLevel + 1e-4,
                 qPrintable(QString::number(level / toneLevel)));
    }

    void mixesTalkersAndLeavesOthersOut()
    {
        Mixer mixer;
        mixer.addSource(1);
        mixer.addSource(2);
        Talker first(0.2f);
        Talker second(0.2f);
        Talker stranger(0.2f);
        // Two tones in phase add up; packets of a participant without a source are dropped.
        const double level = mixedLevel(mixer, {{1, &first}, {2, &second}, {9, &stranger}});
        // Both talkers start at sample 0 and advance together, which keeps them in phase. Were the
        // stranger mixed in as well, the level would be near three tones instead of two.
        QVERIFY2(std::abs(level - 2 * toneLevel) <= 0.15 * toneLevel,
                 qPrintable(QString::number(level / toneLevel)));
    }

    void deafenDetachesEverything()
    {
        Mixer mixer;
        mixer.addSource(1);
        Talker talker(0.2f);
        QVERIFY(mixedLevel(mixer, {{1, &talker}}) > 0.5 * toneLevel);
        // The last packet above arrived at 780, so these two follow it; with no mixing in between
        // they stay in the buffer.
        for (int i = 0; i < 2; ++i, ++talker.sequence)
            mixer.receive(1, talker.sequence, talker.sequence * 960u, talker.next(), 800 + i);
        QCOMPARE(mixer.bufferOf(1)->depth(), 2);

        mixer.setDeafened(true);
        QCOMPARE(mixer.bufferOf(1)->depth(), 0);
        // No allowance here: deafened output must be exactly silent, and the 40 packets received
        // meanwhile must not pile up either.
        QCOMPARE(mixedLevel(mixer, {{1, &talker}}), 0.0);
        QCOMPARE(mixer.bufferOf(1)->depth(), 0);

        mixer.setDeafened(false);
        // The talker is at sequence 82 by now, so the sound must come back after a jump from the
        // last packet played.
        QVERIFY(mixedLevel(mixer, {{1, &talker}}) > 0.5 * toneLevel);
    }

    void concealsALostPacketInsteadOfAGap()
    {
        Mixer mixer({.minDepth = 2, .maxDepth = 2});
        mixer.addSource(1);
        Talker talker(0.2f);
        std::array<float, packetSamples> out{};
        double lostLevel = -1;
        for (int i = 0; i < 30; ++i) {
            const QByteArray packet = talker.next();
            // The packet is encoded but withheld, so the encoder's state and the tone move on as
            // they would for a real loss.
            if (i != 20)
                mixer.receive(1, static_cast<quint16>(i), i * 960u, packet, i * 20);
            mixer.mix(out, i * 20 + 10);
            // Playing starts at i = 1, once two packets are in, so packet n plays at i = n + 1 and
            // packet 20 is due at 21.
            if (i == 21) // the lost packet's turn (the buffer holds two)
                lostLevel = rms(out);
        }
        QCOMPARE(mixer.bufferOf(1)->counters().lost, quint64(1));
        // Concealed sound is only an estimate, so it has to be clearly audible, not match the
        // tone. The starting value of -1 would fail too.
        QVERIFY2(lostLevel > 0.3 * toneLevel, qPrintable(QString::number(lostLevel / toneLevel)));
    }
};

QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
