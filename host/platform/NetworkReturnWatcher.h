#pragma once

#include <QNetworkInformation>
#include <QObject>

namespace corvane::realtime {
class ResumeSignals;
}

namespace corvane::host {

// Raises `resumed` when the network comes back: the reachability the platform reports rising
// to online from anything less. Without a backend for it (no NetworkManager, say) it stays
// silent and the hub keeps its timed retries.
class NetworkReturnWatcher final : public QObject
{
    Q_OBJECT

public:
    explicit NetworkReturnWatcher(realtime::ResumeSignals &target, QObject *parent = nullptr);

    bool isWatching() const { return m_watching; }

private:
    void onReachabilityChanged(QNetworkInformation::Reachability reachability);

    realtime::ResumeSignals &m_target;
    QNetworkInformation::Reachability m_last = QNetworkInformation::Reachability::Unknown;
    bool m_watching = false;
};

} // namespace corvane::host
