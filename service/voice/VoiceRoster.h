#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane::service {

class AccessTokens;
class ApiContext;

// Who is in which voice room. A room is named "channel:" or "conversation:" + its id; a user is
// in one room at most.
namespace voice {

QString channelRoom(const QString &channelId);
QString conversationRoom(const QString &conversationId);
QString roomOf(const ApiContext &ctx, const QString &userId);
QJsonArray participantsJson(ApiContext &ctx, const QString &room);
// Takes the user out of their room, publishes the hub's voice state event and ends their media
// connection. Nothing happens when the user is in no room.
void leaveRoom(ApiContext &ctx, const QString &userId);
// The same for a user who is no longer in the server (kicked, banned, gone, or the server
// deleted) while in one of its voice channels; call it while the server's channels exist.
void leaveRoomInServer(ApiContext &ctx, const QString &userId, const QString &serverId);
// The path under the media address that serves a room ("channel/{id}").
QString roomPath(const QString &room);

// A media token: signed and expiring like an access token, its subject naming one user in one
// room, so it opens that room's relay and nothing else (the hub and the REST side find no
// account by that subject).
struct MediaGrant
{
    QString userId;
    QString room;
};
QString issueMediaToken(const AccessTokens &tokens, const MediaGrant &grant);
std::optional<MediaGrant> verifyMediaToken(const AccessTokens &tokens, const QByteArray &token);

} // namespace voice
} // namespace corvane::service
