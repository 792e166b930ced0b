/*
 * Carries out the actions on other people: inviting to a server, blocking, creating groups and
 * paging through members. An invite is a chain of requests: the member list if it is not stored,
 * the invite, the friends overview and the conversation, which Navigator then opens. A failure
 * before the invite is sent, or of the invite itself, ends the chain with a toast and an error
 * status, while failures of the later loads are passed over. A subscription to the server list
 * fetches member lists ahead of time, so an invite can often start without that first request.
 */
#include "shell/main/PeopleActions.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "shell/main/Navigator.h"
#include "social/friends/FriendsPanelModel.h"
#include "stores/Stores.h"

#include <QPromise>

#include <memory>

namespace corvane::shell {

namespace {

// The result has to be added before finish(), because a finished promise takes no more results.
void settle(const std::shared_ptr<QPromise<api::ApiStatus>> &promise, api::ApiStatus status)
{
    promise->addResult(std::move(status));
    promise->finish();
}

// The error of a failed answer; one that never came counts as a request with no answer.
template<typename T>
ApiError errorOf(const std::optional<api::ApiResult<T>> &answer)
{
    return api::failureOf(answer).value_or(ApiError{});
}

} // namespace

PeopleActions::PeopleActions(Stores &stores, api::Catalogue &catalogue, Navigator &navigator,
                             social::FriendsPanelModel &friends, l10n::LocaleController &locale,
                             QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_navigator(navigator)
    , m_friends(friends)
    , m_locale(locale)
{
    m_servers =
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Member lists live in the same store. Checking for a changed server list keeps the
            // writes of loadMembersForInvitations from starting another round.
            if (next.servers != previous.servers)
                loadMembersForInvitations();
        });
}

PeopleActions::~PeopleActions() = default;

QString PeopleActions::nameOf(const DirectContact &user) const
{
    // A display name of nothing but spaces counts as missing and gives the user name. Otherwise
    // the display name is returned untrimmed.
    return user.displayName.trimmed().isEmpty() ? user.username : user.displayName;
}

QString PeopleActions::serverName(const QString &serverId) const
{
    for (const Server &server : m_stores.server.state().servers) {
        if (server.id == serverId)
            return server.name;
    }
    // An unlisted server gives an empty name. That does not stop an invite, since the name is used
    // for toast texts alone.
    return {};
}

void PeopleActions::inviteUserToServer(const QVariantMap &user, const QString &serverId)
{
    const DirectContact contact = Navigator::contactFrom(user);
    if (!contact.userId.isEmpty() && !serverId.isEmpty())
        inviteUserToServer(contact, serverId);
}

QFuture<api::ApiStatus> PeopleActions::inviteUserToServer(const DirectContact &user,
                                                          const QString &serverId)
{
    auto promise = async::startedPromise<api::ApiStatus>();
    // `fail` and `send` settle the same promise, so a path must end in one of them and return at
    // once.
    const auto fail = [this, promise](const ApiError &error) {
        m_stores.toast.error(l10n::errorMessage(m_locale.language(), error,
                                                QStringLiteral("social.serverInviteSendFailed")));
        settle(promise, error);
    };
    // Captures by value because it may run after this function has returned, when the member list
    // has to be fetched first.
    const auto send = [this, user, serverId, promise,
                       fail](const KeyedList<ServerMember> &members) {
        const QVariantMap names{{QStringLiteral("member"), nameOf(user)},
                                {QStringLiteral("server"), serverName(serverId)}};
        // Someone who is already a member counts as success: the user gets an info toast, and no
        // invite is sent.
        if (members.contains(user.userId)) {
            m_stores.toast.info(
                m_locale.t(QStringLiteral("app.page.inviteMemberAlreadyThere"), names));
            return settle(promise, api::Done{});
        }
        async::whenFinishedOwned(
            m_catalogue.serverApi.sendDirectInvite(serverId, user.userId), this,
            [this, user, names, promise,
             fail](std::optional<api::ApiResult<api::DirectInviteAnswer>> answer) {
                if (!answer || !answer->ok())
                    return fail(errorOf(answer));
                const QString conversationId = answer->value().conversationId;
                // The friends are reloaded first because openInvitedConversation looks for the
                // conversation id in their list. From here on the invite has been sent, so a
                // failed reload does not turn the result into an error.
                async::whenFinished(
                    reloadFriends(), this, [this, user, conversationId, names, promise](bool) {
                        async::whenFinished(
                            openInvitedConversation(user, conversationId), this,
                            [this, names, promise](bool) {
                                m_stores.toast.success(
                                    m_locale.t(QStringLiteral("app.page.serverInviteSent"), names));
                                settle(promise, api::Done{});
                            });
                    });
            });
    };

    const ServerState &state = m_stores.server.state();
    // Tests for presence and not for content: a stored but empty list counts as loaded and is not
    // fetched again.
    if (state.members.contains(serverId)) {
        send(state.members.value(serverId));
        return promise->future();
    }
    async::whenFinishedOwned(
        m_catalogue.serverApi.getMembers(serverId), this,
        [this, serverId, send, fail](std::optional<api::ApiResult<QList<ServerMember>>> answer) {
            if (!answer || !answer->ok())
                return fail(errorOf(answer));
            // Stored first and read back, because `send` needs the keyed form the store keeps
            // while the answer is a plain list. The next invite to this server then finds it
            // there.
            m_stores.server.setMembers(serverId, answer->value());
            send(m_stores.server.state().members.value(serverId));
        });
    return promise->future();
}

