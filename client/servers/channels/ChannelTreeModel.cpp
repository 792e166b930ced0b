/*
 * Turns the state of several stores into the flat list of rows that the channel tree shows. Store
 * subscriptions compare the next state with the previous one and call refresh when something
 * relevant differs. refresh picks the active server, gathers one TreeInputs snapshot, has
 * buildTreeRows make the rows and syncs them by key into m_rows. Views then read those rows
 * through data. The set of collapsed categories is kept by the model itself, not read from a
 * store.
 */
#include "servers/channels/ChannelTreeModel.h"

#include "l10n/LocaleController.h"
#include "permissions/PermissionCatalogue.h"
#include "permissions/PermissionChecks.h"
#include "permissions/RoleHierarchy.h"
#include "stores/Stores.h"

namespace corvane::servers {

namespace {

// Gives QML a stable word for the row kind. The switch has no default, so a compiler can warn when
// a new kind is added without a name here.
QString kindName(TreeRow::Kind kind)
{
    switch (kind) {
    case TreeRow::Kind::Category:
        return QStringLiteral("category");
    case TreeRow::Kind::Channel:
        return QStringLiteral("channel");
    case TreeRow::Kind::Participant:
        return QStringLiteral("participant");
    }
    return {};
}

} // namespace

ChannelTreeModel::ChannelTreeModel(Stores &stores, l10n::LocaleController &locale, QObject *parent)
    : QAbstractListModel(parent)
    , m_stores(stores)
    , m_locale(locale)
{
    // Only what the rows show wakes them: presence bursts and other servers' loads pass by.
    m_subscriptions.push_back(m_stores.server.subscribe([this](const ServerState &next,
                                                               const ServerState &previous) {
        // With no active server the id is empty and is used as a lookup key like any other;
        // value() gives a default for a missing key, so the comparisons below need no special
        // case.
        const QString id = next.activeServerId.value_or(QString());
        // Member records are compared only while someone is in voice. Skipping them otherwise
        // loses nothing, because a change in the participants wakes the voice subscription, whose
        // refresh reads the members as they are by then.
        const bool participantsShown = !m_stores.voice.state().participants.isEmpty() ||
                                       !m_stores.voice.state().channelParticipants.isEmpty();
        if (next.activeServerId != previous.activeServerId ||
            next.activeChannelId != previous.activeChannelId || next.servers != previous.servers ||
            next.roles.value(id) != previous.roles.value(id) ||
            next.categories.value(id) != previous.categories.value(id) ||
            next.channels.value(id) != previous.channels.value(id) ||
            (participantsShown && next.members.value(id) != previous.members.value(id)))
            refresh();
    }));
    m_subscriptions.push_back(
        m_stores.unread.subscribe([this](const UnreadState &next, const UnreadState &previous) {
            if (next.counts != previous.counts)
                refresh();
        }));
    m_subscriptions.push_back(m_stores.notification.subscribe(
        [this](const NotificationState &next, const NotificationState &previous) {
            if (next.channelTagCounts != previous.channelTagCounts)
                refresh();
        }));
    // Compares field by field, so a voice field that currentInputs starts to read must be added
    // here too, or its changes would not reach the rows until something else triggers a refresh.
    m_subscriptions.push_back(m_stores.voice.subscribe([this](const VoiceState &next,
                                                              const VoiceState &previous) {
        if (next.activeScope != previous.activeScope ||
            next.activeChannelId != previous.activeChannelId ||
            next.participants != previous.participants || next.isDeafened != previous.isDeafened ||
            next.screenShares != previous.screenShares ||
            next.activeScreenShareUserId != previous.activeScreenShareUserId ||
            next.channelParticipants != previous.channelParticipants)
            refresh();
    }));
    m_subscriptions.push_back(m_stores.settings.subscribe(
        [this](const SettingsState &next, const SettingsState &previous) {
            if (next.localMutedUsersByServer != previous.localMutedUsersByServer)
                refresh();
        }));
    m_subscriptions.push_back(
        m_stores.auth.subscribe([this](const AuthState &next, const AuthState &previous) {
            if (next.user != previous.user)
                refresh();
        }));
    // Ties in position are ordered by the language's collation.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &ChannelTreeModel::refresh);
    // The subscriptions react to changes, so the rows for the state already in the stores are
    // built here.
    refresh();
}

// Uses m_serverId, the server of the last refresh, rather than asking the store which one is
// active. The layout therefore belongs to the same server as the rows.
ChannelLayout ChannelTreeModel::layout() const
{
    const ServerState &state = m_stores.server.state();
    if (m_serverId.isEmpty())
        return {};
    return {state.categories.value(m_serverId), state.channels.value(m_serverId)};
}

TreeInputs ChannelTreeModel::currentInputs() const
{
    const ServerState &servers = m_stores.server.state();
    const VoiceState &voice = m_stores.voice.state();
    const auto &user = m_stores.auth.state().user;
    TreeInputs inputs;
    inputs.layout = layout();
    inputs.locale = m_locale.language();
    inputs.collapsed = m_collapsed;
    inputs.activeChannelId = servers.activeChannelId;
    inputs.unreadCounts = m_stores.unread.state().counts;
    inputs.mentionCounts = m_stores.notification.state().channelTagCounts;
    // The channel id counts as connected only in the "channel" scope; in any other scope
    // connectedChannelId keeps its default.
    if (voice.activeScope == QLatin1String("channel"))
        inputs.connectedChannelId = voice.activeChannelId;
    inputs.roomParticipants = voice.participants;
    inputs.channelParticipants = voice.channelParticipants;
    inputs.locallyMuted = m_stores.settings.state().localMutedUsersByServer.value(m_serverId);
    inputs.members = servers.members.value(m_serverId);
    if (user) {
        inputs.me = user->id;
        inputs.myAvatarUrl = user->avatarUrl;
    }
    // Has to come after the user, the members and both participant fields are filled in, because
    // movableUsers reads them from this same object. Called earlier, it would work on empty data.
    inputs.movableUsers = movableUsers(inputs);
    for (const ScreenShare &share : voice.screenShares)
        inputs.screenSharers.insert(share.userId);
    inputs.activeScreenShareUserId = voice.activeScreenShareUserId;
    inputs.deafened = voice.isDeafened;
    return inputs;
}

// Members (not bots) the rules let the user move, among those in a voice channel now.
QSet<QString> ChannelTreeModel::movableUsers(const TreeInputs &inputs) const
{
    const ServerState &servers = m_stores.server.state();
    // Points into the store's own list, so it is good only while that state stands, which is
    // enough for this call. It stays null when no listed server has the id.
    const Server *server = nullptr;
    for (const Server &candidate : servers.servers) {
        if (candidate.id == m_serverId)
            server = &candidate;
    }
    QSet<QString> movable;
    // The general permission is checked once, before any member is looked at; without it the set
    // stays empty.
    if (!permissions::hasServerPermission(server, permissions::kMoveMembers, inputs.me))
        return movable;
    const QList<corvane::Role> roles = servers.roles.value(m_serverId);
    // Null when nobody is signed in or the user is not among the loaded members.
    const ServerMember *actor = inputs.me ? inputs.members.find(*inputs.me) : nullptr;
    const auto consider = [&](const QList<VoiceParticipant> &participants) {
        for (const VoiceParticipant &participant : participants) {
            // A participant whose member record is not found is left out, since the rule needs
            // that record to decide.
            const ServerMember *member = inputs.members.find(participant.userId);
            if (member && !member->isBot &&
                permissions::canMoveMember(server, inputs.me, actor, *member, roles))
                movable.insert(participant.userId);
        }
    };
    // Both sources are searched, and the set takes care of someone who appears in both.
    consider(inputs.roomParticipants);
    for (const QList<VoiceParticipant> &participants : inputs.channelParticipants)
        consider(participants);
    return movable;
}

// The one way rows are rebuilt, whatever changed. It makes the complete new list each time and
// leaves it to the keyed sync to bring m_rows in line with it.
void ChannelTreeModel::refresh()
{
    // Must be set before currentInputs runs, as layout, the mutes, the members and the movable
    // users are all looked up by it.
    m_serverId = m_stores.server.state().activeServerId.value_or(QString());
    models::KeyedRowSync::apply(
        *this, m_rows, buildTreeRows(currentInputs()), [](const TreeRow &row) { return row.key; },
        &ChannelTreeModel::value);
}

// A linear search that gives -1 for an unknown key. The index may be out of date after the next
// refresh, so keep the key rather than the row.
int ChannelTreeModel::rowOfKey(const QString &key) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows.at(i).key == key)
            return i;
    }
    return -1;
}

