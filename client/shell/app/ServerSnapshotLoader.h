#pragma once

#include "api/ApiResult.h"
#include "realtime/events/EventCollaborators.h"
#include "records/ServerRecords.h"

#include <QFuture>
#include <QObject>

namespace corvane {
struct Stores;
}

namespace corvane::shell {

class ServerSnapshotApi;

// Loads everything the client shows of a server: all nine requests at once. When every one
// succeeded, the answers go into the stores, one action per store (listeners hear of a server
// switch once), and the load answers the channel list; when any failed, the stores keep what
// they had and the load answers the first failure. Whoever cancels the answer (its owner went
// away) aborts the requests, and nothing reaches the stores.
class ServerSnapshotLoader final : public QObject, public realtime::ServerReloader
{
    Q_OBJECT
public:
    using Answer = api::ApiResult<QList<Channel>>;

    ServerSnapshotLoader(ServerSnapshotApi &api, Stores &stores, QObject *parent = nullptr);

    QFuture<Answer> load(const QString &serverId);
    QFuture<Answer> reloadServer(const QString &serverId) override { return load(serverId); }

    ServerSnapshotApi &api() { return m_api; }

private:
    ServerSnapshotApi &m_api;
    Stores &m_stores;
};

} // namespace corvane::shell
