/*
 * Works on the context's voiceRooms map, which lists user ids under each room name, and on the
 * media tokens that name one user and one room. Both leaving functions find the room through
 * roomOf, and leaveRoomInServer hands over to leaveRoom once the channel's server matches. The map
 * is changed first, then the event is published, then the media side is told.
 */
#include "service/voice/VoiceRoster.h"

#include "service/api/ApiContext.h"
#include "service/api/Records.h"
#include "service/voice/VoiceMedia.h"

namespace corvane::service::voice {

namespace {
// These prefixes build room names, tell channels from conversations and check tokens; roomPath
// also turns the part before the colon into a path segment.
const QString channelPrefix = QStringLiteral("channel:");
const QString conversationPrefix = QStringLiteral("conversation:");
} // namespace

QString channelRoom(const QString &channelId)
{
    return channelPrefix + channelId;
}

QString conversationRoom(const QString &conversationId)
{
    return conversationPrefix + conversationId;
}

// Scans the rooms one by one and returns the first that lists the user, or an empty string when
// none does.
QString roomOf(const ApiContext &ctx, const QString &userId)
{
    for (auto it = ctx.voiceRooms.cbegin(); it != ctx.voiceRooms.cend(); ++it) {
        if (it.value().contains(userId))
            return it.key();
    }
    return {};
}

QJsonArray participantsJson(ApiContext &ctx, const QString &room)
{
    QJsonArray result;
    for (const QString &userId : ctx.voiceRooms.value(room)) {
        // An id without a user row is skipped, so the array can be shorter than the room's list.
        if (const auto user = records::userRow(ctx, userId))
            result.append(QJsonObject{
                {QStringLiteral("userId"), userId},
                {QStringLiteral("displayName"),
                 user->value(QStringLiteral("display_name")).toString()},
                {QStringLiteral("avatarUrl"), records::text(*user, QStringLiteral("avatar_url"))}});
    }
    return result;
}

void leaveRoom(ApiContext &ctx, const QString &userId)
{
    const QString room = roomOf(ctx, userId);
    if (room.isEmpty())
        return;
    ctx.voiceRooms[room].removeAll(userId);
    // The last one out removes the room's entry, so no empty list stays behind.
    if (ctx.voiceRooms.value(room).isEmpty())
        ctx.voiceRooms.remove(room);
    // Everything after the first colon is the id: "channel:42" gives "42".
    const QString id = room.mid(room.indexOf(u':') + 1);
    if (room.startsWith(channelPrefix)) {
        const QString serverId =
            ctx.db.scalar(QStringLiteral("SELECT server_id FROM channels WHERE id = ?"), {id})
                .toString();
        ctx.publish({groups::server(serverId)}, QStringLiteral("VoiceStateChanged"),
                    {{QStringLiteral("action"), QStringLiteral("left")},
                     {QStringLiteral("channelId"), id},
                     {QStringLiteral("userId"), userId}});
    } else {
        ctx.publish({groups::conversation(id)}, QStringLiteral("ConversationVoiceStateChanged"),
                    {{QStringLiteral("action"), QStringLiteral("left")},
                     {QStringLiteral("conversationId"), id},
                     {QStringLiteral("userId"), userId}});
    }
    // By now the user is off the list, so a roster lookup made from this call no longer finds them
    // in the room.
    if (ctx.media)
        ctx.media->participantLeft(room, userId);
}

void leaveRoomInServer(ApiContext &ctx, const QString &userId, const QString &serverId)
{
    const QString room = roomOf(ctx, userId);
    // An empty name fails this test too, so a user in no room or in a conversation is left alone.
    if (!room.startsWith(channelPrefix))
        return;
    const QString channelServer =
        ctx.db
            .scalar(QStringLiteral("SELECT server_id FROM channels WHERE id = ?"),
                    {room.mid(channelPrefix.size())})
            .toString();
    if (channelServer == serverId)
        leaveRoom(ctx, userId);
}

QString roomPath(const QString &room)
{
    // Only the first colon becomes a slash: "channel:42" gives "channel/42". The name must contain
    // one.
    const qsizetype colon = room.indexOf(u':');
    return room.left(colon) + u'/' + room.mid(colon + 1);
}

QString issueMediaToken(const AccessTokens &tokens, const MediaGrant &grant)
{
    // For user u1 in channel 42 the subject reads "u1@channel:42".
    return tokens.issue(grant.userId + u'@' + grant.room);
}

std::optional<MediaGrant> verifyMediaToken(const AccessTokens &tokens, const QByteArray &token)
{
    const auto subject = tokens.verify(token);
    if (!subject)
        return std::nullopt;
    // The first @ ends the user id, so an id must not contain one itself. Position 0 would mean an
    // empty user id and is refused along with a missing separator.
    const qsizetype at = subject->indexOf(u'@');
    if (at <= 0)
        return std::nullopt;
    MediaGrant grant{subject->left(at), subject->mid(at + 1)};
    // A validly signed subject still has to name a room of a known kind.
    if (!grant.room.startsWith(channelPrefix) && !grant.room.startsWith(conversationPrefix))
        return std::nullopt;
    return grant;
}

} // namespace corvane::service::voice
