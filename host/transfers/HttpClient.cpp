/*
 * Builds the network client that one transfer uses and decides what happens when a TLS check
 * fails. The two local-host tests, together with the setting, steer the sslErrors handler. When
 * the handler leaves the errors alone, Qt drops the connection and the reply finishes with an
 * error.
 */
#include "host/transfers/HttpClient.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QSslSocket>

#include <array>

Q_LOGGING_CATEGORY(lcTransferClient, "corvane.transfers")

namespace corvane::host {

bool isLocalDevHost(const QString &host)
{
    static constexpr std::array<QStringView, 5> hosts = {
        u"localhost", u"127.0.0.1", u"::1", u"host.docker.internal", u"host.containers.internal"};
    for (QStringView local : hosts) {
        // Whole names only: a longer host that merely starts with or contains "localhost" does not
        // match.
        if (host == local)
            return true;
    }
    return false;
}

bool isLocalDevUrl(const QUrl &url)
{
    return url.scheme() == u"https" && isLocalDevHost(url.host());
}

LocalAwareHttpClient::LocalAwareHttpClient(TransferSettings settings, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_settings(settings)
{
    connect(this, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply *reply, const QList<QSslError> &errors) {
                // The reply's URL is the current hop, so a redirect away from the local machine
                // gets the normal checks again.
                if (m_settings.acceptLocalDevCertificates && isLocalDevUrl(reply->url())) {
                    qCDebug(lcTransferClient)
                        << "accepting an unverified local development certificate";
                    // Has to be called while the signal is being handled, because the handshake
                    // fails once the handler returns without it. Only the errors reported here are
                    // ignored.
                    reply->ignoreSslErrors(errors);
                    return;
                }
                for (const QSslError &error : errors)
                    qCWarning(lcTransferClient)
                        << "TLS check failed for" << reply->url().host() << error.errorString();
            });
}

std::unique_ptr<LocalAwareHttpClient> buildLocalAwareHttpClient(const QUrl &url,
                                                                const TransferSettings &settings)
{
    // Plain http needs no TLS backend, so a missing one stops only https here.
    if (url.scheme() == u"https" && !QSslSocket::supportsSsl()) {
        qCWarning(lcTransferClient) << "no TLS backend available";
        return nullptr;
    }
    auto client = std::make_unique<LocalAwareHttpClient>(settings);
    // A transfer has no time limit of its own: big files on slow links must finish.
    client->setTransferTimeout(0);
    return client;
}

} // namespace corvane::host
