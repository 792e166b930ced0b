// A channel of 50 000 messages in the service, read through the program's own client and
// channel view: open it, then page through all of it upwards as the view does when it nears the
// top. Prints, per page, the time from the service's answer to the rows inserted (and the whole
// round trip); the resident memory with every message loaded; and the frame times while
// flinging the view under the software renderer. The demo's own channel (240 messages) comes
// first, for comparison.
//
// The service runs in a child process (this program again, with --serve), so the memory
// figures are the client's alone. Frames are timed from the scroll step to the frame on screen,
// without the offscreen platform's 5 ms pause before each update.
//
//   bench_timeline [MESSAGES]   (default 50000; each channel in a process of its own)

#include "messaging/channel/ChannelViewModel.h"
#include "tests/core/live/ResidentMemory.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kDemoChannelMessages = 240;

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

double msSince(const QElapsedTimer &clock, qint64 atNs)
{
    return double(clock.nsecsElapsed() - atNs) / 1e6;
}

struct Figures
{
    int rows = 0;
    QList<double> answerToRowsMs;
    QList<double> roundTripMs;
    qint64 rssBeforeKiB = 0;
    qint64 rssKiB = 0;
    QList<double> frameMs;
    QString error;
};

// The child: the service with the demo data and `count` messages in "general"; prints
// "ready <port>" once it listens, and ends when its input closes (the parent is gone).
int serve(int count)
{
    LiveService service;
    const QString general = service.channelId(QStringLiteral("general"));
    if (!service.isRunning() || general.isEmpty() ||
        (count > kDemoChannelMessages &&
         !service.addChannelHistory(general, count - kDemoChannelMessages))) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready %u\n", unsigned(service.port()));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte = 0;
        if (::read(0, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

// The service in a child process, stopped with this object.
struct ChildService
{
    QProcess process;
    quint16 port = 0;

    bool start(int count)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--serve"), QString::number(count)});
        if (!process.waitForStarted())
            return false;
        while (process.waitForReadyRead(300000)) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("ready "))
                    port = quint16(line.mid(6).toUInt());
                if (port != 0 || line == "failed")
                    return port != 0;
            }
        }
        return false;
    }
    ~ChildService()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

// Pages through the whole channel and flings the view; `count` messages in "general".
Figures run(int count)
{
    Figures figures;
    ChildService service;
    if (!service.start(count)) {
        figures.error = QStringLiteral("the service did not start");
        return figures;
    }
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(service.port));
    RecordingVoice voice;
    LiveApp app{ServiceEndpoints{origin, origin}, false};
    app.voice = &voice;
    app.build();
    shell::AppContext &context = *app.context;
    figures.rssBeforeKiB = residentKiB();
    if (!app.signIn(QStringLiteral("ada"))) {
        figures.error = QStringLiteral("ada could not sign in");
        return figures;
    }
    messaging::ChannelViewModel &model = *context.channelView();
    messaging::TimelineModel &rows = *model.timeline();
    ShownChannelView shown;
    if (!shown.show(context, QSize(900, 640)) || !finishes(context.mainView()->start(), 30000)) {
        figures.error = shown.error;
        return figures;
    }
    if (!QTest::qWaitFor([&] { return rows.count() > 0 && !model.loading(); }, 30000)) {
        figures.error = QStringLiteral("the channel did not open");
        return figures;
    }

    // The answer of a page is the moment the network hands its reply over; the rows are in
    // when the model says so.
    QElapsedTimer clock;
    clock.start();
    qint64 answeredNs = -1;
    qint64 askedNs = -1;
    QObject::connect(&context.network(), &QNetworkAccessManager::finished, &model,
                     [&](QNetworkReply *reply) {
                         if (reply->url().path().endsWith(QStringLiteral("/messages")))
                             answeredNs = clock.nsecsElapsed();
                     });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, &model, [&] {
        if (answeredNs >= 0)
            figures.answerToRowsMs.append(msSince(clock, answeredNs));
        if (askedNs >= 0)
            figures.roundTripMs.append(msSince(clock, askedNs));
        answeredNs = askedNs = -1;
    });
    while (model.hasMore()) {
        const int before = rows.count();
        askedNs = clock.nsecsElapsed();
        model.loadOlder();
        if (!QTest::qWaitFor([&] { return rows.count() > before && !model.loading(); }, 30000)) {
            figures.error = QStringLiteral("a page did not arrive after %1 rows").arg(before);
            return figures;
        }
    }
    figures.rows = rows.count();

    // A fling: 600 frames of 90 px upwards from the newest message, each frame drawn before the
    // next step.
    auto *list = findItem(shown.view, QStringLiteral("timeline"));
    if (!list) {
        figures.error = QStringLiteral("the timeline is not in the view");
        return figures;
    }
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QElapsedTimer frame;
    int steps = 0;
    QObject::connect(&shown.window, &QQuickWindow::frameSwapped, &shown.window, [&] {
        if (steps > 0)
            figures.frameMs.append(double(frame.nsecsElapsed()) / 1e6);
        if (++steps > 600)
            return;
        frame.start();
        list->setProperty("contentY", list->property("contentY").toDouble() - 90);
        shown.window.requestUpdate();
    });
    shown.window.requestUpdate();
    if (!QTest::qWaitFor([&] { return steps > 600; }, 120000))
        figures.error = QStringLiteral("the fling stopped after %1 frames").arg(steps);
    figures.rssKiB = residentKiB();
    return figures;
}

