/*
 * Splits a pattern into segments once, then walks a request path along them and collects the
 * captured values. Empty parts are dropped on both sides, so "/a//b/" matches like "/a/b".
 */
#include "service/http/RoutePattern.h"

#include <QUrl>

namespace corvane::service::http {

RoutePattern::RoutePattern(const QString &pattern)
    : m_text(pattern)
{
    const QStringList parts = pattern.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // Tested first, because "{path...}" would also pass the test for a plain capture. Its 9
        // characters less 5 for braces and dots leave the 4 of "path".
        if (part.startsWith(u'{') && part.endsWith(QStringLiteral("...}")))
            m_segments.append({Kind::Rest, part.mid(1, part.size() - 5)});
        else if (part.startsWith(u'{') && part.endsWith(u'}'))
            m_segments.append({Kind::Capture, part.mid(1, part.size() - 2)});
        else
            m_segments.append({Kind::Literal, part});
    }
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QString &rawPath) const
{
    // Split before decoding so an encoded slash inside an identifier stays inside it.
    const QStringList parts = rawPath.split(u'/', Qt::SkipEmptyParts);
    QHash<QString, QString> captured;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const Segment &segment = m_segments.at(i);
        if (segment.kind == Kind::Rest) {
            if (i >= parts.size())
                return std::nullopt;
            const QString rest = parts.mid(i).join(u'/');
            captured.insert(segment.text, QUrl::fromPercentEncoding(rest.toUtf8()));
            // Returning here skips the length check below, as the rest has taken all remaining
            // parts.
            return captured;
        }
        if (i >= parts.size())
            return std::nullopt;
        const QString decoded = QUrl::fromPercentEncoding(parts.at(i).toUtf8());
        if (segment.kind == Kind::Literal) {
            if (decoded != segment.text)
                return std::nullopt;
        } else {
            if (decoded.isEmpty())
                return std::nullopt;
            captured.insert(segment.text, decoded);
        }
    }
    // Catches paths longer than the pattern; shorter ones have already failed in the loop.
    if (parts.size() != m_segments.size())
        return std::nullopt;
    return captured;
}

QList<int> RoutePattern::specificity() const
{
    QList<int> result;
    // "/api/{id}/{path...}" gives [2, 1, 0].
    for (const Segment &segment : m_segments)
        result.append(segment.kind == Kind::Literal ? 2 : segment.kind == Kind::Capture ? 1 : 0);
    return result;
}

} // namespace corvane::service::http
