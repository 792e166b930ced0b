// A channel of 50 000 messages in the timeline: the time from a page's answer to its rows
// (the store's prepend and the model's insertion, as the channel view runs them), the resident
// memory with all of it loaded and the view showing it, and the frame times while flinging the
// view under the software renderer. The same figures for a small channel (the demo's size) come
// first. Prints one line per figure.
//
//   bench_timeline [MESSAGES]   (default 50000)

#include "messaging/timeline/TimelineModel.h"
#include "shell/app/InterfaceModules.h"
#include "stores/MessageStore.h"
#include "tests/shell/support/ViewLocale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>

using namespace corvane;

namespace {

// Message `i` of a channel of `count`, oldest first; made when its page is answered, so the
// figures hold only what the client keeps.
Message messageOf(int i, int count)
{
    static const QStringList authors{QStringLiteral("ada"), QStringLiteral("bora"),
                                     QStringLiteral("cem"), QStringLiteral("deniz")};
    static const QDateTime now = QDateTime::currentDateTimeUtc();
    Message m;
    m.id = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    m.channelId = QStringLiteral("busy");
    m.authorId = authors.at((i / 3) % authors.size());
    m.authorDisplayName = m.authorId;
    m.createdAt = now.addSecs(qint64(i - count) * 40).toString(Qt::ISODateWithMs);
    m.content = i % 7 == 0 ? QStringLiteral("See https://example.com/page/%1 for the notes, and "
                                            "tell the others.")
                                 .arg(i)
                           : QStringLiteral("Message %1 of a long day in a busy channel.").arg(i);
    return m;
}

QList<Message> pageOf(int from, int to, int count)
{
    QList<Message> page;
    page.reserve(to - from);
    for (int i = from; i < to; ++i)
        page.append(messageOf(i, count));
    return page;
}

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

struct Figures
{
    QList<double> pageMs;
    qint64 rssKiB = 0;
    QList<double> frameMs;
};

Figures run(int count, QQmlEngine &engine)
{
    Figures figures;
    MessageStore store;
    messaging::TimelineModel model;
    Subscription follow = store.subscribe([&](const MessageState &next, const MessageState &) {
        model.setMessages(next.messages.value(QStringLiteral("busy")));
    });

    // The newest page, then older pages until the first message, 50 at a time.
    int from = std::max(0, count - 50);
    const QList<Message> newest = pageOf(from, count, count);
    store.setMessages(QStringLiteral("busy"), newest, from > 0, newest.first().id);
    while (from > 0) {
        const int next = std::max(0, from - 50);
        const QList<Message> page = pageOf(next, from, count);
        QElapsedTimer timer;
        timer.start();
        store.prependMessages(QStringLiteral("busy"), page, next > 0, page.first().id);
        figures.pageMs.append(double(timer.nsecsElapsed()) / 1e6);
        from = next;
    }

    // The timeline's rows in a window, as the channel view draws them.
    engine.rootContext()->setContextProperty(QStringLiteral("timelineModel"), &model);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "import Corvane.Messaging\n"
                      "ListView {\n"
                      "    id: list\n"
                      "    width: 900; height: 640\n"
                      "    model: timelineModel\n"
                      "    cacheBuffer: 600\n"
                      "    delegate: MessageRow { width: list.width }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/bench/Timeline.qml")));
    QQuickWindow window;
    window.resize(900, 640);
    std::unique_ptr<QObject> object(component.create());
    auto *list = qobject_cast<QQuickItem *>(object.get());
    if (!list) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return figures;
    }
    list->setParentItem(window.contentItem());
    window.show();
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QCoreApplication::processEvents();

    // A fling: 600 frames of 90 px upwards, each frame drawn before the next step.
    QElapsedTimer frame;
    int steps = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        if (steps > 0)
            figures.frameMs.append(double(frame.nsecsElapsed()) / 1e6);
        if (++steps > 600)
            return;
        frame.start();
        list->setProperty("contentY", list->property("contentY").toDouble() - 90);
        window.requestUpdate();
    });
    window.requestUpdate();
    QElapsedTimer wait;
    wait.start();
    while (steps <= 600 && wait.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    figures.rssKiB = residentKiB();
    return figures;
}

void report(const char *name, int count, const Figures &f)
{
    std::printf("%s (%d messages): pages %lld, answer to rows median %.2f ms, p95 %.2f ms, "
                "last %.2f ms\n",
                name, count, static_cast<long long>(f.pageMs.size()), percentile(f.pageMs, 0.5),
                percentile(f.pageMs, 0.95), f.pageMs.isEmpty() ? 0.0 : f.pageMs.last());
    const auto within =
        std::count_if(f.frameMs.cbegin(), f.frameMs.cend(), [](double ms) { return ms <= 16.0; });
    std::printf("%s: frames %lld, median %.2f ms, p95 %.2f ms, within 16 ms %.1f %%\n", name,
                static_cast<long long>(f.frameMs.size()), percentile(f.frameMs, 0.5),
                percentile(f.frameMs, 0.95),
                f.frameMs.isEmpty() ? 0.0 : 100.0 * double(within) / double(f.frameMs.size()));
    std::printf("%s: resident memory %.1f MB\n", name, double(f.rssKiB) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    l10n::LocaleController locale;
    locale.setLocalePreference(QStringLiteral("en"));
    test::useLocale(engine, locale);
    report("small channel", 240, run(240, engine));
    std::fflush(stdout);
    report("busy channel", count, run(count, engine));
    return 0;
}
