/*
 * Builds one complete snapshot of the user panel from the auth, presence, realtime, voice, server
 * and conversation stores and the current language. Each source leads to refresh(), which rebuilds
 * the snapshot with currentView() and emits the single changed signal only if something differs.
 * The property getters read that stored snapshot, apart from the saving flag, which comes from a
 * counter kept by setPresence(). Signing out runs the callback given to the constructor, and the
 * profile and settings are requested by signal.
 */
#include "shell/main/UserPanelModel.h"

#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "presence/Presence.h"
#include "presence/PresenceController.h"
#include "shell/main/MainRules.h"
#include "stores/Stores.h"

#include <QStringList>

namespace corvane::shell {

namespace {

// The map's keys are what QML reads. Since the snapshot holds the map, a change in any of the
// three values makes the snapshots differ.
QVariantMap badgeMap(const ConnectionBadge &badge)
{
    return {{QStringLiteral("bars"), badge.bars},
            {QStringLiteral("variant"), badge.variant},
            {QStringLiteral("tooltip"), badge.tooltip}};
}

// The menu's own wording, shared with the tray's status menu ("Away", "Busy"), which differs
// from the presence labels shown elsewhere.
struct MenuEntry
{
    const char *value;
    const char *labelKey;
};
// The array order is the menu order. The values are compared with the stored preference and sent
// to presenceStyle(), so they must stay untranslated; only the label keys go through the locale.
constexpr MenuEntry kMenu[] = {{"online", "presence.menu.online"},
                               {"idle", "presence.menu.idle"},
                               {"dnd", "presence.menu.dnd"},
                               {"offline", "presence.menu.offline"}};

} // namespace

UserPanelModel::UserPanelModel(Stores &stores, presence::PresenceController &presence,
                               l10n::LocaleController &locale, SignOut signOut, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_presence(presence)
    , m_locale(locale)
    , m_signOut(std::move(signOut))
{
    m_view = currentView();
    // Auth and presence changes are not filtered here; refresh() drops those that leave the view
    // the same. The subscriptions below check first, which avoids building a snapshot for fields
    // the panel doesn't use.
    const auto follow = [this](auto &, auto &) {
        refresh();
    };
    m_subscriptions.push_back(m_stores.auth.subscribe(follow));
    m_subscriptions.push_back(m_stores.presence.subscribe(follow));
    m_subscriptions.push_back(m_stores.realtime.subscribe(
        [this](const RealtimeState &next, const RealtimeState &previous) {
            if (next.status != previous.status || next.latencyMs != previous.latencyMs)
                refresh();
        }));
    m_subscriptions.push_back(
        m_stores.voice.subscribe([this](const VoiceState &next, const VoiceState &previous) {
            // These are the voice fields that currentView() and voiceLocation() read. A new voice
            // field used there must be added here too, or the panel would miss its changes.
            if (next.activeScope != previous.activeScope ||
                next.activeChannelId != previous.activeChannelId ||
                next.activeConversationId != previous.activeConversationId ||
                next.connecting != previous.connecting ||
                next.connectionQuality != previous.connectionQuality)
                refresh();
        }));
    m_subscriptions.push_back(
        m_stores.server.subscribe([this](const ServerState &next, const ServerState &previous) {
            // Server and channel names are part of the voice location, so a rename has to reach
            // the panel.
            if (next.servers != previous.servers || next.channels != previous.channels)
                refresh();
        }));
    m_subscriptions.push_back(m_stores.conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            if (next.summaries != previous.summaries)
                refresh();
        }));
    // The snapshot holds translated text, so a language change needs a rebuild even when no store
    // has changed.
    connect(&m_locale, &l10n::LocaleController::languageChanged, this, &UserPanelModel::refresh);
}

UserPanelModel::~UserPanelModel() = default;

