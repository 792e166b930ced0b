// A reaction toggled on the newest message of a channel of 50 000 loaded messages, through the
// program's own client and channel view against the service in this process: the GUI thread's
// work from the press to the row changed in the model, and to the next frame drawn under the
// software renderer; and which rows the model said changed (only the toggled one should).
//
//   bench_reaction_toggle [MESSAGES] [TOGGLES]   (defaults 50000 and 60)

#include "messaging/channel/ChannelViewModel.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace corvane;
using namespace corvane::test;

namespace {

// Takes its list by value, so the sort leaves the caller's samples in measured order. The index is
// p times the size, cut to a whole number and capped at the last element: 60 samples at 0.5 give
// index 30, the upper of the two middle values. An empty list gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

int run(int count, int toggles)
{
    LiveMain f;
    const QString general = f.service.channelId(QStringLiteral("general"));
    // The channel starts with 240 messages, so only the rest are added: 50000 asks for 49760. main
    // keeps count at 240 or more, so the difference is never negative.
    if (!f.service.isRunning() || !f.service.addChannelHistory(general, count - 240) ||
        !f.signIn(QStringLiteral("ada"))) {
        std::printf("failed: the service or the sign-in\n");
        return 1;
    }
    messaging::ChannelViewModel &model = *f.context.channelView();
    messaging::TimelineModel &rows = *model.timeline();
    ShownChannelView shown;
    if (!shown.show(f.context, QSize(900, 640)) || !finishes(f.main.start(), 30000) ||
        !QTest::qWaitFor([&] { return rows.count() > 0 && !model.loading(); }, 30000)) {
        std::printf("failed: the channel did not open\n");
        return 1;
    }
    // Each page must both add rows and finish loading before the next is asked for, so requests
    // never overlap and hasMore is read from a settled model.
    while (model.hasMore()) {
        const int before = rows.count();
        model.loadOlder();
        if (!QTest::qWaitFor([&] { return rows.count() > before && !model.loading(); }, 30000)) {
            std::printf("failed: a page did not arrive after %d rows\n", before);
            return 1;
        }
    }
    auto *list = findItem(shown.view, QStringLiteral("timeline"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    const QString target = rows.messageIdAt(rows.count() - 1);

    QList<int> touched;
    // A changed range is spread into single rows, so a signal spanning rows 3 to 5 counts as
    // three.
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             touched.append(row);
                     });
    int answers = 0;
    QObject::connect(model.actions(), &messaging::MessageActions::reactionsChanged, &model,
                     [&] { ++answers; });
    bool drawn = false;
    QObject::connect(&shown.window, &QQuickWindow::frameSwapped, &shown.window,
                     [&] { drawn = true; });

    QList<double> toModelMs;
    QList<double> toFrameMs;
    int otherRows = 0;
    QElapsedTimer clock;
    for (int i = 0; i < toggles; ++i) {
        QTest::qWait(1); // the previous frame and answer settle
        touched.clear();
        drawn = false;
        clock.start();
        model.actions()->toggleReaction(target, QStringLiteral("\U0001F44D"));
        // Read as soon as the call returns, before the event loop runs again, so this covers only
        // the work done inside toggleReaction and not the service's answer.
        toModelMs.append(double(clock.nsecsElapsed()) / 1e6);
        // The row is looked up by message id. Each reported row that is not the target adds one,
        // summed over all toggles.
        for (const int row : std::as_const(touched))
            otherRows += row != rows.rowOf(target);
        shown.window.requestUpdate();
        // The answer count is never reset, so toggle 0 needs one answer and toggle 5 needs six.
        // Waiting here keeps a toggle from starting while the last is unanswered.
        if (!QTest::qWaitFor([&] { return drawn; }, 5000) ||
            !QTest::qWaitFor([&] { return answers > i; }, 10000)) {
            std::printf("failed: toggle %d was not drawn or answered\n", i);
            return 1;
        }
        toFrameMs.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("reaction toggle (%d rows, %d toggles): press to row changed median %.3f ms, p95 "
                "%.3f ms; press to frame drawn median %.2f ms, p95 %.2f ms; other rows touched "
                "%d\n",
                rows.count(), toggles, percentile(toModelMs, 0.5), percentile(toModelMs, 0.95),
                percentile(toFrameMs, 0.5), percentile(toFrameMs, 0.95), otherRows);
    // A single foreign row fails the run, whatever the timings were.
    return otherRows == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads these while starting up, so they must be set before the application object and the
    // first window exist.
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to the minimum: 240 messages, or one
    // toggle below.
    const int count = argc > 1 ? std::max(240, std::atoi(argv[1])) : 50000;
    const int toggles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    return run(count, toggles);
}
