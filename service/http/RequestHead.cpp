/*
 * Turns the head of a request into its method, target, decoded path, query and headers, then works
 * out the length of the body. The parser has to run first, because announcedBody looks for header
 * names in the lower case that the parser stores. Both report a refusal through their return
 * value, and a refused head may leave the request partly filled.
 */
#include "service/http/RequestHead.h"

#include <QUrl>

namespace corvane::service::http {

namespace {

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

} // namespace

QString parseRequestHead(QByteArrayView head, HttpRequest *request, bool *http10)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArrayView requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    // Empty parts are kept, so a doubled space gives four parts and the line is refused.
    const QList<QByteArray> parts = requestLine.toByteArray().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/'))
        return QStringLiteral("Malformed request line.");
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
        return QStringLiteral("Unsupported HTTP version.");
    *http10 = parts[2] == "HTTP/1.0";
    request->method = parts[0];
    request->target = parts[1];
    // Tabs and other control bytes survive the split on spaces and are caught here. Without the
    // cast, bytes from 0x80 up would be negative where char is signed and would be refused too.
    for (char c : parts[1]) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return QStringLiteral("Malformed request target.");
    }
    const qsizetype queryStart = request->target.indexOf('?');
    // The query is cut off before decoding, so an encoded %3F stays part of the path.
    const QByteArray rawPath = queryStart < 0 ? request->target : request->target.first(queryStart);
    request->path = QUrl::fromPercentEncoding(rawPath);
    if (queryStart >= 0) {
        // Form-style '+' means a space in query values.
        QByteArray query = request->target.mid(queryStart + 1);
        // The query is still encoded here, so a real plus, sent as %2B, is left alone: "a+b%2Bc"
        // stands for "a b+c".
        query.replace('+', "%20");
        request->query.setQuery(QString::fromUtf8(query));
    }

    qsizetype position = lineEnd < 0 ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        qsizetype end = head.indexOf("\r\n", position);
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.sliced(position, end - position);
        position = end + 2;
        if (line.startsWith(' ') || line.startsWith('\t'))
            return QStringLiteral("Folded header lines are not accepted.");
        const qsizetype colon = line.indexOf(':');
        // Refuses a line with no colon (-1) or an empty name (0). The token check also refuses a
        // space before the colon, as in "Host : x".
        if (colon <= 0 || !isToken(line.first(colon)))
            return QStringLiteral("Malformed header line.");
        request->headers.append({line.first(colon).toByteArray().toLower(),
                                 line.sliced(colon + 1).toByteArray().trimmed()});
    }
    return {};
}

AnnouncedBody announcedBody(const HttpRequest &request)
{
    if (!request.header("transfer-encoding").isEmpty())
        return {0, 411, QStringLiteral("Send the body with a Content-Length.")};
    QByteArray lengthText;
    for (const auto &[name, value] : request.headers) {
        if (name != "content-length")
            continue;
        // Repeated headers pass when their text is equal. "5" and "05" conflict, since text is
        // compared and not numbers.
        if (!lengthText.isNull() && lengthText != value)
            return {0, 400, QStringLiteral("Conflicting Content-Length headers.")};
        lengthText = value;
    }
    if (lengthText.isNull())
        return {};
    bool ok = false;
    const qint64 length = lengthText.toLongLong(&ok);
    // The number parser takes a sign, so "+5" and "-0" would pass the first two tests; the text
    // itself is checked for that reason.
    if (!ok || length < 0 || lengthText.startsWith('+') || lengthText.startsWith('-'))
        return {0, 400, QStringLiteral("Malformed Content-Length.")};
    return {length, 0, {}};
}

} // namespace corvane::service::http
