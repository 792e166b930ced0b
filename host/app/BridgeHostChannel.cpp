#include "BridgeHostChannel.h"

#include "bridge/HostBridge.h"

namespace corvane::host {

BridgeHostChannel::BridgeHostChannel(HostBridge &bridge, QObject *parent)
    : shell::HostChannel(parent)
    , m_bridge(bridge)
{
    connect(&m_bridge, &HostBridge::hostEvent, this, &HostChannel::hostEvent);
}

QFuture<shell::HostAnswer> BridgeHostChannel::invoke(const QString &command,
                                                     const QJsonObject &args)
{
    return m_bridge.invoke(command, args).then(this, [](const CommandOutcome &outcome) {
        return shell::HostAnswer{outcome.value, outcome.error};
    });
}

} // namespace corvane::host
