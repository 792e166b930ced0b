/*
 * Compares each reachability report from Qt with the previous one, kept in m_last, and tells the
 * target when the network has returned. The constructor only connects the handler if a backend
 * loads.
 */
#include "host/platform/NetworkReturnWatcher.h"

#include "realtime/ResumeSignals.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetworkReturn, "corvane.platform.network", QtWarningMsg)

namespace corvane::host {

NetworkReturnWatcher::NetworkReturnWatcher(realtime::ResumeSignals &target, QObject *parent)
    : QObject(parent)
    , m_target(target)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcNetworkReturn) << "no reachability backend: the network's return is not watched";
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    // Starting from the current state keeps a network that is already online from counting as a
    // return.
    m_last = information->reachability();
    m_watching = true;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            &NetworkReturnWatcher::onReachabilityChanged);
}

void NetworkReturnWatcher::onReachabilityChanged(QNetworkInformation::Reachability reachability)
{
    const bool cameBack = reachability == QNetworkInformation::Reachability::Online &&
                          m_last != QNetworkInformation::Reachability::Online;
    // Remembered for every report: Online, Local, Online emits once, on the last step.
    m_last = reachability;
    if (cameBack)
        emit m_target.resumed();
}

} // namespace corvane::host
