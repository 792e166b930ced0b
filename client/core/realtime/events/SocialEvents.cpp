/*
 * Answers friend and conversation events mostly by loading afresh, as their payloads are read for
 * ids and not for data. The reload functions write their answers into the stores later, so a
 * handler must not count on fresh data when it returns from them.
 */
#include "realtime/events/SocialEvents.h"

#include "realtime/events/EventArguments.h"
#include "realtime/events/EventReloads.h"
#include "stores/Stores.h"

namespace corvane::realtime {

void SocialEvents::addTo(EventTable &table)
{
    table.append({QStringLiteral("ConversationUpdated"), [this](const QJsonArray &arguments) {
                      onConversationUpdated(arguments);
                  }});
    table.append({QStringLiteral("FriendshipUpdated"), [this](const QJsonArray &arguments) {
                      onFriendshipUpdated(arguments);
                  }});
    table.append({QStringLiteral("FriendshipRemoved"), [this](const QJsonArray &arguments) {
                      onFriendshipRemoved(arguments);
                  }});
    // Blocks are part of the friends overview; the payload says nothing more.
    table.append({QStringLiteral("UserBlockUpdated"), [this](const QJsonArray &) {
                      reloadFriends(m_scope);
                  }});
}

void SocialEvents::onConversationUpdated(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ConversationUpdated", arguments);
    const QString conversationId = payload.id("conversationId");
    if (usable(payload))
        reloadConversation(m_scope, conversationId);
}

void SocialEvents::onFriendshipUpdated(const QJsonArray &arguments)
{
    // The friends are reloaded whatever the payload holds; the conversation only when named.
    reloadFriends(m_scope);
    json::ObjectReader payload = payloadOf("FriendshipUpdated", arguments);
    // Having no id here is no error: the friends are being reloaded and there is no conversation
    // to fetch.
    const std::optional<QString> conversationId = payload.nullableId("directConversationId");
    if (conversationId && usable(payload))
        reloadConversation(m_scope, *conversationId);
}

void SocialEvents::onFriendshipRemoved(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("FriendshipRemoved", arguments);
    const QString userId = payload.id("userId");
    if (!usable(payload))
        return;
    // Removed first, so the friend goes without waiting for the service; the reload then brings
    // the whole overview. If it fails or there is no catalogue, the removal stands.
    m_scope.stores().friends.removeFriend(userId);
    reloadFriends(m_scope);
}

} // namespace corvane::realtime
