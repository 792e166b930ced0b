/*
 * Searches for users as the query changes and puts query, results and loading state into the
 * friends store. Typing goes through a delay, while searchAgain asks at once; both end in run. A
 * shared generation number decides whether an answer still counts.
 */
#include "social/friends/UserSearch.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "stores/FriendsStore.h"

namespace corvane::social {

UserSearch::UserSearch(FriendsStore &store, api::FriendsApi &api, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_api(api)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, [this] { run(); });
}

void UserSearch::setQuery(const QString &query)
{
    m_store.setSearchQuery(query);
    // Whatever is on its way belongs to an older query now.
    ++m_generation;
    if (query.trimmed().size() < kMinimumLength) {
        m_delay.stop();
        m_store.setSearchResults({});
        m_store.setSearchLoading(false);
        return;
    }
    m_store.setSearchLoading(true);
    // Starting a running timer begins the interval anew, so only a pause in typing leads to a
    // request.
    m_delay.start();
}

QFuture<void> UserSearch::searchAgain()
{
    if (m_store.state().searchQuery.trimmed().size() < kMinimumLength)
        return async::ready();
    // A delay still pending would only repeat the search made now.
    m_delay.stop();
    return run();
}

QFuture<void> UserSearch::run()
{
    auto promise = async::startedPromise<void>();
    const quint64 generation = ++m_generation;
    m_store.setSearchLoading(true);
    async::whenFinishedOwned(
        m_api.search(m_store.state().searchQuery.trimmed()), this,
        [this, generation, promise](std::optional<api::ApiResult<QList<UserSearchResult>>> answer) {
            // If run took 4 and typing has since raised the number to 5, the answer is dropped and
            // the loading state is left to the newer query.
            if (generation == m_generation) {
                m_store.setSearchResults(answer && answer->ok() ? answer->value()
                                                                : QList<UserSearchResult>());
                m_store.setSearchLoading(false);
            }
            // Finished even for an outdated answer, or a caller waiting on searchAgain would never
            // continue.
            promise->finish();
        });
    return promise->future();
}

} // namespace corvane::social
