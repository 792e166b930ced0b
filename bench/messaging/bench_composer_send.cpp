// From Enter in the composer to the message's row in the sender's own timeline, over loopback
// against the service in-process: the key goes to the real text box in the channel view, the
// message to the service, and the row comes back through the hub. Prints the median and the
// slowest of the runs.
//
//   bench_composer_send [RUNS]   (default 30)

#include "shell/app/InterfaceModules.h"
#include "tests/messaging/ShownChannelView.h"
#include "tests/shell/support/LiveMain.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace corvane;
using namespace corvane::test;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    LiveMain f;
    if (!f.service.isRunning() || !f.signIn(QStringLiteral("ada"))) {
        std::fprintf(stderr, "the service or the sign-in failed\n");
        return 1;
    }
    messaging::ComposerModel &composer = *f.context.composer();
    messaging::TimelineModel &rows = *f.context.channelView()->timeline();
    ShownChannelView shown;
    if (!shown.show(f.context, QSize(900, 640), &composer) || !finishes(f.main.start(), 30000) ||
        !QTest::qWaitFor(
            [&] { return f.stores.realtime.state().status == QLatin1String("connected"); })) {
        std::fprintf(stderr, "the view did not start: %s\n", qPrintable(shown.error));
        return 1;
    }
    shown.window.requestActivate();
    QQuickItem *text = findItem(shown.view, QStringLiteral("composerText"));
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        text->forceActiveFocus();
        text->setProperty("text", QStringLiteral("Run %1 of the send bench").arg(i + 1));
        const int before = rows.count();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&shown.window, Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return rows.count() > before; }, 10000)) {
            std::fprintf(stderr, "run %d: no row\n", i + 1);
            return 1;
        }
        times.append(timer.nsecsElapsed() / 1e6);
        if (!QTest::qWaitFor([&] { return !composer.sending(); }, 10000))
            return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("runs: %d\n", runs);
    std::printf("enter to own row, median: %.1f ms\n", times.at(times.size() / 2));
    std::printf("enter to own row, slowest: %.1f ms\n", times.last());
    return 0;
}
