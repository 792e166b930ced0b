/*
 * Measures one voice call from the talker's microphone to the listener's speaker. External tools
 * build a spoken sample and a noisy copy of it: the clean one tells where speech and pauses lie,
 * the noisy one is played into the call. Two signed-in callers join the same channel, then two
 * passes, suppression off and on, each play and record, split the recording into its two channels,
 * align them by the delay found and fill in the levels. Errors travel as strings, an empty one
 * meaning success, and the first failure ends the measurement with the figures gathered so far.
 */
#include "tests/voice/sound/MouthToEar.h"

#include "tests/core/live/LiveClient.h"
#include "tests/core/live/LiveService.h"
#include "tests/core/live/ResidentMemory.h"
#include "tests/voice/sound/SignalMeasures.h"
#include "tests/voice/sound/SoundServer.h"
#include "voice/audio/QtAudioEngine.h"
#include "voice/room/MediaRoom.h"
#include "voice/session/VoiceSession.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

namespace corvane::test {

namespace {

constexpr int sampleRate = 48000;
constexpr int recordRate = 16000;
// The noise alone before the first word: the suppressor learns it in the first second, and the
// pause measured after that is the steady state a listener hears.
constexpr double leadSeconds = 1.6;
// Must stay below leadSeconds by more than the 200 ms that speechWindowsOf keeps clear of speech,
// or the lead yields no pause windows. Here about 1.6 - 1.0 - 0.2 = 0.4 s of it is left.
constexpr double settleSeconds = 1.0;
// Bounds the lag search and also sets how long the recording runs on after the sample, so the two
// stay in step.
constexpr int maxDelayMs = 500;

// Waits for `done` in a running event loop. QTest::qWaitFor sleeps 10 ms between its looks, and
// the sockets of the call wait with it: over a call that sleep is heard as delay.
template<typename Predicate>
bool waitInEventLoop(Predicate done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the context object, so a shot still pending when the wait ends early is dropped
    // with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    // Asked once more because the loop also ends on the timeout; a condition met at the last
    // moment still counts. The predicate therefore runs several times and must bear that.
    return done();
}

// Runs a sound tool to its end; the error names it and says what it printed.
QString run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return program + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    // This wait blocks without an event loop, which is fine for making the sample, as no call is
    // running yet. A tool that does not start, takes over 30 s, crashes or returns nonzero takes
    // the error path.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
}

// Picks one channel out of interleaved 16-bit samples and scales it to -1 up to just under 1, so
// 16384 becomes 0.5. In stereo, channel 1 of frame 3 is sample 3 * 2 + 1 = 7. A file that cannot
// be opened gives an empty vector, and an incomplete last frame is dropped.
std::vector<float> readPcm(const QString &path, int channels, int channel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype frames = bytes.size() / 2 / channels;
    std::vector<float> result(frames);
    for (qsizetype i = 0; i < frames; ++i)
        result[i] = samples[i * channels + channel] / 32768.0f;
    return result;
}

// The spoken sample, clean (for where it speaks) and with noise (what is played), as raw
// 16-bit mono at 48 kHz. espeak-ng's voice and sox's seeded noise make the same files each run.
QString makeSample(const QString &dir)
{
    const QString speech = dir + QStringLiteral("/speech.wav");
    const QString clean = dir + QStringLiteral("/clean.raw");
    const QString noise = dir + QStringLiteral("/noise.raw");
    const QString noisy = dir + QStringLiteral("/noisy.raw");
    // Raw files carry no header, so sox needs these options before each raw file it reads or
    // writes.
    const QStringList raw{QStringLiteral("-t"),        QStringLiteral("raw"), QStringLiteral("-r"),
                          QString::number(sampleRate), QStringLiteral("-c"),  QStringLiteral("1"),
                          QStringLiteral("-b"),        QStringLiteral("16"),  QStringLiteral("-e"),
                          QStringLiteral("signed")};
    QString error = run(QStringLiteral("espeak-ng"),
                        {QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("en"),
                         QStringLiteral("-s"), QStringLiteral("165"), QStringLiteral("-w"), speech,
                         QStringLiteral("<speak>Hello from the voice room. <break time=\"900ms\"/> "
                                        "The fan behind me should stay quiet.</speak>")});
    if (error.isEmpty())
        error = run(QStringLiteral("sox"),
                    QStringList{QStringLiteral("-D"), speech} + raw +
                        QStringList{clean, QStringLiteral("pad"), QString::number(leadSeconds),
                                    QStringLiteral("1.2")});
    // Bytes to samples, two bytes each. The noise is made exactly this many samples long, so it
    // covers the lead and the tail as well as the words. If an earlier step failed, the value goes
    // unused.
    const qsizetype length = QFileInfo(clean).size() / 2;
    if (error.isEmpty())
        error = run(
            QStringLiteral("sox"),
            QStringList{QStringLiteral("-R"), QStringLiteral("-D"), QStringLiteral("-n")} + raw +
                QStringList{
                    noise, QStringLiteral("synth"), QString::number(length) + QStringLiteral("s"),
                    QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.05")});
    // The explicit volume of 1 on both inputs stops sox from scaling each down by the number of
    // inputs, so speech in the mix keeps the level it has in the clean file.
    if (error.isEmpty())
        error = run(QStringLiteral("sox"),
                    QStringList{QStringLiteral("-D"), QStringLiteral("-m"), QStringLiteral("-v"),
                                QStringLiteral("1")} +
                        raw + QStringList{clean, QStringLiteral("-v"), QStringLiteral("1")} + raw +
                        QStringList{noise} + raw + QStringList{noisy});
    return error;
}

// One of the demo's people signed in, with the real audio engine and a voice session.
struct Caller
{
    Caller(LiveService &service, const QString &name, const QString &microphone,
           const QString &speaker)
        : client(service)
    {
        signedIn = client.signIn(name);
        // The devices are chosen before the session exists and before anyone joins, so the first
        // join already finds the right ones.
        client.stores->settings.setMicDeviceId(microphone);
        client.stores->settings.setOutputDeviceId(speaker);
        session = std::make_unique<voice::VoiceSession>(
            voice::VoiceSession::Collaborators{*client.stores,
                                               *client.api,
                                               client.sessionStorage,
                                               [](const QString &key) { return key; },
                                               {},
                                               &engine});
    }
    // The session was given pointers to the engine and to parts of the client, so it has to go
    // before them. Its place as last member gives the same order.
    ~Caller() { session.reset(); }
    bool join(const QString &serverId, const QString &channelId)
    {
        auto channels = client.api->serverApi.getChannels(serverId);
        auto members = client.api->serverApi.getMembers(serverId);
        // Both requests are already under way when the first is waited for. Their results go into
        // the stores before the session is asked to join.
        if (!finishes(channels) || !finishes(members) || !channels.result().ok() ||
            !members.result().ok())
            return false;
        client.stores->server.setChannels(serverId, channels.result().value());
        client.stores->server.setMembers(serverId, members.result().value());
        QFuture<bool> joined = session->joinVoiceChannel(channelId);
        // A cancelled future may hold no result, so that is checked before result() is read.
        // Joining alone is not enough: without an enabled microphone the sample would not be sent.
        return finishes(joined) && !joined.isCanceled() && joined.result() &&
               QTest::qWaitFor([this] { return session->isMicrophoneEnabled(); }, 10000);
    }

    LiveClient client;
    bool signedIn = false;
    voice::QtAudioEngine engine;
    std::unique_ptr<voice::VoiceSession> session;
};

// Plays the noisy sample into the talker's microphone while recording the room; the recording
// is raw 16-bit stereo at 16 kHz.
QString playAndRecord(const SoundServer &server, const QString &sample, const QString &recording)
{
    const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
    if (pacat.isEmpty())
        return QStringLiteral("pacat is not installed (scripts/setup.sh installs it)");
    QProcess recorder;
    recorder.setProcessEnvironment(server.clientEnvironment());
    recorder.setStandardOutputFile(recording);
    recorder.start(pacat,
                   {QStringLiteral("--record"), QStringLiteral("-d"),
                    QStringLiteral("room.monitor"), QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(recordRate),
                    QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    // The room's silence arriving says the recording runs, so the sample's start is in it.
    if (!waitInEventLoop([&] { return QFileInfo(recording).size() > 0; }, 10000))
        return QStringLiteral("the room could not be recorded: ") +
               QString::fromLocal8Bit(recorder.readAllStandardError());
    QProcess player;
    player.setProcessEnvironment(server.clientEnvironment());
    player.setStandardInputFile(sample);
    player.start(pacat,
                 {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("mouth"),
                  QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--rate=%1").arg(sampleRate), QStringLiteral("--channels=1"),
                  QStringLiteral("--latency-msec=20")});
    // Playback takes as long as the sample lasts: 576000 bytes are 288000 samples, or 6000 ms. The
    // 10 s on top allow for starting and draining the player.
    const qint64 sampleMs = QFileInfo(sample).size() / 2 * 1000 / sampleRate;
    // The callers and the service live in this process, so the event loop has to keep running
    // while the sample plays.
    const bool played = waitInEventLoop([&] { return player.state() == QProcess::NotRunning; },
                                        int(sampleMs) + 10000);
    // The sample's end, and after it the longest delay measured, reach the recording.
    const qint64 enough = QFileInfo(recording).size() + qint64(maxDelayMs) * recordRate / 1000 * 4;
    const bool recorded =
        waitInEventLoop([&] { return QFileInfo(recording).size() >= enough; }, 10000);
    // The recorder runs until it is told to stop; waiting for its exit lets it finish writing
    // before the file is read.
    recorder.terminate();
    recorder.waitForFinished(5000);
    if (!recorded)
        return QStringLiteral("the room's recording stopped");
    if (!played || player.exitCode() != 0)
        return QStringLiteral("the sample could not be played: ") +
               QString::fromLocal8Bit(player.readAllStandardError());
    return {};
}

} // namespace

MouthToEarFigures measureMouthToEar(SoundServer &server)
{
    MouthToEarFigures figures;
    const QString dir = server.workDir();
    figures.error = makeSample(dir);
    if (!figures.error.isEmpty())
        return figures;

    // Declared before the callers, which are built on it, so it is destroyed after them.
    LiveService service;
    if (!service.isRunning()) {
        figures.error = QStringLiteral("the service did not start: ") + service.errorString();
        return figures;
    }
    const QString studio = service.serverId(QStringLiteral("Corvane Studio"));
    const QString lounge = service.channelId(QStringLiteral("Lounge"));
    // The two use different devices: the sample enters at Ada's microphone and is measured at
    // Bora's output, and Ada's own output stays off the device measured as the ear.
    Caller ada(service, QStringLiteral("ada"), QStringLiteral("mouth_mic"),
               QStringLiteral("quiet"));
    Caller bora(service, QStringLiteral("bora"), QStringLiteral("quiet_mic"),
                QStringLiteral("ear"));
    if (!ada.signedIn || !bora.signedIn) {
        figures.error = QStringLiteral("the demo people could not sign in");
        return figures;
    }
    // Suppression is off during both joins, so the memory figures are taken in that state; the
    // loop below sets it anew for each pass.
    ada.client.stores->settings.setNoiseSuppressionEnabled(false);
    figures.residentBeforeJoinKiB = residentKiB();
    if (!ada.join(studio, lounge)) {
        figures.error = QStringLiteral("Ada could not join the Lounge with her microphone");
        return figures;
    }
    figures.residentAfterFirstJoinKiB = residentKiB();
    // The room is looked at only after the join succeeded. Waiting for one remote participant
    // makes sure that Bora's side knows of Ada before anything is played.
    if (!bora.join(studio, lounge) ||
        !QTest::qWaitFor([&] { return bora.session->room()->remoteParticipants().size() == 1; },
                         10000)) {
        figures.error = QStringLiteral("Bora could not join Ada in the Lounge");
        return figures;
    }
    figures.residentAfterSecondJoinKiB = residentKiB();

    const std::vector<float> clean = readPcm(dir + QStringLiteral("/clean.raw"), 1, 0);
    const SpeechWindows windows =
        speechWindowsOf(clean, sampleRate, int(settleSeconds * sampleRate));
    // 320 samples at 16 kHz last 20 ms, like the 960 at 48 kHz in the clean file, so window
    // numbers found there hold for the recording too.
    const int recordWindow = recordRate / 50;
    for (bool suppression : {false, true}) {
        ada.client.stores->settings.setNoiseSuppressionEnabled(suppression);
        const QString recording =
            dir + (suppression ? QStringLiteral("/room-on.raw") : QStringLiteral("/room-off.raw"));
        figures.error = playAndRecord(server, dir + QStringLiteral("/noisy.raw"), recording);
        if (!figures.error.isEmpty())
            return figures;
        const std::vector<float> mouth = readPcm(recording, 2, 0);
        const std::vector<float> ear = readPcm(recording, 2, 1);
        // The noise starts with the sample's first frame, so the onset marks the start of the
        // sample and not of the first word. The window offsets below rely on this.
        const qsizetype onset = onsetOf(mouth, 0.001f);
        if (onset < 0) {
            figures.error = QStringLiteral("the sample did not reach the microphone");
            return figures;
        }
        // The clean length at the recording's rate: 288000 samples become 96000. The ear's span is
        // not cut to it, which leaves the later part needed for comparing at a lag.
        const qsizetype length = qsizetype(clean.size()) * recordRate / sampleRate;
        const auto spoken = std::span<const float>(mouth).subspan(
            onset, std::min<qsizetype>(length, qsizetype(mouth.size()) - onset));
        const int delay = delayOf(spoken, std::span<const float>(ear).subspan(onset),
                                  maxDelayMs * recordRate / 1000);
        MouthToEarFigures::Pass &pass =
            suppression ? figures.suppressionOn : figures.suppressionOff;
        pass.delayMs = delay * 1000.0 / recordRate;
        // The ear is read later by the delay. With an onset of 1600 and a delay of 2400 samples
        // (150 ms), window 50 starts at 1600 + 2400 + 50 * 320 = 20000, while at the mouth it
        // starts at 17600.
        pass.pauseDb = medianLevelOf(ear, windows.pauses, recordWindow, onset + delay);
        pass.pauseEnergyDb = levelOf(ear, windows.pauses, recordWindow, onset + delay);
        pass.speechDb = levelOf(ear, windows.speech, recordWindow, onset + delay);
        // Both passes write the mouth's figures, so the ones returned come from the second.
        figures.mouthPauseDb = medianLevelOf(mouth, windows.pauses, recordWindow, onset);
        figures.mouthSpeechDb = levelOf(mouth, windows.speech, recordWindow, onset);
    }
    return figures;
}

} // namespace corvane::test
