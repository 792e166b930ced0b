#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::service::http {

// A path pattern such as "/api/channels/{channelId}/messages". A last segment "{name...}"
// takes the rest of the path, slashes included.
class RoutePattern
{
public:
    explicit RoutePattern(const QString &pattern);

    // The captured values when the raw (still percent-encoded) path matches.
    std::optional<QHash<QString, QString>> match(const QString &rawPath) const;
    // Ordering between two patterns that both match: literal segments win over captures.
    QList<int> specificity() const;
    const QString &text() const { return m_text; }

private:
    enum class Kind
    {
        Literal,
        Capture,
        Rest
    };
    struct Segment
    {
        Kind kind;
        QString text;
    };
    QString m_text;
    QList<Segment> m_segments;
};

} // namespace corvane::service::http
