/*
 * Reads the channel's server, lists that server's members from the database and keeps the ones
 * whose ViewChannel check passes, returned as hub user groups.
 */
#include "service/api/ChannelAudience.h"

#include "service/api/ApiContext.h"

namespace corvane::service {

QStringList channelAudience(const ApiContext &ctx, const QString &channelId)
{
    const QVariant serverId =
        ctx.db.scalar(QStringLiteral("SELECT server_id FROM channels WHERE id = ?"), {channelId});
    // An unknown channel yields a null server_id, so the audience is empty and no member is looked
    // up.
    if (serverId.isNull())
        return {};
    QStringList audience;
    const auto members = ctx.db.all(
        QStringLiteral("SELECT user_id FROM members WHERE server_id = ? ORDER BY user_id"),
        {serverId});
    for (const QSqlRecord &row : members) {
        const QString userId = row.value(0).toString();
        // The same decision REST makes for reading the channel, overwrites included.
        if (ctx.permissions.hasChannel(channelId, userId, QStringLiteral("ViewChannel")))
            audience.append(groups::user(userId));
    }
    return audience;
}

} // namespace corvane::service
