// The channel tree of a large server: 500 channels in 50 categories. How long opening the
// server takes until the tree's rows are there, and how long one mention badge takes from the
// store's change to the model's signal, touching that row alone.

#include "l10n/LocaleController.h"
#include "servers/channels/ChannelTreeModel.h"
#include "stores/Stores.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
