#pragma once

#include <QString>
#include <QUrl>

namespace corvane::net {

// Where the interface may reach the network. Built from configuration so that tests (and other
// deployments) pass their own origins.
struct NetworkPolicyConfig
{
    QUrl webOrigin;             // https (and wss) to this host, its subdomains, on its port
    bool allowLoopback = false; // development: http, https, ws, wss to localhost, 127.0.0.1, ::1

    // The origins and build kind this program was configured with.
    static NetworkPolicyConfig fromBuild();
};

// The one decision on the interface's own network access. Every request of the core's HTTP
// client and of the QML engine goes through it (see PolicyNetworkAccessManager); the realtime
// client asks it before opening a socket. Immutable, so any thread may ask.
class NetworkPolicy
{
public:
    explicit NetworkPolicy(NetworkPolicyConfig config);

    // True for addresses the interface may reach. Content compiled into the program (qrc:) and
    // inline data (data:) are not network access and are always allowed.
    bool allows(const QUrl &url) const;

    // A sentence for logs and failed replies; names only the scheme, host and port, never a path
    // or query (they can carry tokens).
    static QString refusalText(const QUrl &url);

    const NetworkPolicyConfig &config() const { return m_config; }

private:
    bool isWebOriginHost(const QString &host) const;

    NetworkPolicyConfig m_config;
    QString m_originHost;
    int m_originPort = -1;
    bool m_originIsAddress = false;
};

} // namespace corvane::net
