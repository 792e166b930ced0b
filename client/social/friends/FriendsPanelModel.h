#pragma once

#include "api/ApiResult.h"
#include "records/UserRecords.h"
#include "social/friends/PersonListModel.h"
#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QtQmlIntegration>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::social {

class SocialNavigation;
class UserSearch;

// The friends panel: the one overview of friends, requests and blocks the friends store holds
// (reloaded after every action here, and by the hub's events), the user search, and the
// actions on people. Each action disables only its own button while it runs, and several
// different ones may run at once.
class FriendsPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The friends panel belongs to the main view")
    Q_PROPERTY(corvane::social::PersonListModel *friends READ friends CONSTANT)
    Q_PROPERTY(corvane::social::PersonListModel *incoming READ incoming CONSTANT)
    Q_PROPERTY(corvane::social::PersonListModel *outgoing READ outgoing CONSTANT)
    Q_PROPERTY(corvane::social::PersonListModel *blocked READ blocked CONSTANT)
    Q_PROPERTY(corvane::social::PersonListModel *searchResults READ searchResults CONSTANT)
    Q_PROPERTY(bool overviewLoaded READ overviewLoaded NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // The line shown instead of results: too short, searching, nothing found; empty otherwise.
    Q_PROPERTY(QString searchStatusKey READ searchStatusKey NOTIFY changed)

public:
    FriendsPanelModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                      SocialNavigation *navigation, QObject *parent = nullptr);
    ~FriendsPanelModel() override;

    PersonListModel *friends() { return &m_friends; }
    PersonListModel *incoming() { return &m_incoming; }
    PersonListModel *outgoing() { return &m_outgoing; }
    PersonListModel *blocked() { return &m_blocked; }
    PersonListModel *searchResults() { return &m_results; }
    bool overviewLoaded() const;
    QString query() const;
    void setQuery(const QString &query);
    QString searchStatusKey() const;

    // `action` as a row names it: send, accept, reject, withdraw, remove, block, unblock or
    // open. Request actions name the friendship, the others the user.
    Q_INVOKABLE void act(const QString &action, const QString &userId,
                         const QString &friendshipId = {});
    QFuture<api::ApiStatus> perform(const QString &action, const QString &userId,
                                    const QString &friendshipId = {});
    // Blocking and unblocking, for the panel and every other view that offers it (the member
    // list, the channel tree): the one place that asks, reloads the lists and tells the user.
    // `person` names the toast when the lists do not know them.
    QFuture<api::ApiStatus> setBlocked(const DirectContact &person, bool blocked);

    // Loads the overview into the store; a failure empties it until the next load.
    QFuture<void> refreshOverview();

signals:
    void changed();

private:
    QFuture<api::ApiStatus> run(const QString &action, const QString &userId,
                                const QString &friendshipId, const DirectContact &person);
    QFuture<api::ApiStatus> call(const QString &action, const QString &userId,
                                 const QString &friendshipId);
    DirectContact contactOf(const QString &userId) const;
    void rebuild();

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    SocialNavigation *m_navigation;
    UserSearch *m_search;
    PersonListModel m_friends;
    PersonListModel m_incoming;
    PersonListModel m_outgoing;
    PersonListModel m_blocked;
    PersonListModel m_results;
    QSet<QString> m_busy;
    Subscription m_store;
};

} // namespace corvane::social