QFuture<void> PeopleActions::openInvitedConversation(const DirectContact &user,
                                                     const QString &answerConversationId)
{
    std::optional<QString> conversation;
    // An id from the friends list wins over the one in the invite's answer. With c1 in the list
    // and c2 in the answer, c1 is opened; with no id from either, the contact is opened without a
    // conversation.
    for (const Friend &person : m_stores.friends.state().friends) {
        if (person.userId == user.userId && person.directConversationId)
            conversation = person.directConversationId;
    }
    if (!conversation && !answerConversationId.isEmpty())
        conversation = answerConversationId;

    DirectContact contact = user;
    contact.directConversationId = conversation;
    if (!conversation) {
        m_navigator.openDirectMessage(contact);
        return QtFuture::makeReadyFuture();
    }
    // The invite may have opened a conversation the list does not know yet; it is shown
    // either way, with its summary when the service gives it.
    auto promise = async::startedPromise<void>();
    async::whenFinishedOwned(
        m_catalogue.conversationApi.getConversation(*conversation), this,
        [this, contact, promise](std::optional<api::ApiResult<Conversation>> answer) {
            if (answer && answer->ok())
                m_stores.conversation.upsertConversationSummary(answer->value());
            // Runs after the summary is stored, because Navigator can replace a selected
            // conversation that has no summary with the newest one.
            m_navigator.openDirectMessage(contact);
            promise->finish();
        });
    return promise->future();
}

void PeopleActions::setUserBlocked(const QVariantMap &user, bool blocked)
{
    const DirectContact contact = Navigator::contactFrom(user);
    if (!contact.userId.isEmpty())
        setUserBlocked(contact, blocked);
}

QFuture<api::ApiStatus> PeopleActions::setUserBlocked(const DirectContact &user, bool blocked)
{
    return m_friends.setBlocked(user, blocked);
}

QFuture<void> PeopleActions::reloadFriends()
{
    auto promise = async::startedPromise<void>();
    m_stores.friends.setOverviewLoading(true);
    async::whenFinishedOwned(
        m_catalogue.friendsApi.getOverview(), this,
        [this, promise](std::optional<api::ApiResult<FriendsOverview>> answer) {
            // A failed overview leaves the stored friends as they are, and the loading flag is
            // cleared either way.
            if (answer && answer->ok())
                m_stores.friends.applyOverview(answer->value());
            m_stores.friends.setOverviewLoading(false);
            promise->finish();
        });
    return promise->future();
}

void PeopleActions::loadMoreMembers()
{
    loadNextMemberPage();
}

QFuture<void> PeopleActions::loadNextMemberPage()
{
    const ServerState &state = m_stores.server.state();
    if (!state.activeServerId)
        return QtFuture::makeReadyFuture();
    const QString serverId = *state.activeServerId;
    const MemberDirectoryState directory = state.memberDirectoryState.value(serverId);
    // No cursor means there is nothing further to ask for, which also covers a server without
    // directory state. The loading check stops a second call, as from continued scrolling, from
    // requesting the same page twice.
    if (!directory.nextCursor || directory.loading)
        return QtFuture::makeReadyFuture();

    auto promise = async::startedPromise<void>();
    m_stores.server.setMemberDirectoryLoading(serverId, true);
    // The id is captured so that the page goes to the server it was requested for, even if another
    // one is active by then.
    async::whenFinishedOwned(
        m_catalogue.serverApi.getMemberDirectoryPage(serverId, directory.nextCursor), this,
        [this, serverId, promise](std::optional<api::ApiResult<MemberDirectoryPage>> page) {
            if (page && page->ok()) {
                m_stores.server.appendMemberDirectoryPage(serverId, page->value());
            } else {
                // The flag must be reset on failure, or the check at the top would refuse every
                // later attempt. The cursor is not touched, so the next call asks for the same
                // page.
                m_stores.server.setMemberDirectoryLoading(serverId, false);
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), errorOf(page),
                                       QStringLiteral("social.memberDirectoryLoadFailed")));
            }
            promise->finish();
        });
    return promise->future();
}

