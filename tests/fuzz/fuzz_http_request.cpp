// The local service's HTTP/1.1 reading: a byte stream of pipelined requests, each head parsed
// and its announced body skipped, as a connection does.

#include "service/http/RequestHead.h"
#include "service/http/RoutePattern.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace corvane::service::http;

namespace {

// Routes of each shape the service mounts: literals, captures and a rest capture.
const RoutePattern routes[] = {
    RoutePattern(QStringLiteral("/api/channels/{channelId}/messages/{messageId}")),
    RoutePattern(QStringLiteral("/objects/{key...}")),
    RoutePattern(QStringLiteral("/hubs/chat/negotiate")),
};

void matchRoutes(const HttpRequest &request)
{
    // As the connection does: the raw path, before decoding, up to the query.
    const qsizetype queryStart = request.target.indexOf('?');
    const QString rawPath =
        QString::fromLatin1(queryStart < 0 ? request.target : request.target.first(queryStart));
    for (const RoutePattern &route : routes) {
        const auto captured = route.match(rawPath);
        if (!captured)
            continue;
        for (const QString &value : *captured) {
            if (value.isEmpty())
                std::abort(); // a route never runs with an empty id
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray stream(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    qsizetype position = 0;
    while (position < stream.size()) {
        const qsizetype headEnd = stream.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return 0;
        HttpRequest request;
        bool http10 = false;
        const QString error = parseRequestHead(
            QByteArrayView(stream).sliced(position, headEnd - position), &request, &http10);
        if (!error.isEmpty())
            return 0;
        if (!request.path.startsWith(u'/') && !request.target.startsWith('/'))
            std::abort(); // a request that passed always names an origin-form target
        for (const auto &[name, value] : request.headers) {
            if (name.isEmpty() || name != name.toLower())
                std::abort(); // lookups rely on lower-case names
        }
        (void)request.bearerToken();
        (void)request.wantsWebSocket();
        (void)request.queryValue(QStringLiteral("q"));
        matchRoutes(request);
        const AnnouncedBody body = announcedBody(request);
        if (body.refusalStatus != 0)
            return 0;
        if (body.length < 0)
            std::abort();
        position = headEnd + 4;
        if (body.length > stream.size() - position)
            return 0;
        position += body.length;
    }
    return 0;
}
