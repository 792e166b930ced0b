/*
 * Builds JSON requests that hold just a path and query, and gives a fetch that moves them below
 * the session's REST base before authorizedFetch sends them.
 */
#include "ApiFetch.h"

#include "Session.h"

#include <QJsonDocument>

namespace corvane {

ApiFetch sessionApiFetch(Session &session)
{
    // Holds the session by reference, so the session must outlive the returned function.
    return [&session](HttpRequest request, AuthorizedFetchOptions options) {
        QUrl url = session.endpoints().restBaseUrl();
        // The paths are joined as text: /api and /users give /api/users, so the request path needs
        // its leading slash.
        url.setPath(url.path() + request.url.path(QUrl::FullyEncoded), QUrl::StrictMode);
        if (request.url.hasQuery())
            url.setQuery(request.url.query(QUrl::FullyEncoded), QUrl::StrictMode);
        request.url = url;
        return authorizedFetch(session, std::move(request), options);
    };
}

HttpRequest jsonRequest(const QByteArray &method, const QString &path,
                        const std::optional<QJsonObject> &body)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(path, QUrl::StrictMode);
    request.headers.append(HttpHeader("Accept", "application/json"));
    if (body) {
        request.headers.append(HttpHeader("Content-Type", "application/json"));
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    return request;
}

} // namespace corvane