void PeopleActions::setCreatingGroup(bool creating)
{
    if (m_creatingGroup == creating)
        return;
    m_creatingGroup = creating;
    emit creatingGroupChanged();
}

QFuture<api::ApiStatus> PeopleActions::createGroup(const QStringList &userIds, const QString &name)
{
    auto promise = async::startedPromise<api::ApiStatus>();
    const QString trimmed = name.trimmed();
    setCreatingGroup(true);
    // The name is optional: "  Trip " is sent as "Trip", while a name of spaces is sent as no name
    // at all.
    async::whenFinishedOwned(
        m_catalogue.conversationApi.createGroupConversation(
            userIds, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)),
        this, [this, promise](std::optional<api::ApiResult<Conversation>> answer) {
            if (!answer || !answer->ok()) {
                const ApiError error = errorOf(answer);
                m_stores.toast.error(l10n::errorMessage(
                    m_locale.language(), error, QStringLiteral("social.groupCreateFailed")));
                setCreatingGroup(false);
                return settle(promise, error);
            }
            const Conversation conversation = answer->value();
            // Stored before the conversation is selected below, so that the selection already has
            // a summary when Navigator checks it.
            m_stores.conversation.upsertConversationSummary(conversation);
            // Runs alongside and is not awaited, so the group opens without it. A failed answer is
            // stored as an empty room.
            async::whenFinishedOwned(
                m_catalogue.conversationApi.getVoiceParticipants(conversation.id), this,
                [this, id = conversation.id](
                    std::optional<api::ApiResult<QList<VoiceParticipant>>> participants) {
                    m_stores.voice.setConversationParticipantsSnapshot(
                        {id},
                        {{id, participants && participants->ok() ? participants->value()
                                                                 : QList<VoiceParticipant>{}}});
                });
            m_stores.workspace.setActiveWorkspace(QStringLiteral("friends"));
            m_stores.workspace.setSelectedConversationId(conversation.id);
            // Reset before the promise settles, so whoever waits for the result no longer finds
            // the creation in progress.
            setCreatingGroup(false);
            m_stores.toast.success(m_locale.t(QStringLiteral("app.page.groupCreated")));
            settle(promise, api::Done{});
        });
    return promise->future();
}

void PeopleActions::loadMembersForInvitations()
{
    const ServerState &state = m_stores.server.state();
    for (const Server &server : state.servers) {
        // Skips servers where the user may not invite, those whose list is stored and those
        // already being fetched. With three servers, one lacking the permission and one stored, a
        // single request goes out.
        if (!server.currentUserPermissions.contains(QLatin1String("CreateInvites")) ||
            state.members.contains(server.id) || m_memberListsOnTheirWay.contains(server.id))
            continue;
        const QString serverId = server.id;
        // Marked before the request, so that another change of the server list in the meantime
        // does not ask again.
        m_memberListsOnTheirWay.insert(serverId);
        // In the background: an invite menu without the list still works, it only cannot
        // tell members apart.
        async::whenFinishedOwned(
            m_catalogue.serverApi.getMembers(serverId), this,
            [this, serverId](std::optional<api::ApiResult<QList<ServerMember>>> answer) {
                // Removed on failure as well, which lets the next change of the server list try
                // again.
                m_memberListsOnTheirWay.remove(serverId);
                const ServerState &now = m_stores.server.state();
                const bool stillListed =
                    std::any_of(now.servers.cbegin(), now.servers.cend(),
                                [&](const Server &s) { return s.id == serverId; });
                // The state is checked anew because the server may have gone during the request,
                // or an invite may have stored the list already. In both cases this answer is
                // dropped.
                if (answer && answer->ok() && stillListed && !now.members.contains(serverId))
                    m_stores.server.setMembers(serverId, answer->value());
            });
    }
}

} // namespace corvane::shell
