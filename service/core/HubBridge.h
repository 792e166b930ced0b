#pragma once

#include "service/hub/HubAccess.h"

namespace corvane::service {

class ApiContext;

// Answers the hub's questions from stored data with the same permission rules as REST, and
// turns a user's first and last connection into presence events.
class HubBridge : public hub::HubDirectory, public hub::HubPresence
{
public:
    explicit HubBridge(ApiContext &ctx)
        : m_ctx(ctx)
    {}

    bool canJoinServer(const QString &userId, const QString &serverId) override;
    bool canJoinChannel(const QString &userId, const QString &channelId) override;
    bool canJoinConversation(const QString &userId, const QString &conversationId) override;
    std::optional<Typist> typist(const QString &userId) override;
    void userConnected(const QString &userId) override;
    void userDisconnected(const QString &userId) override;

private:
    void publishPresence(const QString &userId, const QString &status);
    ApiContext &m_ctx;
};

} // namespace corvane::service
