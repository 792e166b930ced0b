/*
 * Keeps the rows of the friends panel in step with the friends store and carries out what the user
 * asks of a person. A store change, a language change or a change of the busy set leads to
 * rebuild, which derives the five lists anew and emits one signal. An action passes through run,
 * which marks it busy, makes the API call, reloads the overview, repeats the search, and only then
 * clears the mark and shows the toast. Since m_busy is a plain set that nothing observes, each
 * change to it has to be followed by rebuild.
 */
#include "social/friends/FriendsPanelModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "social/SocialNavigation.h"
#include "social/friends/UserSearch.h"
#include "stores/Stores.h"

#include <QPromise>

namespace corvane::social {

namespace {

// What the user is told when an action ends.
struct Outcome
{
    const char *action;
    const char *doneKey;
    const char *toastType;
    const char *failedKey;
};

// Gives the promise its single result and closes it. Each way out of the callbacks in run has to
// come through here once, or whoever waits on the future waits for good.
void settle(const std::shared_ptr<QPromise<api::ApiStatus>> &promise, api::ApiStatus status)
{
    promise->addResult(std::move(status));
    promise->finish();
}

// run refuses an action without an entry here, while call takes a name it does not match for
// unblock. A new action therefore needs an entry here, a branch in call and its labels in the
// rows' own action table.
const Outcome kOutcomes[] = {
    {"send", "social.toast.friendRequestSent", "success", "social.friendRequestSendFailed"},
    {"accept", "social.toast.friendRequestAccepted", "success", "social.friendRequestAcceptFailed"},
    {"reject", "social.toast.friendRequestRejected", "info", "social.friendRequestRejectFailed"},
    {"withdraw", "social.toast.friendRequestCancelled", "info", "social.friendRequestCancelFailed"},
    {"remove", "social.toast.friendRemoved", "info", "social.friendRemoveFailed"},
    {"block", "app.page.blocked", "success", "social.userBlockFailed"},
    {"unblock", "app.page.unblocked", "success", "social.userUnblockFailed"},
};

} // namespace

FriendsPanelModel::FriendsPanelModel(Stores &stores, api::Catalogue &catalogue,
                                     l10n::LocaleController &locale, SocialNavigation *navigation,
                                     QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
    , m_navigation(navigation)
    , m_search(new UserSearch(stores.friends, catalogue.friendsApi, this))
{
    // Each store change rebuilds all five lists, whichever part changed. The subscription is kept
    // in a member so that it lasts as long as the model.
    m_store = m_stores.friends.subscribe(
        [this](const FriendsState &, const FriendsState &) { rebuild(); });
    // Names are ordered and times written in the display language, so a switch needs new rows
    // although the store stays the same.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &FriendsPanelModel::rebuild);
    // Fills the lists from what the store already holds, without waiting for a first change.
    rebuild();
}

FriendsPanelModel::~FriendsPanelModel() = default;

bool FriendsPanelModel::overviewLoaded() const
{
    return m_stores.friends.state().overviewLoaded;
}

QString FriendsPanelModel::query() const
{
    return m_stores.friends.state().searchQuery;
}

void FriendsPanelModel::setQuery(const QString &query)
{
    // Text equal to the stored query is dropped, because passing it on would restart the delay and
    // make a running search's answer outdated.
    if (query != this->query())
        m_search->setQuery(query);
}

QString FriendsPanelModel::searchStatusKey() const
{
    const FriendsState &state = m_stores.friends.state();
    // The order of the tests matters: a short query also has no results, and a running search may
    // not have any yet, so testing for an empty list first would report that nothing was found.
    // Blanks at the ends do not count towards the length.
    if (state.searchQuery.trimmed().size() < UserSearch::kMinimumLength)
        return QStringLiteral("social.search.minChars");
    if (state.searchLoading)
        return QStringLiteral("social.search.loading");
    if (state.searchResults.isEmpty())
        return QStringLiteral("social.search.noResults");
    return {};
}

void FriendsPanelModel::act(const QString &action, const QString &userId,
                            const QString &friendshipId)
{
    perform(action, userId, friendshipId);
}

QFuture<api::ApiStatus> FriendsPanelModel::perform(const QString &action, const QString &userId,
                                                   const QString &friendshipId)
{
    // Opening is answered here because it has no API call, no busy state and no toast. It reports
    // success even when there is no navigation or no user id and nothing opens.
    if (action == QLatin1String("open")) {
        if (m_navigation && !userId.isEmpty())
            m_navigation->openDirectMessage(contactOf(userId));
        return async::ready(api::ApiStatus(api::Done{}));
    }
    // The name is taken now: a blocked or removed person leaves the lists before the toast.
    return run(action, userId, friendshipId, contactOf(userId));
}

QFuture<api::ApiStatus> FriendsPanelModel::setBlocked(const DirectContact &person, bool blocked)
{
    // The names in the lists win over those passed in. When no list knows the user, contactOf
    // returns little more than the id, so two empty names mean that the caller's person must serve
    // for the toast.
    DirectContact named = contactOf(person.userId);
    if (named.displayName.isEmpty() && named.username.isEmpty())
        named = person;
    return run(blocked ? QStringLiteral("block") : QStringLiteral("unblock"), person.userId, {},
               named);
}

QFuture<api::ApiStatus> FriendsPanelModel::run(const QString &action, const QString &userId,
                                               const QString &friendshipId,
                                               const DirectContact &person)
{
    const Outcome *outcome = nullptr;
    for (const Outcome &entry : kOutcomes) {
        if (action == QLatin1String(entry.action))
            outcome = &entry;
    }
    // The key joins action and id, so a second "block" for the same user is turned away while the
    // first runs, yet "remove" for that user has another key and may run beside it. A refusal
    // returns an error status without a toast.
    const QString key = busyKey(action, userId, friendshipId);
    if (!outcome || m_busy.contains(key))
        return async::ready(api::ApiStatus(ApiError{}));
    m_busy.insert(key);
    // Shows the running label before the call is made.
    rebuild();
    auto promise = async::startedPromise<api::ApiStatus>();
    async::whenFinishedOwned(
        call(action, userId, friendshipId), this,
        [this, outcome, key, person, promise](std::optional<api::ApiStatus> answer) {
            // A missing answer counts as a failure, just like an error status. On this path the
            // lists are not reloaded; the button becomes usable again and the toast falls to the
            // action's own failure text as the key handed to errorMessage.
            if (!answer || !answer->ok()) {
                m_busy.remove(key);
                rebuild();
                m_stores.toast.error(l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                                        QString::fromLatin1(outcome->failedKey)));
                return settle(promise, api::failureOf(answer).value_or(ApiError{}));
            }
            // The action stays busy through both reloads, so its button cannot be pressed again on
            // a row that is about to change or leave. The outcome of the reloads is ignored: the
            // action itself has succeeded, and the user is told so.
            async::whenFinished(
                refreshOverview(), this, [this, outcome, key, person, promise](bool) {
                    // Search results carry their own relationship state, which the overview does
                    // not update. Without this a person just sent a request would still be offered
                    // "send".
                    async::whenFinished(
                        m_search->searchAgain(), this, [this, outcome, key, person, promise](bool) {
                            m_busy.remove(key);
                            rebuild();
                            const QString name =
                                person.displayName.isEmpty() ? person.username : person.displayName;
                            m_stores.toast.add(m_locale.t(QString::fromLatin1(outcome->doneKey),
                                                          {{QStringLiteral("name"), name}}),
                                               QString::fromLatin1(outcome->toastType));
                            // An accepted request opens the conversation with the new friend.
                            if (QLatin1String(outcome->action) == QLatin1String("accept") &&
                                m_navigation)
                                m_navigation->openDirectMessage(contactOf(person.userId));
                            // Comes last, so a caller waiting on the future finds the lists
                            // reloaded and the busy mark gone.
                            settle(promise, api::Done{});
                        });
                });
        });
    return promise->future();
}

// Accept, reject and withdraw are addressed by the friendship, the others by the user, the same
// split that busyKey makes. The last return serves "unblock" without testing for it, which relies
// on run having checked the name first.
QFuture<api::ApiStatus> FriendsPanelModel::call(const QString &action, const QString &userId,
                                                const QString &friendshipId)
{
    api::FriendsApi &friends = m_catalogue.friendsApi;
    if (action == QLatin1String("send"))
        return friends.sendRequest(userId);
    if (action == QLatin1String("accept"))
        return friends.acceptRequest(friendshipId);
    if (action == QLatin1String("reject"))
        return friends.rejectRequest(friendshipId);
    if (action == QLatin1String("withdraw"))
        return friends.cancelRequest(friendshipId);
    if (action == QLatin1String("remove"))
        return friends.removeFriend(userId);
    if (action == QLatin1String("block"))
        return friends.blockUser(userId);
    return friends.unblockUser(userId);
}

QFuture<void> FriendsPanelModel::refreshOverview()
{
    auto promise = async::startedPromise<void>();
    m_stores.friends.setOverviewLoading(true);
    async::whenFinishedOwned(
        m_catalogue.friendsApi.getOverview(), this,
        [this, promise](std::optional<api::ApiResult<FriendsOverview>> answer) {
            m_stores.friends.applyOverview(answer && answer->ok() ? answer->value()
                                                                  : FriendsOverview{});
            // Cleared after the lists are applied, so that no subscriber sees loading as over
            // while the old lists are still in place.
            m_stores.friends.setOverviewLoading(false);
            promise->finish();
        });
    return promise->future();
}

// Gathers what the store knows of a user, and the first list that has them wins. Friends are
// searched first because only their records supply a status and a direct conversation here. For a
// user in none of the lists only the id is filled in.
DirectContact FriendsPanelModel::contactOf(const QString &userId) const
{
    DirectContact contact;
    contact.userId = userId;
    const FriendsState &state = m_stores.friends.state();
    // Generic because the lists hold different record types that share these three field names.
    auto fill = [&contact](const auto &person) {
        contact.username = person.username;
        contact.displayName = person.displayName;
        contact.avatarUrl = person.avatarUrl;
    };
    for (const Friend &person : state.friends) {
        if (person.userId == userId) {
            fill(person);
            contact.status = person.status;
            contact.directConversationId = person.directConversationId;
            return contact;
        }
    }
    for (const QList<FriendRequest> *requests :
         {&state.incomingRequests, &state.outgoingRequests}) {
        for (const FriendRequest &request : *requests) {
            if (request.user.userId == userId) {
                fill(request.user);
                return contact;
            }
        }
    }
    for (const UserSearchResult &result : state.searchResults) {
        if (result.userId == userId) {
            fill(result);
            return contact;
        }
    }
    for (const BlockedUser &person : state.blockedUsers) {
        if (person.userId == userId)
            fill(person);
    }
    return contact;
}

void FriendsPanelModel::rebuild()
{
    const FriendsState &state = m_stores.friends.state();
    RowContext context;
    // The rows see a copy of the busy set, taken now; a later insert or remove shows only after
    // another rebuild.
    context.busy = m_busy;
    context.compare = [this](const QString &a, const QString &b) {
        return m_locale.compareText(a, b);
    };
    context.formatTime = [this](const QString &time) {
        return m_locale.formatDateTime(time);
    };
    m_friends.setRows(friendRows(state.friends, context));
    m_incoming.setRows(incomingRows(state.incomingRequests, context));
    m_outgoing.setRows(outgoingRows(state.outgoingRequests, context));
    m_blocked.setRows(blockedRows(state.blockedUsers, context));
    // Search rows need the friends too, since a result does not bring the direct conversation
    // itself.
    m_results.setRows(searchRows(state.searchResults, state.friends, context));
    // One signal serves overviewLoaded, query and searchStatusKey, and it is sent even if none of
    // them has changed.
    emit changed();
}

} // namespace corvane::social
