// A channel of 50 000 messages in the service, read through the program's own client and
// channel view: open it, then page through all of it upwards as the view does when it nears the
// top. Prints, per page, the time from the service's answer to the rows inserted (and the whole
// round trip); the resident memory with every message loaded; and the frame times while
// flinging the view under the software renderer. The demo's own channel (240 messages) comes
// first, for comparison.
//
// The service runs in this process (as in the tests), so the memory figure holds its database
// too: it is an upper bound of the client's own, and the figure before signing in is printed
// beside it.
//
//   bench_timeline [MESSAGES]   (default 50000)

#include "messaging/channel/ChannelViewModel.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <cstdio>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int kDemoChannelMessages = 240;

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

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

// Pages through the whole channel and flings the view; `count` messages in "general".
Figures run(int count)
{
    Figures figures;
    LiveMain f;
    const QString general = f.service.channelId(QStringLiteral("general"));
    if (!f.service.isRunning() || general.isEmpty()) {
        figures.error = QStringLiteral("the service did not start");
        return figures;
    }
    if (count > kDemoChannelMessages &&
        !f.service.addChannelHistory(general, count - kDemoChannelMessages)) {
        figures.error = QStringLiteral("the channel's history could not be added");
        return figures;
    }
    figures.rssBeforeKiB = residentKiB();
    if (!f.signIn(QStringLiteral("ada"))) {
        figures.error = QStringLiteral("ada could not sign in");
        return figures;
    }
    messaging::ChannelViewModel &model = *f.context.channelView();
    messaging::TimelineModel &rows = *model.timeline();
    ShownChannelView shown;
    if (!shown.show(f.context, QSize(900, 640)) || !finishes(f.main.start(), 30000)) {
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
    QObject::connect(&f.context.network(), &QNetworkAccessManager::finished, &model,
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
    std::printf("%s: resident memory %.1f MB with everything loaded (service in this process; "
                "%.1f MB before signing in)\n",
                name, double(f.rssKiB) / 1024.0, double(f.rssBeforeKiB) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(kDemoChannelMessages, std::atoi(argv[1])) : 50000;
    report("demo channel", kDemoChannelMessages, run(kDemoChannelMessages));
    std::fflush(stdout);
    report("busy channel", count, run(count));
    return 0;
}
