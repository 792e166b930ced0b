#pragma once

#include <QList>

#include <span>

namespace corvane::test {

// Where a spoken sample speaks and where it pauses, as 20 ms windows of the clean recording.
struct SpeechWindows
{
    int windowSamples = 0;
    QList<int> speech; // windows whose level says speech
    QList<int> pauses; // windows well away from any speech, after the first `settle` samples
};

// Speech: a window louder than -34 dBFS. A pause: quieter than -60 dBFS and at least 200 ms
// from speech, so neither the suppressor's release nor a word's tail counts as a pause.
SpeechWindows speechWindowsOf(std::span<const float> clean, int sampleRate, int settleSamples);

// The lag (in samples, 0 to maxLag) at which `later` best repeats `earlier`: the largest
// normalised cross-correlation, found on a fourfold decimated signal first and then refined
// around it at the full rate.
int delayOf(std::span<const float> earlier, std::span<const float> later, int maxLag);

// The RMS level in dBFS of the given windows of `signal`, each shifted by `offset` samples.
double levelOf(std::span<const float> signal, const QList<int> &windows, int windowSamples,
               qsizetype offset);

// The median of the windows' own RMS levels in dBFS: the level most of them have, so a few
// windows let through raw (a suppressor frame back late on a busy machine) do not decide it.
double medianLevelOf(std::span<const float> signal, const QList<int> &windows, int windowSamples,
                     qsizetype offset);

// The first sample louder than `threshold` (the moment a sink's silence ends), or -1.
qsizetype onsetOf(std::span<const float> signal, float threshold);

} // namespace corvane::test
