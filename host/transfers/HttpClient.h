#pragma once

#include "host/transfers/TransferSettings.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace corvane::host {

// True for the five names under which a developer reaches a server on the own machine. The
// host is compared exactly, after URL parsing lower-cased it and dropped an IPv6 literal's
// brackets.
bool isLocalDevHost(const QString &host);

// True for an https URL to one of the local development hosts.
bool isLocalDevUrl(const QUrl &url);

// The client of one transfer. Certificate and host-name checks stay on, except that with
// acceptLocalDevCertificates a request whose current URL (redirects included) is a local https
// URL accepts a certificate that fails verification.
class LocalAwareHttpClient final : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit LocalAwareHttpClient(TransferSettings settings, QObject *parent = nullptr);

private:
    TransferSettings m_settings;
};

// A fresh client for requests to `url`, or null when none can be made for it (the error of
// both transfers is then "Yükleme istemcisi hazırlanamadı."). No connection is shared between
// transfers.
std::unique_ptr<LocalAwareHttpClient> buildLocalAwareHttpClient(const QUrl &url,
                                                                const TransferSettings &settings);

} // namespace corvane::host
