#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace corvane::service {

// Hub groups that events are addressed to. A connection joins the first three through hub
// methods; every connection of a user is in that user's group.
namespace groups {
inline QString server(const QString &id)
{
    return QStringLiteral("server:") + id;
}
inline QString channel(const QString &id)
{
    return QStringLiteral("channel:") + id;
}
inline QString conversation(const QString &id)
{
    return QStringLiteral("conversation:") + id;
}
inline QString user(const QString &id)
{
    return QStringLiteral("user:") + id;
}
} // namespace groups

// Where the REST side hands the events its changes cause; the hub delivers each one once to
// every connection in any of the groups.
class RealtimeEvents
{
public:
    virtual ~RealtimeEvents() = default;
    virtual void publish(const QStringList &groups, const QString &target,
                         const QJsonArray &arguments) = 0;
};

} // namespace corvane::service