void report(const char *name, int count, const Figures &f)
{
    if (!f.error.isEmpty()) {
        std::printf("%s (%d messages): failed: %s\n", name, count, qPrintable(f.error));
        return;
    }
    std::printf("%s (%d messages): %d rows, pages %lld, answer to rows median %.2f ms, p95 "
                "%.2f ms, last %.2f ms; round trip median %.2f ms, p95 %.2f ms\n",
                name, count, f.rows, static_cast<long long>(f.answerToRowsMs.size()),
                percentile(f.answerToRowsMs, 0.5), percentile(f.answerToRowsMs, 0.95),
                f.answerToRowsMs.isEmpty() ? 0.0 : f.answerToRowsMs.last(),
                percentile(f.roundTripMs, 0.5), percentile(f.roundTripMs, 0.95));
    const auto within =
        std::count_if(f.frameMs.cbegin(), f.frameMs.cend(), [](double ms) { return ms <= 16.0; });
    std::printf("%s: frames %lld, median %.2f ms, p95 %.2f ms, within 16 ms %.1f %%\n", name,
                static_cast<long long>(f.frameMs.size()), percentile(f.frameMs, 0.5),
                percentile(f.frameMs, 0.95),
                f.frameMs.isEmpty() ? 0.0 : 100.0 * double(within) / double(f.frameMs.size()));
    std::printf("%s: resident memory %.1f MB with everything loaded (%.1f MB before signing "
                "in; the service runs in another process)\n",
                name, double(f.rssKiB) / 1024.0, double(f.rssBeforeKiB) / 1024.0);
}

// Each channel is measured in a process of its own, so neither inherits the other's memory.
int measureApart(int count)
{
    QProcess measure;
    measure.setProcessChannelMode(QProcess::ForwardedChannels);
    measure.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--measure"), QString::number(count)});
    return measure.waitForFinished(-1) ? measure.exitCode() : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const auto mode = [&](const char *name) {
        return argc > 2 && std::strcmp(argv[1], name) == 0;
    };
    if (mode("--serve")) {
        QCoreApplication app(argc, argv);
        return serve(std::atoi(argv[2]));
    }
    if (!mode("--measure")) {
        QCoreApplication app(argc, argv);
        const int count = argc > 1 ? std::max(kDemoChannelMessages, std::atoi(argv[1])) : 50000;
        const int demo = measureApart(kDemoChannelMessages);
        return measureApart(count) | demo;
    }
    qputenv("QT_QUICK_BACKEND", "software");
    // The offscreen platform waits 5 ms before every requested update: idle time, not work.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = std::max(kDemoChannelMessages, std::atoi(argv[2]));
    const Figures figures = run(count);
    report(count == kDemoChannelMessages ? "demo channel" : "busy channel", count, figures);
    std::fflush(stdout);
    return figures.error.isEmpty() ? 0 : 1;
}
