/*
 * Builds request paths and query items from untrusted text by percent-encoding each value before
 * it is joined to the rest.
 */
#include "api/ApiPath.h"

#include <QUrl>

namespace corvane::api {

QString encodePathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void addQueryItem(QUrlQuery &query, const QString &key, const QString &value)
{
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

std::optional<QString> buildPath(QStringView pattern, const QStringList &values)
{
    if (!pattern.startsWith(u'/')) {
        return std::nullopt;
    }
    QString path;
    qsizetype next = 0;
    // Dropping the leading slash first avoids an empty first segment. "/servers/{}/channels" with
    // "a/b" gives "/servers/a%2Fb/channels".
    for (QStringView segment : pattern.mid(1).split(u'/')) {
        path += u'/';
        if (segment != u"{}") {
            path += segment;
            continue;
        }
        // Too few values fail here; left-over ones fail after the loop, where `next` must equal
        // the count.
        if (next >= values.size()) {
            return std::nullopt;
        }
        const QString &value = values.at(next++);
        // "." and ".." survive percent-encoding unchanged and would be folded away by any
        // normalising proxy or server.
        if (value.isEmpty() || value == u"." || value == u"..") {
            return std::nullopt;
        }
        path += encodePathSegment(value);
    }
    if (next != values.size()) {
        return std::nullopt;
    }
    return path;
}

} // namespace corvane::api
