#pragma once

#include <QFuture>
#include <QObject>
#include <QTimer>

namespace corvane {
class FriendsStore;
namespace api {
class FriendsApi;
}
} // namespace corvane

namespace corvane::social {

// The user search of the friends panel, kept in the friends store so it survives switching
// workspaces. A query asks the service only once it has stood still for a moment, and only the
// latest query's answer is kept.
class UserSearch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 240;
    static constexpr int kMinimumLength = 2;

    UserSearch(FriendsStore &store, api::FriendsApi &api, QObject *parent = nullptr);

    // A query shorter than the minimum (trimmed) empties the results and asks nothing.
    void setQuery(const QString &query);
    // Asks again at once with the current query (after an action changed a relationship).
    QFuture<void> searchAgain();

private:
    QFuture<void> run();

    FriendsStore &m_store;
    api::FriendsApi &m_api;
    QTimer m_delay;
    quint64 m_generation = 0;
};

} // namespace corvane::social
