/*
 * Turns mono float samples into levels, windows and delays, keeping no state between calls.
 * speechWindowsOf sorts the clean sample into window numbers, which levelOf and medianLevelOf then
 * apply to another signal, even at another rate, as long as a window lasts the same time. onsetOf
 * and delayOf supply the offset that lines the two up.
 */
#include "tests/voice/sound/SignalMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::test {

namespace {

double dbOf(double meanSquare)
{
    // The floor keeps silence finite: a mean square of 0 counts as 1e-12, which gives -120 dB.
    return 10.0 * std::log10(std::max(meanSquare, 1e-12));
}

double correlationAt(std::span<const float> a, std::span<const float> b, int lag)
{
    // `a` against `b` shifted by lag, normalised by both energies over the overlap.
    const qsizetype count = std::min<qsizetype>(a.size(), qsizetype(b.size()) - lag);
    // A lag past the end of `b` leaves no overlap, and the signed arithmetic above makes the count
    // negative instead of wrapping.
    if (count <= 0)
        return 0;
    double product = 0, energyA = 0, energyB = 0;
    for (qsizetype i = 0; i < count; ++i) {
        product += double(a[i]) * b[i + lag];
        energyA += double(a[i]) * a[i];
        energyB += double(b[i + lag]) * b[i + lag];
    }
    return energyA > 0 && energyB > 0 ? product / std::sqrt(energyA * energyB) : 0;
}

std::vector<float> decimated(std::span<const float> signal, int factor)
{
    std::vector<float> result(signal.size() / factor);
    for (size_t i = 0; i < result.size(); ++i) {
        float sum = 0;
        for (int k = 0; k < factor; ++k)
            sum += signal[i * factor + k];
        result[i] = sum / factor;
    }
    return result;
}

int bestLag(std::span<const float> a, std::span<const float> b, int from, int to)
{
    int best = from;
    // A normalised correlation is never below -1, so the first lag tried replaces this. The strict
    // comparison keeps the smallest lag on a tie.
    double bestValue = -2;
    for (int lag = std::max(0, from); lag <= to; ++lag) {
        const double value = correlationAt(a, b, lag);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    return best;
}

} // namespace

SpeechWindows speechWindowsOf(std::span<const float> clean, int sampleRate, int settleSamples)
{
    SpeechWindows result;
    result.windowSamples = sampleRate / 50;
    const int count = int(clean.size() / result.windowSamples);
    std::vector<double> level(count);
    for (int w = 0; w < count; ++w) {
        double sum = 0;
        for (int i = 0; i < result.windowSamples; ++i) {
            const double sample = clean[w * result.windowSamples + i];
            sum += sample * sample;
        }
        level[w] = dbOf(sum / result.windowSamples);
    }
    constexpr int margin = 10; // windows of 20 ms: 200 ms
    for (int w = 0; w < count; ++w) {
        if (level[w] > -34) {
            result.speech.append(w);
            continue;
        }
        // A level between the two limits puts the window in neither list. With 960 samples a
        // window and 48000 to settle, window 50 is the first that can be a pause.
        if (level[w] > -60 || w * result.windowSamples < settleSamples)
            continue;
        bool nearSpeech = false;
        for (int n = std::max(0, w - margin); n <= std::min(count - 1, w + margin); ++n)
            nearSpeech = nearSpeech || level[n] > -34;
        if (!nearSpeech)
            result.pauses.append(w);
    }
    return result;
}

int delayOf(std::span<const float> earlier, std::span<const float> later, int maxLag)
{
    constexpr int factor = 4;
    const std::vector<float> coarseA = decimated(earlier, factor);
    const std::vector<float> coarseB = decimated(later, factor);
    // A coarse step is 4 samples. For a true lag of 1234 the coarse search may settle on 308, or
    // 1232, and the fine one then tries 1224 to 1240.
    const int coarse = bestLag(coarseA, coarseB, 0, maxLag / factor) * factor;
    return bestLag(earlier, later, coarse - 2 * factor, std::min(maxLag, coarse + 2 * factor));
}

double levelOf(std::span<const float> signal, const QList<int> &windows, int windowSamples,
               qsizetype offset)
{
    double sum = 0;
    qsizetype count = 0;
    for (int w : windows) {
        const qsizetype start = offset + qsizetype(w) * windowSamples;
        for (qsizetype i = start; i < start + windowSamples; ++i) {
            // Samples outside the signal are not counted either, so a window cut off by the end is
            // averaged over what remains of it.
            if (i < 0 || i >= qsizetype(signal.size()))
                continue;
            sum += double(signal[i]) * signal[i];
            ++count;
        }
    }
    return count ? dbOf(sum / count) : dbOf(0);
}

double medianLevelOf(std::span<const float> signal, const QList<int> &windows, int windowSamples,
                     qsizetype offset)
{
    std::vector<double> levels;
    levels.reserve(windows.size());
    for (int w : windows)
        levels.push_back(levelOf(signal, {w}, windowSamples, offset));
    if (levels.empty())
        return dbOf(0);
    // Only the middle element needs its sorted place. With an even number it is the upper of the
    // two middle ones: -70, -68, -40 and -30 give -40.
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

qsizetype onsetOf(std::span<const float> signal, float threshold)
{
    const auto found = std::find_if(signal.begin(), signal.end(), [threshold](float sample) {
        return std::abs(sample) > threshold;
    });
    return found == signal.end() ? -1 : qsizetype(found - signal.begin());
}

} // namespace corvane::test
