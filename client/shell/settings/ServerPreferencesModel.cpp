/*
 * Shows the active server's name and the user's own mention setting there, and lets the user flip
 * that setting. Everything shown is looked up in the server store, with the auth store telling
 * whose member entry to take. A flip is written to the store first and sent to the service
 * afterwards; the answer then either confirms it with the stored value or puts the old one back.
 */
#include "shell/settings/ServerPreferencesModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "stores/Stores.h"

namespace corvane::shell {

ServerPreferencesModel::ServerPreferencesModel(Stores &stores, api::Catalogue &catalogue,
                                               l10n::LocaleController &locale, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
{
    // Presence bursts rewrite member entries all the time; only what the tab shows counts.
    m_servers =
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            if (shownIn(next) != shownIn(previous))
                emit changed();
        });
}

ServerPreferencesModel::Shown ServerPreferencesModel::shownIn(const ServerState &state) const
{
    const ServerMember *entry = ownEntryIn(state);
    QString name;
    // With no active server no id matches, and the name stays empty.
    for (const Server &server : state.servers) {
        if (server.id == state.activeServerId)
            name = server.name;
    }
    // An absent entry stays distinct from a setting of false. An entry that arrives with mentions
    // on therefore counts as a change, although mentionsEnabled() reads true before and after.
    return {state.activeServerId, name,
            entry ? std::optional(entry->mentionsEnabled) : std::nullopt};
}

const ServerMember *ServerPreferencesModel::ownEntry() const
{
    return ownEntryIn(m_stores.server.state());
}

// The result points into the given state, so it must not be kept across a store update. It is null
// when no server is active, nobody is signed in, or the members hold no entry for the user.
const ServerMember *ServerPreferencesModel::ownEntryIn(const ServerState &state) const
{
    const auto &user = m_stores.auth.state().user;
    if (!state.activeServerId || !user)
        return nullptr;
    const auto members = state.members.find(*state.activeServerId);
    return members == state.members.cend() ? nullptr : members->find(user->id);
}

QString ServerPreferencesModel::serverName() const
{
    return shownIn(m_stores.server.state()).serverName;
}

bool ServerPreferencesModel::mentionsEnabled() const
{
    const ServerMember *entry = ownEntry();
    return entry ? entry->mentionsEnabled : true;
}

void ServerPreferencesModel::toggleMentions()
{
    const ServerMember *entry = ownEntry();
    if (m_busy || !entry)
        return;
    // Copied before the store is written, since entry points into the state about to change.
    const QString serverId = *m_stores.server.state().activeServerId;
    const QString userId = entry->userId;
    const bool previous = entry->mentionsEnabled;
    // Set ahead of the store update, whose subscribers may run at once and should already find the
    // toggle closed.
    m_busy = true;
    m_stores.server.updateMemberMentionsEnabled(serverId, userId, !previous);
    emit changed();
    async::whenFinishedOwned(
        m_catalogue.serverApi.updateOwnMentionPreference(serverId, !previous), this,
        [this, serverId, userId,
         previous](std::optional<api::ApiResult<api::MentionPreference>> answer) {
            m_busy = false;
            if (answer && answer->ok()) {
                const api::MentionPreference &stored = answer->value();
                // The captured server id sends the answer to the server that was toggled, even if
                // another is active by now.
                m_stores.server.updateMemberMentionsEnabled(serverId, stored.userId,
                                                            stored.mentionsEnabled);
            } else {
                // With mentions on, the press stored false; a failure writes the remembered true
                // back.
                m_stores.server.updateMemberMentionsEnabled(serverId, userId, previous);
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                       QStringLiteral("settings.toast.serverMentionsFailed")));
            }
            emit changed();
        });
}

} // namespace corvane::shell
