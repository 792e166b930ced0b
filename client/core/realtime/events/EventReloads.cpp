/*
 * Asks the REST catalogue for fresh data and writes a successful answer into the store. The
 * callers do not wait: the store changes in a continuation tied to the scope's owner.
 */
#include "realtime/events/EventReloads.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "realtime/events/EventContext.h"
#include "realtime/events/EventsLog.h"
#include "stores/Stores.h"

namespace corvane::realtime {

void reloadFriends(const EventScope &scope)
{
    api::Catalogue *catalogue = scope.context().catalogue;
    if (!catalogue)
        return;
    // The continuation holds the stores by pointer and not the scope, as it may run after the
    // caller's scope reference is gone.
    async::whenFinishedOwned(
        catalogue->friendsApi.getOverview(), scope.owner(),
        [stores = &scope.stores()](std::optional<api::ApiResult<FriendsOverview>> answer) {
            if (answer && answer->ok())
                stores->friends.applyOverview(answer->value());
            else if (answer)
                qCWarning(lcEvents) << "reloading the friends failed; the store keeps what it had";
        });
}

void reloadConversation(const EventScope &scope, const QString &conversationId)
{
    api::Catalogue *catalogue = scope.context().catalogue;
    if (!catalogue)
        return;
    async::whenFinishedOwned(
        catalogue->conversationApi.getConversation(conversationId), scope.owner(),
        [stores = &scope.stores()](std::optional<api::ApiResult<Conversation>> answer) {
            // A failure is silent here, unlike that of the friends.
            if (answer && answer->ok())
                stores->conversation.upsertConversationSummary(answer->value());
        });
}

} // namespace corvane::realtime
