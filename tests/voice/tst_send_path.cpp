#include "voice/audio/SendPath.h"
#include "voice/audio/Suppressor.h"
#include "voice/audio/SuppressorThread.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace corvane::voice;

namespace {

double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

double rms(std::span<const float> samples)
{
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
        QRandomGenerator random(7);
        double in = 0;
        double out = 0;
        for (int i = 0; i < 300; ++i) {
            std::array<float, frameSamples> frame;
            for (float &sample : frame)
                sample = static_cast<float>((random.generateDouble() * 2 - 1) * 0.05);
            const double before = rms(frame);
            SuppressorThread::denoise(*suppressor, frame);
            if (i >= 200) { // once it has learnt the noise
                in += before;
                out += rms(frame);
            }
        }
        QVERIFY2(decibels(out / in) <= -12, qPrintable(QString::number(decibels(out / in))));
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
        for (int i = 0; i < 20; ++i) {
            path.push(silence);
            while (path.packets().pop(packet))
                activity.append(packet.voiceActivity);
        }
        // Every 20 ms makes a packet; speech holds for 180 ms after the tone stops.
        QCOMPARE(activity.size(), 30);
        QCOMPARE(activity.mid(1, 9), QList<bool>(9, true));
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
