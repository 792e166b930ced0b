#pragma once

#include "shell/app/HostChannel.h"

namespace corvane::host {

class HostBridge;

// The interface's host channel over the command bridge: the same permission list and argument
// checks as every other caller of the bridge.
class BridgeHostChannel final : public shell::HostChannel
{
    Q_OBJECT

public:
    explicit BridgeHostChannel(HostBridge &bridge, QObject *parent = nullptr);

    QFuture<shell::HostAnswer> invoke(const QString &command, const QJsonObject &args) override;

private:
    HostBridge &m_bridge;
};

} // namespace corvane::host