QString UserPanelModel::voiceLocation() const
{
    const VoiceState &voice = m_stores.voice.state();
    if (voice.activeScope == QLatin1String("conversation")) {
        const QString fallback = m_locale.t(QStringLiteral("userPanel.voiceChat"));
        // In a conversation the result is never left empty by missing data: without an id, a
        // summary or a usable name, the generic voice chat text is used.
        if (!voice.activeConversationId)
            return fallback;
        const auto found =
            m_stores.conversation.state().summaries.constFind(*voice.activeConversationId);
        if (found == m_stores.conversation.state().summaries.cend())
            return fallback;
        if (found->name && !found->name->trimmed().isEmpty())
            return found->name->trimmed();
        QStringList names;
        // An unnamed conversation is called after its first three members: A, B, C and D give "A,
        // B, C".
        for (const ConversationMember &member : found->members) {
            if (names.size() == 3)
                break;
            names.append(member.displayName);
        }
        const QString joined = names.join(QStringLiteral(", "));
        return joined.isEmpty() ? fallback : joined;
    }
    if (voice.activeScope != QLatin1String("channel") || !voice.activeChannelId)
        return {};
    const ServerState &servers = m_stores.server.state();
    for (const Server &server : servers.servers) {
        // A server with no entry in the channel map yields an empty list here and is passed over.
        for (const Channel &channel : servers.channels.value(server.id)) {
            if (channel.isVoice() && channel.id == *voice.activeChannelId)
                return server.name + QStringLiteral(" / ") + channel.name;
        }
    }
    // No voice channel matched. The empty result makes currentView() fall back to the saving text
    // or the presence label.
    return {};
}

UserPanelModel::View UserPanelModel::currentView() const
{
    View view;
    // With nobody signed in, the avatar, name and handle fields stay empty.
    if (const std::optional<User> &user = m_stores.auth.state().user) {
        view.avatarUrl = user->avatarUrl.value_or(QString());
        view.displayName = user->displayName.isEmpty() ? user->username : user->displayName;
        view.avatarLetter = view.displayName.left(1).toUpper();
        view.handle = QStringLiteral("@") + user->username;
    }
    const QString preference = m_stores.presence.state().preference;
    const RealtimeState &realtime = m_stores.realtime.state();
    // The shown presence depends on the connection, while the menu below marks the stored
    // preference. With "idle" chosen and the hub disconnected, the panel shows offline but "idle"
    // stays the current entry.
    view.presence = presence::presenceForConnection(realtime.status, preference);
    const presence::PresenceStyle style = presence::presenceStyle(view.presence);
    view.presenceColour = style.colour;
    view.presenceLabel = m_locale.t(style.labelKey);

    const VoiceState &voice = m_stores.voice.state();
    view.inVoiceRoom = voice.activeScope.has_value();
    const QString location = view.inVoiceRoom ? voiceLocation() : QString();
    // The voice location wins over the saving text, so a presence change made in a voice room with
    // a known location leaves the button text as it is.
    if (!location.isEmpty())
        view.presenceButtonText = location;
    else if (m_saving > 0)
        view.presenceButtonText = m_locale.t(QStringLiteral("userPanel.saving"));
    else
        view.presenceButtonText = view.presenceLabel;

    for (const MenuEntry &entry : kMenu) {
        const QString value = QLatin1String(entry.value);
        view.presenceMenu.append(
            QVariantMap{{QStringLiteral("value"), value},
                        {QStringLiteral("label"), m_locale.t(QLatin1String(entry.labelKey))},
                        {QStringLiteral("colour"), presence::presenceStyle(value).colour},
                        {QStringLiteral("current"), value == preference}});
    }
    view.hubBadge =
        badgeMap(hubConnectionBadge(realtime.status, realtime.latencyMs, m_locale.language()));
    view.voiceBadge = badgeMap(voiceConnectionBadge(
        view.inVoiceRoom, voice.connecting, voice.connectionQuality,
        voice.activeScope == QLatin1String("conversation"), m_locale.language()));
    return view;
}

void UserPanelModel::refresh()
{
    View next = currentView();
    if (next == m_view)
        return;
    m_view = std::move(next);
    emit changed();
}

void UserPanelModel::setPresence(const QString &presence)
{
    // A counter rather than a flag, because saves can overlap: after two calls it is 2, and the
    // first to finish leaves 1, so the panel still counts as saving. The result is ignored, since
    // success and failure both end the save.
    ++m_saving;
    refresh();
    async::whenFinished(m_presence.setPresence(presence), this, [this](bool) {
        --m_saving;
        refresh();
    });
}

void UserPanelModel::signOut()
{
    // Calling an empty std::function would throw, so a panel built without a callback does nothing
    // here.
    if (m_signOut)
        m_signOut();
}

void UserPanelModel::openProfile()
{
    emit profileRequested();
}

void UserPanelModel::openSettings(const QString &tab)
{
    emit settingsRequested(tab);
}

} // namespace corvane::shell