void ChannelTreeModel::toggleCollapsed(const QString &categoryId)
{
    // remove reports whether the id was there, so one call both tests and expands; otherwise the
    // category is collapsed. The id is not checked against the layout, and the set is not cleared
    // when the active server changes.
    if (!m_collapsed.remove(categoryId))
        m_collapsed.insert(categoryId);
    refresh();
}

// A list has no children below its rows, so a valid parent has none to report.
int ChannelTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelTreeModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index that is invalid, out of range, from another model or below a parent, so
    // that m_rows.at is reached only with an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(m_rows.at(index.row()), role);
}

// Works from the row alone, which lets both data and the row sync in refresh use it. A new role
// needs a case here and a name in roleNames.
QVariant ChannelTreeModel::value(const TreeRow &row, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case KindRole:
        return kindName(row.kind);
    case KeyRole:
        return row.key;
    case ItemIdRole:
        return row.id;
    case ChannelIdRole:
        return row.channelId;
    case CategoryIdRole:
        return row.categoryId;
    case IsVoiceRole:
        return row.isVoice;
    case DepthRole:
        return row.depth;
    case CollapsedRole:
        return row.collapsed;
    case ActiveRole:
        return row.active;
    case UnreadRole:
        return row.unread;
    case ConnectedRole:
        return row.connected;
    case BadgeRole:
        return row.badge;
    case SpeakingRole:
        return row.speaking;
    case IsBotRole:
        return row.isBot;
    case InitialRole:
        return row.initial;
    case AvatarUrlRole:
        return row.avatarUrl;
    case DraggableRole:
        return row.draggable;
    case LiveKeyRole:
        return row.liveKey;
    case MicKeyRole:
        return row.micKey;
    case ServerMutedRole:
        return row.serverMuted;
    // This role and the local mute one carry a text key instead of a flag: an empty string means
    // the state does not apply.
    case DeafenedKeyRole:
        return row.deafened ? QStringLiteral("channelSidebar.voice.selfDeafened") : QString();
    case LocalMuteKeyRole:
        return row.locallyMuted ? QStringLiteral("channelSidebar.voice.localMutedTitle")
                                : QString();
    default:
        return {};
    }
}

// Replaces the base class's names instead of adding to them, so QML reads the row's name as
// "name"; "display" is not available even though value answers DisplayRole.
QHash<int, QByteArray> ChannelTreeModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "key"},
            {ItemIdRole, "itemId"},
            {ChannelIdRole, "channelId"},
            {CategoryIdRole, "categoryId"},
            {NameRole, "name"},
            {IsVoiceRole, "isVoice"},
            {DepthRole, "depth"},
            {CollapsedRole, "collapsed"},
            {ActiveRole, "active"},
            {UnreadRole, "unread"},
            {ConnectedRole, "connected"},
            {BadgeRole, "badge"},
            {SpeakingRole, "speaking"},
            {IsBotRole, "isBot"},
            {InitialRole, "initial"},
            {AvatarUrlRole, "avatarUrl"},
            {DraggableRole, "draggable"},
            {LiveKeyRole, "liveKey"},
            {MicKeyRole, "micKey"},
            {ServerMutedRole, "serverMuted"},
            {DeafenedKeyRole, "deafenedKey"},
            {LocalMuteKeyRole, "localMuteKey"}};
}

} // namespace corvane::servers
