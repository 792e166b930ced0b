/*
 * Applies status and profile changes to the stores. A status goes to the server members and, for a
 * friend's event, to the friends as well. A profile event is first turned into patches holding
 * just the fields it carried, then handed to each store in the patch type that store takes.
 * Nothing is written before the payload has passed its checks.
 */
#include "realtime/events/PresenceEvents.h"

#include "realtime/events/EventArguments.h"
#include "stores/Stores.h"

namespace corvane::realtime {

void PresenceEvents::addTo(EventTable &table)
{
    table.append({QStringLiteral("PresenceChanged"), [this](const QJsonArray &arguments) {
                      // The two presence events share one handler; the flag tells whether the
                      // friends are updated too.
                      onPresenceChanged("PresenceChanged", arguments, false);
                  }});
    table.append({QStringLiteral("FriendPresenceChanged"), [this](const QJsonArray &arguments) {
                      onPresenceChanged("FriendPresenceChanged", arguments, true);
                  }});
    table.append({QStringLiteral("UserProfileUpdated"), [this](const QJsonArray &arguments) {
                      onProfileUpdated(arguments);
                  }});
}

void PresenceEvents::onPresenceChanged(const char *event, const QJsonArray &arguments,
                                       bool isFriend)
{
    json::ObjectReader payload = payloadOf(event, arguments);
    const QString userId = payload.id("userId");
    const QString status = payload.requiredText("status");
    if (!usable(payload) || status.isEmpty())
        return;
    if (isFriend)
        m_scope.stores().friends.updateFriendStatus(userId, status);
    m_scope.stores().server.updateMemberStatus(userId, status);
}

void PresenceEvents::onProfileUpdated(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("UserProfileUpdated", arguments);
    const QString userId = payload.id("userId");
    const std::optional<QString> displayName = payload.nullableText("displayName");
    // Absent: unchanged; null or empty: removed.
    const bool avatarGiven = payload.has("avatarUrl");
    const std::optional<QString> avatarUrl = payload.nullableText("avatarUrl");
    const QString username = payload.text("username");
    if (!usable(payload))
        return;

    // Only the fields the payload carries are patched; a username is never blanked.
    ProfilePatch profile;
    // The own user's record takes its changes as JSON, so this is built beside the typed patch
    // with the same fields. A payload with userId "u1" and avatarUrl null gives {"avatarUrl":
    // null} here and leaves both names alone.
    QJsonObject userPartial;
    if (displayName) {
        profile.displayName = *displayName;
        userPartial.insert(QStringLiteral("displayName"), *displayName);
    }
    if (avatarGiven) {
        const bool removed = !avatarUrl || avatarUrl->isEmpty();
        profile.avatarUrl = removed ? std::optional<QString>() : avatarUrl;
        // QJsonValue() is null, which keeps the key in the object; an undefined value would drop
        // the key and lose the removal.
        userPartial.insert(QStringLiteral("avatarUrl"),
                           removed ? QJsonValue() : QJsonValue(*avatarUrl));
    }
    if (!username.isEmpty()) {
        profile.username = username;
        userPartial.insert(QStringLiteral("username"), username);
    }
    // A payload with just a user id reaches no store.
    if (profile.isEmpty())
        return;

    AuthorPatch author;
    author.authorDisplayName = profile.displayName;
    author.authorAvatarUrl = profile.avatarUrl;
    author.authorUsername = profile.username;
    // Voice participants are patched without a username.
    ParticipantPatch participant;
    participant.displayName = profile.displayName;
    participant.avatarUrl = profile.avatarUrl;

    Stores &stores = m_scope.stores();
    // The signed-in user's record is separate from the stores below, which are updated for the own
    // user too.
    if (m_scope.isOwnUser(userId))
        stores.auth.updateUser(userPartial);
    stores.server.updateMemberProfile(userId, profile);
    stores.message.updateAuthorProfile(userId, author);
    stores.friends.updateUserProfile(userId, profile);
    stores.conversation.updateUserProfile(userId, author);
    stores.voice.updateUserProfile(userId, participant);
}

} // namespace corvane::realtime
