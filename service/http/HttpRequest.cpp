/*
 * Answers questions about a parsed request's headers: looking one up by name, extracting the
 * bearer token and recognising a WebSocket upgrade.
 */
#include "service/http/HttpRequest.h"

namespace corvane::service::http {

// The first of several equal names wins; a missing header and an empty one look the same.
QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization");
    static constexpr QByteArrayView prefix("bearer ");
    // The scheme matches in any case, and a bare "Bearer " yields no token.
    if (value.size() <= prefix.size() || !value.first(prefix.size()).toLower().startsWith(prefix))
        return {};
    return value.mid(prefix.size()).trimmed();
}

bool HttpRequest::wantsWebSocket() const
{
    // Connection may list several options, as in "keep-alive, Upgrade", hence contains().
    return header("upgrade").toLower() == "websocket" &&
           header("connection").toLower().contains("upgrade");
}

} // namespace corvane::service::http
