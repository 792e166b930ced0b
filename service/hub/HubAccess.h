#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane::service::hub {

// The session code's access-token check: the user id the token belongs to, or nothing for a
// missing, expired or revoked token.
using TokenVerifier = std::function<std::optional<QString>(const QString &accessToken)>;

// What the hub asks the stored data before it trusts an id a client sends: a connection joins
// a group only when its user belongs there.
class HubDirectory
{
public:
    struct Typist
    {
        QString username;
        QString displayName;
    };

    virtual ~HubDirectory() = default;
    virtual bool canJoinServer(const QString &userId, const QString &serverId) = 0;
    // A text channel the user may read.
    virtual bool canJoinChannel(const QString &userId, const QString &channelId) = 0;
    virtual bool canJoinConversation(const QString &userId, const QString &conversationId) = 0;
    // The names shown with a typing indicator; nothing for an unknown user.
    virtual std::optional<Typist> typist(const QString &userId) = 0;
};

// Presence is stored data owned by the REST side; the hub only says when a user's first
// connection opens and when the last one closes.
class HubPresence
{
public:
    virtual ~HubPresence() = default;
    virtual void userConnected(const QString &userId) = 0;
    virtual void userDisconnected(const QString &userId) = 0;
};

} // namespace corvane::service::hub
