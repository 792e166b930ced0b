/*
 * Builds the menu for a message's author and carries out its message and block entries. A call to
 * prepare picks the author, fills title, contact and entries from the stores and permission rules,
 * and announces them with one signal. Later trigger and toggleBlock calls act on that remembered
 * author, so prepare has to succeed first. While a block request runs, m_busy keeps both prepare
 * and trigger from doing anything.
 */
#include "messaging/actions/AuthorMenuModel.h"

#include "api/PeopleApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "permissions/RoleHierarchy.h"
#include "stores/Stores.h"

#include <QDateTime>

namespace corvane::messaging {

namespace {

QVariantMap entry(const QString &action, const QString &label, bool enabled)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("label"), label},
            {QStringLiteral("enabled"), enabled}};
}

} // namespace

AuthorMenuModel::AuthorMenuModel(Context context, QObject *parent)
    : QObject(parent)
    , m_c(std::move(context))
{
    Q_ASSERT(m_c.stores && m_c.friends && m_c.locale);
}

// Reads the blocked list afresh on each call and compares it with m_userId, so the answer is about
// the author of the last successful prepare.
bool AuthorMenuModel::isBlocked() const
{
    for (const BlockedUser &blocked : m_c.stores->friends.state().blockedUsers) {
        if (blocked.userId == m_userId)
            return true;
    }
    return false;
}

bool AuthorMenuModel::prepare(const QString &messageId)
{
    const Stores &s = *m_c.stores;
    const Message *message = s.message.state().messages.value(m_c.channelId()).find(messageId);
    // Both refusals come before any member is written, so the earlier author, title and entries
    // stay as they were. Refusing while busy also keeps the author from changing under a running
    // block request.
    if (!message || m_busy)
        return false;
    const QString serverId = m_c.serverId();
    const ServerState &servers = s.server.state();
    // Stays null when the open channel's server id matches none of the user's servers; the
    // permission checks below are handed that null.
    const Server *server = nullptr;
    for (const Server &candidate : servers.servers) {
        if (candidate.id == serverId)
            server = &candidate;
    }
    const auto &user = s.auth.state().user;
    const std::optional<QString> me = user ? std::optional<QString>(user->id) : std::nullopt;
    // Held in a local because target and actor are looked up in it and used until the end of the
    // method. Either may be null: the author may have no member entry, and nobody may be signed
    // in.
    const KeyedList<ServerMember> members = servers.members.value(serverId);
    const ServerMember *target = members.find(message->authorId);
    const ServerMember *actor = me ? members.find(*me) : nullptr;
    const QList<Role> roles = servers.roles.value(serverId);
    const QString language = m_c.locale->language();

    m_userId = message->authorId;
    // Falls through three names: a nickname with text, the member's display name, then the name on
    // the message. A member with nickname "" and display name "Ann" is titled "Ann"; an author
    // with no member entry gets the message's name.
    m_title = target && target->nickname && !target->nickname->isEmpty()
                  ? *target->nickname
                  : (target ? target->displayName : message->authorDisplayName);
    // Identity comes from the message itself, so an author without a member entry can still be
    // written to. Only the status needs the entry, and the default of DirectContact stands in
    // without one.
    m_contact = DirectContact{message->authorId,
                              message->authorUsername,
                              message->authorDisplayName,
                              message->authorAvatarUrl,
                              target ? target->status : DirectContact{}.status,
                              std::nullopt};
    m_entries.clear();
    auto t = [this](const char *key) {
        return m_c.locale->t(QString::fromLatin1(key));
    };
    if (target) {
        // Having the right is not enough: with no role the actor could hand out, the entry would
        // lead nowhere.
        if (permissions::canManageMemberRoles(server, me, actor, *target, roles) &&
            !permissions::getAssignableRoles(server, me, actor, roles, language).isEmpty())
            m_entries.append(
                entry(QStringLiteral("roles"), t("moderation.menu.manageRoles"), false));
        if (permissions::canTimeoutMember(server, me, actor, *target, roles)) {
            // A stored end time may already have passed, so its presence alone does not mean a
            // running timeout. With an end of 12:00 UTC and a clock at 12:01 UTC, the label offers
            // to apply a new one.
            const bool timedOut = target->timedOutUntil &&
                                  QDateTime::fromString(*target->timedOutUntil, Qt::ISODateWithMs) >
                                      QDateTime::currentDateTimeUtc();
            m_entries.append(
                entry(QStringLiteral("timeout"),
                      t(timedOut ? "moderation.menu.timeoutClear" : "moderation.menu.timeoutApply"),
                      false));
        }
        if (permissions::canMuteMember(server, me, actor, *target, roles))
            m_entries.append(entry(QStringLiteral("mute"), t("moderation.menu.serverMute"), false));
        if (permissions::canBanMember(server, me, actor, *target, roles))
            m_entries.append(entry(QStringLiteral("ban"), t("moderation.menu.ban"), false));
        if (permissions::canKickMember(server, me, actor, *target, roles))
            m_entries.append(entry(QStringLiteral("kick"), t("moderation.menu.kick"), false));
    }
    // Bots are recognised through their member entry only, so an author without one counts as a
    // person here.
    const bool someoneElse = me && m_userId != *me && !(target && target->isBot);
    if (someoneElse) {
        m_entries.append(entry(QStringLiteral("message"), t("moderation.menu.message"), true));
        m_entries.append(entry(QStringLiteral("block"),
                               t(isBlocked() ? "moderation.menu.unblock" : "moderation.menu.block"),
                               true));
        // A server of the user's where they may invite and whose loaded members lack the author.
        bool inviteSomewhere = false;
        for (const Server &candidate : servers.servers) {
            const auto loaded = servers.members.constFind(candidate.id);
            // A server without a loaded member list is passed over, since the author's absence
            // from it cannot be known.
            if (loaded != servers.members.cend() && !loaded->contains(m_userId) &&
                permissions::hasServerPermission(&candidate, permissions::kCreateInvites, me))
                inviteSomewhere = true;
        }
        if (inviteSomewhere)
            m_entries.append(
                entry(QStringLiteral("invite"), t("moderation.menu.inviteToServer"), false));
    }
    emit changed();
    return !m_entries.isEmpty();
}

