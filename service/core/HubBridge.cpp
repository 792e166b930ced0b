/*
 * Answers the hub's access questions from the database and announces presence to a user's servers
 * and friends. Each public method catches ApiError itself, so such a refusal does not reach the
 * hub: access checks answer false, a typist lookup answers nothing, and a presence change is
 * dropped. Connecting and disconnecting share one publishing path and differ only in the status
 * they send.
 */
#include "service/core/HubBridge.h"

#include "service/api/ApiContext.h"
#include "service/core/ApiError.h"

namespace corvane::service {

bool HubBridge::canJoinServer(const QString &userId, const QString &serverId)
{
    try {
        return m_ctx.permissions.isMember(serverId, userId);
    } catch (const ApiError &) {
        return false;
    }
}

bool HubBridge::canJoinChannel(const QString &userId, const QString &channelId)
{
    // Overwrites of the category and the channel count here, so a server member can still be
    // turned away.
    try {
        return m_ctx.permissions.hasChannel(channelId, userId, QStringLiteral("ViewChannel"));
    } catch (const ApiError &) {
        return false;
    }
}

bool HubBridge::canJoinConversation(const QString &userId, const QString &conversationId)
{
    try {
        return m_ctx.db
            .one(
                QStringLiteral(
                    "SELECT 1 FROM conversation_members WHERE conversation_id = ? AND user_id = ?"),
                {conversationId, userId})
            .has_value();
    } catch (const ApiError &) {
        return false;
    }
}

std::optional<hub::HubDirectory::Typist> HubBridge::typist(const QString &userId)
{
    try {
        const auto row = m_ctx.db.one(
            QStringLiteral("SELECT username, display_name FROM users WHERE id = ?"), {userId});
        if (!row)
            return std::nullopt;
        return Typist{row->value(0).toString(), row->value(1).toString()};
    } catch (const ApiError &) {
        return std::nullopt;
    }
}

void HubBridge::userConnected(const QString &userId)
{
    try {
        const QString preference =
            m_ctx.db.scalar(QStringLiteral("SELECT status FROM users WHERE id = ?"), {userId})
                .toString();
        // A stored status wins over plain online; a user who has none, or no row at all, is
        // announced as online.
        publishPresence(userId, preference.isEmpty() ? QStringLiteral("online") : preference);
    } catch (const ApiError &) {
    }
}

void HubBridge::userDisconnected(const QString &userId)
{
    try {
        // The stored status is left untouched, so the next connection announces it again.
        publishPresence(userId, QStringLiteral("offline"));
    } catch (const ApiError &) {
    }
}

// Servers and friends get differently named events, so someone who shares a server with the user
// and is also a friend can be told by both.
void HubBridge::publishPresence(const QString &userId, const QString &status)
{
    const QJsonObject payload{{QStringLiteral("userId"), userId},
                              {QStringLiteral("status"), status}};
    QStringList servers;
    for (const QSqlRecord &row :
         m_ctx.db.all(QStringLiteral("SELECT server_id FROM members WHERE user_id = ?"), {userId}))
        servers.append(groups::server(row.value(0).toString()));
    if (!servers.isEmpty())
        m_ctx.publish(servers, QStringLiteral("PresenceChanged"), payload);
    QStringList friends;
    // A friendship is one row, whoever asked first, so the CASE picks the other side: for a row
    // from A to B, asking for B gives A. Pending requests are left out, so they reveal no
    // presence.
    const auto rows = m_ctx.db.all(
        QStringLiteral("SELECT CASE WHEN requester_id = ? THEN addressee_id ELSE requester_id END "
                       "FROM friendships WHERE status = 'accepted' AND (requester_id = ? OR "
                       "addressee_id = ?)"),
        {userId, userId, userId});
    for (const QSqlRecord &row : rows)
        friends.append(groups::user(row.value(0).toString()));
    if (!friends.isEmpty())
        m_ctx.publish(friends, QStringLiteral("FriendPresenceChanged"), payload);
}

} // namespace corvane::service
