// One call through a private PulseAudio between two people of the demo, each with the real
// audio engine, over the service's relay in this process: a spoken sample with noise played
// into the talker's microphone and recorded at the listener's speaker. Prints the mouth-to-ear
// delay (cross-correlation), the noise in the speech pauses with suppression off and on, the
// speech level, and the resident memory added by joining the room.
//
//   bench_voice_call [RUNS]   (default 3; the figures of each run, then the medians)

#include "tests/voice/sound/MouthToEar.h"
#include "tests/voice/sound/SoundServer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane::test;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> delayOff, delayOn, reduction, energyReduction, speechChange, firstJoin,
        secondJoin;
    // One server for the process: the sound backend stays connected to the first it reaches.
    SoundServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    server.useInThisProcess();
    for (int run = 0; run < runs; ++run) {
        const MouthToEarFigures f = measureMouthToEar(server);
        if (!f.error.isEmpty()) {
            std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(f.error));
            return 1;
        }
        std::printf("run %d: delay %.1f ms (suppression off) %.1f ms (on); pauses %.1f dBFS at the "
                    "microphone, %.1f off, %.1f on; speech %.1f at the microphone, %.1f off, "
                    "%.1f on; resident %lld KiB, +%lld joining, +%lld the second person\n",
                    run + 1, f.suppressionOff.delayMs, f.suppressionOn.delayMs, f.mouthPauseDb,
                    f.suppressionOff.pauseDb, f.suppressionOn.pauseDb, f.mouthSpeechDb,
                    f.suppressionOff.speechDb, f.suppressionOn.speechDb, f.residentBeforeJoinKiB,
                    f.residentAfterFirstJoinKiB - f.residentBeforeJoinKiB,
                    f.residentAfterSecondJoinKiB - f.residentAfterFirstJoinKiB);
        delayOff.push_back(f.suppressionOff.delayMs);
        delayOn.push_back(f.suppressionOn.delayMs);
        reduction.push_back(f.suppressionOff.pauseDb - f.suppressionOn.pauseDb);
        energyReduction.push_back(f.suppressionOff.pauseEnergyDb - f.suppressionOn.pauseEnergyDb);
        speechChange.push_back(f.suppressionOn.speechDb - f.suppressionOff.speechDb);
        firstJoin.push_back(double(f.residentAfterFirstJoinKiB - f.residentBeforeJoinKiB));
        secondJoin.push_back(double(f.residentAfterSecondJoinKiB - f.residentAfterFirstJoinKiB));
    }
    std::printf(
        "median of %d: mouth-to-ear %.1f ms without suppression, %.1f ms with it (target "
        "60); noise in pauses %.1f dB lower with suppression (target 12; %.1f dB as one energy, "
        "raw frames let through included), speech %+.1f dB; joining a room adds %.0f KiB resident "
        "(the first run's join starts the sound "
        "backend: %.0f KiB; %.0f KiB for a second person in the same process)\n",
        runs, median(delayOff), median(delayOn), median(reduction), median(energyReduction),
        median(speechChange), median(firstJoin), firstJoin.front(), median(secondJoin));
    return 0;
}
