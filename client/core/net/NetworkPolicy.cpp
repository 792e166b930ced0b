/*
 * Decides whether a URL may be reached by comparing it with one configured web origin. The
 * constructor reduces that origin to a host, a port and whether the host is an address. allows()
 * then tests validity, embedded content, development loopback and finally scheme, host and port,
 * and refuses what matches none of them.
 */
#include "net/NetworkPolicy.h"

#include "corvane/BuildConfig.h"

#include <QHostAddress>

namespace corvane::net {

namespace {

constexpr int defaultSecurePort = 443;

bool isLoopbackHost(const QString &host)
{
    return host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
}

} // namespace

NetworkPolicyConfig NetworkPolicyConfig::fromBuild()
{
    return {QUrl(QString::fromUtf8(build::webOrigin)), build::developmentBuild};
}

NetworkPolicy::NetworkPolicy(NetworkPolicyConfig config)
    : m_config(std::move(config))
{
    // Without a usable origin the host stays empty and isWebOriginHost() refuses every host,
    // leaving embedded content and permitted loopback.
    if (m_config.webOrigin.isValid() && !m_config.webOrigin.host().isEmpty()) {
        m_originHost = m_config.webOrigin.host();
        // An origin that names no port means the standard https port for https and wss alike.
        m_originPort = m_config.webOrigin.port(defaultSecurePort);
        m_originIsAddress = !QHostAddress(m_originHost).isNull();
    }
}

bool NetworkPolicy::isWebOriginHost(const QString &host) const
{
    if (m_originHost.isEmpty() || host.isEmpty())
        return false;
    if (host == m_originHost)
        return true;
    // Subdomains only for a name: "evil-example.org" must not pass for "example.org", and an
    // address has no subdomains.
    return !m_originIsAddress && host.endsWith(u'.' + m_originHost);
}

bool NetworkPolicy::allows(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == u"qrc" || scheme == u"data")
        return true;

    const QString host = url.host();
    // Returns before the origin checks, so loopback passes on any port and without encryption.
    if (m_config.allowLoopback && isLoopbackHost(host) &&
        (scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss"))
        return true;

    if (scheme != u"https" && scheme != u"wss")
        return false;
    // A missing port counts as 443 on both sides: an origin without one accepts an explicit 443
    // and refuses 8443.
    return isWebOriginHost(host) && url.port(defaultSecurePort) == m_originPort;
}

QString NetworkPolicy::refusalText(const QUrl &url)
{
    // User info goes too, as it can hold a password.
    const QString where = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                       QUrl::RemoveFragment)
                              .toString();
    return QStringLiteral("Network access to %1 is not allowed by the network policy").arg(where);
}

} // namespace corvane::net
