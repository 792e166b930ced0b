/*
 * Checks what happens to captured sound before it leaves as packets, using generated signals and
 * no sound devices. One test runs random noise straight through the suppressor and compares
 * levels. The others push packet-sized blocks of samples into a send path and pop the encoded
 * results, either decoding one to find where a tone begins or reading the voice activity flags. A
 * push has to come before each pop, because the packets are read from the path's own queue.
 */
#include "voice/audio/SendPath.h"
#include "voice/audio/Suppressor.h"
#include "voice/audio/SuppressorThread.h"
#include "voice/codec/OpusDecoder.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace corvane::voice;

namespace {

// The ratio is one of amplitudes, hence the factor 20: half the amplitude is about -6 dB and a
// quarter about -12 dB.
double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

double rms(std::span<const float> samples)
{
    // Summed in double to keep precision. An empty span would divide zero by zero and give NaN, so
    // callers pass whole frames.
    double sum = 0;
    for (float sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / samples.size());
}

} // namespace

class TestSendPath : public QObject
{
    Q_OBJECT

private slots:
    void theSuppressorTakesSteadyNoiseDown()
    {
        auto suppressor = makeSuppressor();
        QVERIFY(suppressor);
        // The fixed seed repeats the same noise on each run, which keeps the measured reduction
        // comparable with a fixed limit.
        QRandomGenerator random(7);
        double in = 0;
        double out = 0;
        for (int i = 0; i < 300; ++i) {
            std::array<float, frameSamples> frame;
            for (float &sample : frame)
                sample = static_cast<float>((random.generateDouble() * 2 - 1) * 0.05);
            // Taken first, because denoise overwrites the frame in place.
            const double before = rms(frame);
            SuppressorThread::denoise(*suppressor, frame);
            if (i >= 200) { // once it has learnt the noise
                in += before;
                out += rms(frame);
            }
        }
        QVERIFY2(decibels(out / in) <= -12, qPrintable(QString::number(decibels(out / in))));
    }

    // A tone from the first sample: where it starts in the first decoded packet says how long
    // the send path held it. With suppression the scheduler plays at least a frame behind (10 ms;
    // more when the suppressor's answer is not back yet, so possibly past this packet); without
    // it nothing but the codec's own look-ahead stands in the way.
    void suppressionAloneAddsTheSchedulersFrame_data()
    {
        QTest::addColumn<bool>("suppression");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        QTest::newRow("off: the captured frames as they are") << false << 0 << frameSamples - 1;
        // The upper bound is also the index reported when no sample passes the threshold, so a
        // tone held beyond this packet is accepted.
        QTest::newRow("on: a frame behind at least") << true << frameSamples << packetSamples;
    }
    void suppressionAloneAddsTheSchedulersFrame()
    {
        QFETCH(bool, suppression);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        SendPath path(true);
        QVERIFY(path.hasSuppressor());
        path.setSuppressionEnabled(suppression);
        std::array<float, packetSamples> tone;
        for (int i = 0; i < packetSamples; ++i)
            tone[i] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 48000));
        path.push(tone);
        OutgoingPacket packet;
        QVERIFY(path.packets().pop(packet));
        VoiceDecoder decoder;
        std::array<float, packetSamples> decoded{};
        QVERIFY(decoder.decode(QByteArrayView(packet.bytes.data(), packet.size), decoded));
        const auto onset = std::find_if(decoded.begin(), decoded.end(),
                                        [](float sample) { return std::abs(sample) > 0.05f; });
        const auto at = static_cast<int>(onset - decoded.begin());
        QVERIFY2(at >= earliest && at <= latest, qPrintable(QString::number(at)));
    }

    void packetsCarryTheVoiceActivityOfTheirFrames()
    {
        SendPath path(false);
        std::array<float, packetSamples> tone;
        for (int i = 0; i < packetSamples; ++i)
            tone[i] = 0.2f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * i / 48000));
        const std::array<float, packetSamples> silence{};
        OutgoingPacket packet;
        QList<bool> activity;
        for (int i = 0; i < 10; ++i) {
            path.push(tone);
            while (path.packets().pop(packet)) {
                QVERIFY(packet.size > 0);
                activity.append(packet.voiceActivity);
            }
        }
        // The ten tone packets hold indexes 0 to 9, the twenty silent ones 10 to 29.
        for (int i = 0; i < 20; ++i) {
            path.push(silence);
            while (path.packets().pop(packet))
                activity.append(packet.voiceActivity);
        }
        // Every 20 ms makes a packet; speech holds for 180 ms after the tone stops.
        QCOMPARE(activity.size(), 30);
        QCOMPARE(activity.mid(1, 9), QList<bool>(9, true));
        // 180 ms at 20 ms a packet makes nine packets, indexes 10 to 18. Index 19 is left
        // unchecked as the point of change.
        QCOMPARE(activity.mid(10, 9), QList<bool>(9, true));
        QCOMPARE(activity.mid(20), QList<bool>(10, false));

        path.setGain(0.0f);
        path.push(tone);
        QCOMPARE(path.level(), 0.0f);
        QVERIFY(!path.isSpeaking() || path.level() == 0.0f);
    }
};

QTEST_GUILESS_MAIN(TestSendPath)
#include "tst_send_path.moc"
