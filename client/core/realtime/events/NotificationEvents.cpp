/*
 * Turns two hub events into changes of the notification store. A new notification is dropped when
 * the user caused it, marked read when its channel or conversation is open, and otherwise listed
 * and raised on the desktop; friend matters also reload the friends. A counts event hands the
 * store the service's own totals.
 */
#include "realtime/events/NotificationEvents.h"

#include "api/Catalogue.h"
#include "api/Normalizers.h"
#include "realtime/events/EventArguments.h"
#include "realtime/events/EventReloads.h"
#include "stores/Stores.h"

#include <algorithm>
#include <limits>

namespace corvane::realtime {

void NotificationEvents::addTo(EventTable &table)
{
    table.append({QStringLiteral("NotificationCreated"), [this](const QJsonArray &arguments) {
                      onCreated(arguments);
                  }});
    table.append({QStringLiteral("NotificationCountsUpdated"), [this](const QJsonArray &arguments) {
                      onCountsUpdated(arguments);
                  }});
}

void NotificationEvents::onCreated(const QJsonArray &arguments)
{
    const auto item = recordOf<NotificationItem>("NotificationCreated", arguments);
    // An item without an actor is not taken for the user's own and goes on.
    if (!item || (item->actorId && m_scope.isOwnUser(*item->actorId)))
        return;
    Stores &stores = m_scope.stores();
    // Two empty optionals compare equal, so the item's channel is tested first; otherwise a
    // notification without a channel would match whenever no channel is active.
    if (!item->isRead && item->channelId &&
        item->channelId == stores.server.state().activeChannelId) {
        stores.notification.markNotificationAsRead(item->id);
        sendReadMark(item->id);
        return;
    }
    if (!item->isRead && item->conversationId &&
        item->conversationId == stores.conversation.state().activeConversationId) {
        // Marks the whole conversation in the store, while the service is told of this one item.
        stores.notification.markConversationNotificationsAsRead(*item->conversationId);
        sendReadMark(item->id);
        return;
    }
    stores.notification.upsertNotification(*item);
    if (item->type == QLatin1String("friendRequest") ||
        item->type == QLatin1String("friendAccepted") || item->friendshipId)
        reloadFriends(m_scope);
    if (DesktopNotifier *notifier = m_scope.context().desktopNotifier)
        notifier->raiseNotification(*item);
}

void NotificationEvents::sendReadMark(const QString &notificationId)
{
    // The answer does not matter: the item is already read here, and the service's count
    // arrives with its next counts event.
    if (api::Catalogue *catalogue = m_scope.context().catalogue)
        catalogue->notificationApi.markAsRead(notificationId);
}

void NotificationEvents::onCountsUpdated(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("NotificationCountsUpdated", arguments);
    if (!usable(payload))
        return;
    // The counts are read leniently, as the service has sent them in several shapes.
    const QJsonValue unread = payload.object().value(QStringLiteral("unreadCount"));
    // Anything but a JSON number counts as 0, even the text "5". The clamp below works on 64 bits
    // before narrowing to int: -2 becomes 0, and 3000000000 becomes 2147483647 where int has 32
    // bits.
    const qint64 count = unread.isDouble() ? qint64(unread.toDouble()) : 0;
    m_scope.stores().notification.applyCountsSnapshot(
        static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())),
        api::normalizeChannelTagCounts(payload.object().value(QStringLiteral("channelTagCounts"))));
}

} // namespace corvane::realtime
