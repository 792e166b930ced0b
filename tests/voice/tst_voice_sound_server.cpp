#include "tests/voice/sound/MouthToEar.h"
#include "tests/voice/sound/SoundServer.h"

#include <QStringList>
#include <QTest>

using namespace corvane::test;

// Two people talking through the service's relay with the real audio engine on a private
// PulseAudio: a spoken sample with noise goes into Ada's microphone and comes out of Bora's
// speaker. The bounds are loose for a shared, slow machine; bench_voice_call measures the same
// call against the targets.
class TestVoiceSoundServer : public QObject
{
    Q_OBJECT

private slots:
    void spokenSampleIsHeardSoonAndCleaned()
    {
        SoundServer server;
        if (!server.start())
            QSKIP(qPrintable(QStringLiteral("no sound server to talk through: ") +
                             server.errorString()));
        server.useInThisProcess();

        MouthToEarFigures figures = measureMouthToEar(server);
        QVERIFY2(figures.error.isEmpty(), qPrintable(figures.error));
        report(figures);
        // A loaded machine can hand the suppressor's frames back late, and late frames pass
        // raw: a call that misses the bounds is made once more before the test says so.
        if (!missedBounds(figures).isEmpty()) {
            qInfo("missed %s; once more", qPrintable(missedBounds(figures)));
            figures = measureMouthToEar(server);
            QVERIFY2(figures.error.isEmpty(), qPrintable(figures.error));
            report(figures);
        }
        const QString missed = missedBounds(figures);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
    }

private:
    static void report(const MouthToEarFigures &figures)
    {
        const auto &off = figures.suppressionOff;
        const auto &on = figures.suppressionOn;
        qInfo("mouth-to-ear delay: %.1f ms without suppression, %.1f ms with it", off.delayMs,
              on.delayMs);
        qInfo("noise in pauses: %.1f dBFS at the microphone, %.1f without suppression, %.1f with "
              "it (%.1f dB lower)",
              figures.mouthPauseDb, off.pauseDb, on.pauseDb, off.pauseDb - on.pauseDb);
        qInfo("noise in pauses as one energy: %.1f dB lower with suppression",
              off.pauseEnergyDb - on.pauseEnergyDb);
        qInfo("speech: %.1f dBFS at the microphone, %.1f without suppression, %.1f with it",
              figures.mouthSpeechDb, off.speechDb, on.speechDb);
    }

    // The bounds a call missed, named; empty when it kept them all.
    static QString missedBounds(const MouthToEarFigures &figures)
    {
        const auto &off = figures.suppressionOff;
        const auto &on = figures.suppressionOn;
        QStringList missed;
        // About 55 ms without suppression and 75 ms with it here, in either tree; the bound
        // leaves room for a loaded machine and still catches a buffer gone wrong.
        for (double delay : {off.delayMs, on.delayMs}) {
            if (!(delay > 0 && delay < 150))
                missed << QStringLiteral("a delay of %1 ms").arg(delay);
        }
        // The words stand out of the noise at the ear, and unsuppressed noise gets there too
        // (Opus takes a few dB off it).
        if (!(off.speechDb - off.pauseDb > 12))
            missed << QStringLiteral("speech out of the noise");
        if (!(off.pauseDb > figures.mouthPauseDb - 10))
            missed << QStringLiteral("unsuppressed noise at the ear");
        // Suppression takes the noise down and keeps the speech (near the microphone's level:
        // some runs lose a few dB of it either way, in concealed packets). Frames the
        // suppressor hands back late pass raw, so a loaded machine measures far less than the
        // bench's quiet one; without suppression the two runs differ by nothing.
        if (!(off.pauseDb - on.pauseDb >= 3))
            missed << QStringLiteral("3 dB less noise with suppression");
        if (!(on.speechDb > figures.mouthSpeechDb - 9))
            missed << QStringLiteral("speech kept with suppression");
        if (!(on.speechDb - on.pauseDb > off.speechDb - off.pauseDb))
            missed << QStringLiteral("speech further out of the noise with suppression");
        return missed.join(QStringLiteral(", "));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSoundServer)
#include "tst_voice_sound_server.moc"
