// The channel tree of a large server: 500 channels in 50 categories. How long opening the
// server takes until the tree's rows are there, and until the panel is drawn on screen; and
// how long one mention badge takes from the store's change to the model's signal, touching
// that row alone.

#include "api/Catalogue.h"
#include "l10n/LocaleController.h"
#include "servers/ServerNavigation.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ChannelTreePanel.h"
#include "session/ApiClient.h"
#include "shell/app/InterfaceModules.h"
#include "stores/Stores.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

constexpr int kCategories = 50;
constexpr int kChannelsPerCategory = 10;

ServerSnapshot largeServer()
{
    ServerSnapshot snapshot;
    snapshot.server.id = QStringLiteral("server");
    snapshot.server.name = QStringLiteral("Large");
    for (int c = 0; c < kCategories; ++c) {
        ChannelCategory category;
        category.id = QStringLiteral("category-%1").arg(c);
        category.serverId = snapshot.server.id;
        category.name = QStringLiteral("Category %1").arg(c);
        category.position = c;
        snapshot.categories.append(category);
        for (int i = 0; i < kChannelsPerCategory; ++i) {
            Channel channel;
            channel.id = QStringLiteral("channel-%1-%2").arg(c).arg(i);
            channel.serverId = snapshot.server.id;
            channel.name = QStringLiteral("channel %1").arg(i);
            channel.type = i % 5 == 4 ? QStringLiteral("voice") : QStringLiteral("text");
            channel.categoryId = category.id;
            channel.position = i;
            snapshot.channels.append(channel);
        }
    }
    return snapshot;
}

// From the server's snapshot landing in the store to every row of the tree in the model.
void openLargeServer(benchmark::State &state)
{
    const ServerSnapshot snapshot = largeServer();
    l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
    for (auto _ : state) {
        Stores stores{nullptr, nullptr};
        servers::ChannelTreeModel model(stores, locale);
        stores.server.setServers({snapshot.server});
        stores.server.applySnapshot(snapshot);
        stores.server.setActiveServer(snapshot.server.id);
        if (model.rowCount() != kCategories * (kChannelsPerCategory + 1))
            state.SkipWithError("the tree is not complete");
    }
}
BENCHMARK(openLargeServer)->Unit(benchmark::kMillisecond);

// Nothing here talks to a service: the drawing is measured, not the network.
class NoService final : public ApiClient
{
public:
    QFuture<ApiReply> send(ApiRequest) override { return QtFuture::makeReadyFuture(ApiReply{}); }
};

class NoNavigation final : public servers::ServerNavigation
{
public:
    void selectServer(const QString &) override {}
    void selectChannel(const QString &) override {}
    QFuture<void> reloadServer(const QString &) override { return QtFuture::makeReadyFuture(); }
    void leaveVoiceRoom() override {}
};

// From the snapshot landing in the store to the first frame of the panel showing the tree.
void drawLargeServer(benchmark::State &state)
{
    const ServerSnapshot snapshot = largeServer();
    l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
    NoService service;
    api::Catalogue catalogue(service);
    NoNavigation navigation;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import Corvane.Servers\nChannelTreeView { width: 300; height: 700 }",
                      QUrl(QStringLiteral("qrc:/bench/Tree.qml")));
    for (auto _ : state) {
        Stores stores{nullptr, nullptr};
        servers::ChannelTreePanel panel({stores, catalogue, navigation, locale});
        QQuickWindow window;
        window.resize(300, 700);
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("panel"), QVariant::fromValue(&panel)}}));
        auto *item = qobject_cast<QQuickItem *>(view.get());
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            break;
        }
        item->setParentItem(window.contentItem());
        window.show();
        QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
        drawn.wait(5000);
        drawn.clear();

        QElapsedTimer clock;
        clock.start();
        stores.server.setServers({snapshot.server});
        stores.server.applySnapshot(snapshot);
        stores.server.setActiveServer(snapshot.server.id);
        if (!drawn.wait(5000)) {
            state.SkipWithError("the tree was never drawn");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(drawLargeServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// One channel's mention count changes: timed from the store's action to the model's
// dataChanged, which must name that one row and its badge alone.
void oneBadgeUpdate(benchmark::State &state)
{
    const ServerSnapshot snapshot = largeServer();
    l10n::LocaleController locale([] { return QStringLiteral("en-US"); });
    Stores stores{nullptr, nullptr};
    servers::ChannelTreeModel model(stores, locale);
    stores.server.setServers({snapshot.server});
    stores.server.applySnapshot(snapshot);
    stores.server.setActiveServer(snapshot.server.id);

    QElapsedTimer clock;
    qint64 signalledAfter = -1;
    int rowsTouched = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         signalledAfter = clock.nsecsElapsed();
                         rowsTouched += to.row() - from.row() + 1;
                         if (roles != QList<int>{servers::ChannelTreeModel::BadgeRole})
                             rowsTouched += 1000; // another role changed: fail below
                     });
    const QString channel = QStringLiteral("channel-25-3");
    int count = 0;
    double worstMs = 0;
    for (auto _ : state) {
        rowsTouched = 0;
        signalledAfter = -1;
        clock.start();
        // 1 to 99: above that every count reads "99+" and nothing changes.
        count = count % 99 + 1;
        stores.notification.setChannelTagCounts({{channel, count}});
        if (rowsTouched != 1 || signalledAfter < 0) {
            state.SkipWithError("a badge update touched other rows or roles, or none");
            break;
        }
        worstMs = std::max(worstMs, double(signalledAfter) / 1e6);
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["rows_touched"] = rowsTouched;
}
BENCHMARK(oneBadgeUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Drawn off screen, in software, as the view tests draw.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