void AuthorMenuModel::trigger(const QString &action)
{
    // The author id is empty until a prepare has succeeded, so there is nobody to act on before
    // that.
    if (m_busy || m_userId.isEmpty())
        return;
    if (action == QLatin1String("message")) {
        if (m_c.openDirectMessage)
            m_c.openDirectMessage(m_contact);
        // Emitted even when no openDirectMessage callback was given, so the menu closes either
        // way.
        emit finished();
    } else if (action == QLatin1String("block")) {
        toggleBlock();
    }
}

void AuthorMenuModel::toggleBlock()
{
    // The direction is fixed before sending, because the blocked list may change before the answer
    // comes and the toast must describe what was asked.
    const bool unblock = isBlocked();
    // Copied because the callback clears m_busy and emits changed before the toast, and a listener
    // could prepare another author in between.
    const QString name = m_title;
    m_busy = true;
    emit changed();
    const auto sent =
        unblock ? m_c.friends->unblockUser(m_userId) : m_c.friends->blockUser(m_userId);
    async::whenFinishedOwned(sent, this, [=, this](std::optional<api::ApiStatus> answer) {
        m_busy = false;
        emit changed();
        // With no answer the busy flag is already released, but no toast is shown and finished is
        // not emitted. A refusal below does not emit it either, so the menu stays open for another
        // try.
        if (!answer)
            return;
        if (!answer->ok()) {
            m_c.stores->toast.error(
                l10n::errorMessage(m_c.locale->language(), api::failureOf(answer),
                                   unblock ? QStringLiteral("social.userUnblockFailed")
                                           : QStringLiteral("social.userBlockFailed")));
            return;
        }
        m_c.stores->toast.success(
            m_c.locale->t(unblock ? QStringLiteral("moderation.toast.userUnblocked")
                                  : QStringLiteral("moderation.toast.userBlocked"),
                          {{QStringLiteral("name"), name}}));
        // The overview tells every view who is blocked now.
        async::whenFinishedOwned(m_c.friends->getOverview(), this,
                                 [this](std::optional<api::ApiResult<FriendsOverview>> overview) {
                                     if (overview && overview->ok())
                                         m_c.stores->friends.applyOverview(overview->value());
                                 });
        // Does not wait for the overview. If that request fails, the store keeps its earlier
        // blocked list and the next prepare labels the entry from it.
        emit finished();
    });
}

} // namespace corvane::messaging
