/*
 * Adapts the command bridge to the interface's channel: a call goes to HostBridge::invoke and its
 * outcome is repacked as a HostAnswer, while the bridge's events are passed on signal to signal.
 */
#include "host/app/BridgeHostChannel.h"

#include "async/Async.h"
#include "host/bridge/HostBridge.h"

namespace corvane::host {

// Held by reference, so the bridge must outlive this channel.
BridgeHostChannel::BridgeHostChannel(HostBridge &bridge, QObject *parent)
    : shell::HostChannel(parent)
    , m_bridge(bridge)
{
    connect(&m_bridge, &HostBridge::hostEvent, this, &HostChannel::hostEvent);
}

QFuture<shell::HostAnswer> BridgeHostChannel::invoke(const QString &command,
                                                     const QJsonObject &args)
{
    return async::continueWith(m_bridge.invoke(command, args), this,
                               [](const CommandOutcome &outcome) {
                                   return shell::HostAnswer{outcome.value, outcome.error};
                               });
}

} // namespace corvane::host
