#include "voice/audio/FrameScheduler.h"

#include <QTest>

#include <vector>

using namespace corvane::voice;

namespace {

// The scheduler with the suppressor's side played by the test: a denoised frame is the raw one
// with its samples negated, so every played frame tells whether it came back denoised. Frame n
// of the input holds the value n + 1 throughout.
struct Bench
{
    DenoiseRing out;
    DenoiseRing back;
    FrameScheduler scheduler{out, back};
    quint32 captured = 0;
    std::vector<float> played;

    // One 10 ms frame in, in blocks of 128 as an audio device gives them.
    void capture()
    {
        std::array<float, frameSamples> in;
        in.fill(float(++captured));
        std::array<float, frameSamples> result{};
        for (int offset = 0; offset < frameSamples; offset += 128) {
            const int count = std::min(128, frameSamples - offset);
            scheduler.process(std::span<const float>(in).subspan(offset, count),
                              std::span<float>(result).subspan(offset, count));
        }
        played.insert(played.end(), result.begin(), result.end());
    }
    // Answers every frame out, or only the first `count`.
    int answer(int count = 1000)
    {
        DenoiseFrame frame;
        int answered = 0;
        while (answered < count && out.pop(frame)) {
            for (float &sample : frame.samples)
                sample = -sample;
            back.push(frame);
            ++answered;
        }
        return answered;
    }
    // The frames played, one value per frame: +n raw frame n, -n denoised, 0 silence.
    QList<int> frames() const
    {
        QList<int> result;
        for (std::size_t i = 0; i < played.size(); i += frameSamples) {
            // A frame may start within a block; read each frame at its end.
            result.append(int(played[i + frameSamples - 1]));
        }
        return result;
    }
};

} // namespace

class TestFrameScheduler : public QObject
{
    Q_OBJECT

private slots:
    void answeredFramesPlayDenoisedOneFrameBehind()
    {
        Bench bench;
        for (int i = 0; i < 5; ++i) {
            bench.capture();
            bench.answer();
        }
        QCOMPARE(bench.frames(), (QList<int>{0, -1, -2, -3, -4}));
    }

    void aBlockedSuppressorIsReplacedByRawFramesInOrder()
    {
        Bench bench;
        // Ten frames (100 ms) without an answer: each plays raw once two newer ones are in.
        for (int i = 0; i < 10; ++i)
            bench.capture();
        // The suppressor wakes up and answers everything at once: the late ones are dropped,
        // the rest play denoised, and nothing is played twice or out of order.
        bench.answer();
        for (int i = 0; i < 6; ++i) {
            bench.capture();
            bench.answer();
        }
        const QList<int> frames = bench.frames();
        // Frames 7 to 10 found six out and went raw.
        QCOMPARE(frames.mid(0, 10), (QList<int>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(frames.mid(10), (QList<int>{8, 9, 10, -11, -12, -13}));
        QCOMPARE(bench.scheduler.counters().late, quint64(6));
    }

    void framesBeyondSixOutPassRaw()
    {
        Bench bench;
        for (int i = 0; i < 9; ++i)
            bench.capture();
        QCOMPARE(bench.scheduler.pending(), FrameScheduler::maxPendingFrames);
        // Frames 7 to 9 were never sent out.
        QCOMPARE(bench.answer(), 6);
        bench.capture();
        QCOMPARE(bench.frames().last(), 7);
        QCOMPARE(bench.scheduler.pending(), 1);
    }

    void switchedOffEveryFramePassesRaw()
    {
        Bench bench;
        bench.scheduler.setEnabled(false);
        for (int i = 0; i < 4; ++i)
            bench.capture();
        QCOMPARE(bench.answer(), 0);
        QCOMPARE(bench.frames(), (QList<int>{0, 1, 2, 3}));
        // Switched on mid-stream: no gap and no repeat, the next frames denoised.
        bench.scheduler.setEnabled(true);
        for (int i = 0; i < 3; ++i) {
            bench.capture();
            bench.answer();
        }
        QCOMPARE(bench.frames().mid(4), (QList<int>{4, -5, -6}));
    }
};

QTEST_GUILESS_MAIN(TestFrameScheduler)
#include "tst_frame_scheduler.moc"
