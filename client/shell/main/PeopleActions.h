#pragma once

#include "api/ApiResult.h"
#include "records/UserRecords.h"
#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <optional>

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
class FriendsPanelModel;
}

namespace corvane::shell {

class Navigator;

// The main view's actions on other people that the member list, the channel tree and the
// contact panel share: inviting someone to a server, blocking, the next page of a server's
// member directory and creating a group. Each reports its outcome as a toast; the actions a
// panel may want to react to also pass a failure on through their future.
class PeopleActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("People actions belong to the main view")
    Q_PROPERTY(bool creatingGroup READ creatingGroup NOTIFY creatingGroupChanged)

public:
    PeopleActions(Stores &stores, api::Catalogue &catalogue, Navigator &navigator,
                  social::FriendsPanelModel &friends, l10n::LocaleController &locale,
                  QObject *parent = nullptr);
    ~PeopleActions() override;

    // Sends `user` an invite to the server in a direct conversation and opens that
    // conversation; a user already there only gets told so.
    QFuture<api::ApiStatus> inviteUserToServer(const DirectContact &user, const QString &serverId);
    Q_INVOKABLE void inviteUserToServer(const QVariantMap &user, const QString &serverId);

    // Through the friends panel's one block logic.
    QFuture<api::ApiStatus> setUserBlocked(const DirectContact &user, bool blocked);
    Q_INVOKABLE void setUserBlocked(const QVariantMap &user, bool blocked);

    // The next page of the active server's member directory, when there is one and none is
    // on its way.
    Q_INVOKABLE void loadMoreMembers();
    QFuture<void> loadNextMemberPage();

    // A group conversation with the chosen friends; `name` may be blank.
    QFuture<api::ApiStatus> createGroup(const QStringList &userIds, const QString &name);
    Q_INVOKABLE void submitGroup(const QStringList &userIds, const QString &name)
    {
        createGroup(userIds, name);
    }
    bool creatingGroup() const { return m_creatingGroup; }

    // Reloads the friends overview; a failure keeps what was shown.
    QFuture<void> reloadFriends();

    // Loads the full member list of every server where the user may create invites, so the
    // invite menus know who is already a member. Runs by itself whenever the server list
    // changes.
    void loadMembersForInvitations();

signals:
    void creatingGroupChanged();

private:
    QString nameOf(const DirectContact &user) const;
    QString serverName(const QString &serverId) const;
    QFuture<void> openInvitedConversation(const DirectContact &user,
                                          const QString &answerConversationId);
    void setCreatingGroup(bool creating);

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    Navigator &m_navigator;
    social::FriendsPanelModel &m_friends;
    l10n::LocaleController &m_locale;
    Subscription m_servers;
    QSet<QString> m_memberListsOnTheirWay;
    bool m_creatingGroup = false;
};

} // namespace corvane::shell
