// The memory five queued 20-megapixel photos cost: the resident memory of the process idle with
// an empty queue, then once the five are in the queue with their thumbnails decoded. Prints one
// line per figure; the target is under 20 MB over the idle figure.
//
//   bench_attachment_queue [PICTURES]   (default 5)

#include "messaging/attachments/AttachmentQueue.h"
#include "tests/core/live/ResidentMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>

using namespace corvane;
using corvane::test::residentKiB;

namespace {

// A 5472 x 3648 photo-like picture (gradients and shapes, so it does not compress to nothing).
bool writePhoto(const QString &path, int seed)
{
    QImage image(5472, 3648, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor::fromHsv(seed * 50 % 360, 180, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 50 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37 + seed) % 360, 150, 200, 120));
        painter.drawEllipse(QPoint((i * 977) % image.width(), (i * 613) % image.height()),
                            60 + i % 200, 40 + i % 150);
    }
    painter.end();
    return image.save(path, "JPEG", 90);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int pictures = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QTemporaryDir folder;
    QList<QUrl> files;
    for (int i = 0; i < pictures; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        if (!writePhoto(path, i)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        files.append(QUrl::fromLocalFile(path));
    }
    messaging::AttachmentQueue queue([](int) {}, [](const QString &key) { return key; });
    malloc_trim(0);
    const qint64 idle = residentKiB();

    QElapsedTimer timer;
    timer.start();
    queue.addUrls(files);
    const bool decoded = QTest::qWaitFor(
        [&] {
            for (int row = 0; row < queue.count(); ++row) {
                if (queue.index(row)
                        .data(messaging::AttachmentQueue::ThumbnailRole)
                        .value<QImage>()
                        .isNull())
                    return false;
            }
            return true;
        },
        120000);
    const qint64 elapsed = timer.elapsed();
    malloc_trim(0);
    const qint64 queued = residentKiB();
    std::printf("pictures queued: %d of 20 megapixels (%s)\n", queue.count(),
                decoded ? "thumbnails decoded" : "thumbnails missing");
    std::printf("time to all thumbnails: %lld ms\n", elapsed);
    std::printf("resident memory idle: %.1f MB\n", idle / 1024.0);
    std::printf("resident memory queued: %.1f MB (%.1f MB over idle)\n", queued / 1024.0,
                (queued - idle) / 1024.0);
    return decoded ? 0 : 1;
}
