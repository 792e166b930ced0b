#include "session/ServiceEndpoints.h"

#include <corvane/BuildConfig.h>

namespace corvane {

namespace {
QUrl withPath(const QUrl &origin, const QString &path)
{
    QUrl url = origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(path);
    return url;
}
} // namespace

ServiceEndpoints ServiceEndpoints::fromBuildConfig()
{
    return {QUrl(QString::fromUtf8(build::apiOrigin)), QUrl(QString::fromUtf8(build::webOrigin))};
}

QUrl ServiceEndpoints::restBaseUrl() const
{
    return withPath(apiOrigin, QStringLiteral("/api"));
}

QUrl ServiceEndpoints::hubUrl() const
{
    return withPath(apiOrigin, QStringLiteral("/hubs/chat"));
}

QUrl ServiceEndpoints::inviteUrl(const QString &localeCode, const QString &inviteCode) const
{
    // Both parts are single path segments; encoding them keeps a stray "/" or "?" in an invite
    // code from changing where the link points.
    const QString path = u'/' + QString::fromUtf8(QUrl::toPercentEncoding(localeCode)) +
                         QStringLiteral("/invite/") +
                         QString::fromUtf8(QUrl::toPercentEncoding(inviteCode));
    QUrl url = webOrigin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

} // namespace corvane
