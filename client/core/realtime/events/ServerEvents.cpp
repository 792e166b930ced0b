/*
 * Keeps the server store, the subscriptions and the voice connection in step with what the hub
 * says about servers. Layout, role, member and settings events all lead to one reload, after which
 * the channel selection is repaired. A removed server and an active ban of the user share
 * removeServer(). Mutes and time-outs go straight into the member's record, and the handlers that
 * read a payload act only once it has proved usable.
 */
#include "realtime/events/ServerEvents.h"

#include "async/Async.h"
#include "realtime/events/EventArguments.h"
#include "realtime/events/EventsLog.h"
#include "stores/Stores.h"

#include <algorithm>

namespace corvane::realtime {

namespace {

// An empty id is in no list. With textOnly, other channels count as absent: given a text channel
// t1 and a non-text channel v1, v1 is found without the flag and not found with it.
bool containsChannel(const QList<Channel> &channels, const std::optional<QString> &id,
                     bool textOnly)
{
    if (!id)
        return false;
    return std::any_of(channels.cbegin(), channels.cend(), [&](const Channel &channel) {
        return channel.id == *id && (!textOnly || channel.isText());
    });
}

} // namespace

void ServerEvents::addTo(EventTable &table)
{
    // These four events ask for the same reload. The lambda keeps the bare pointer, which stays
    // valid because string literals live as long as the program.
    for (const char *event :
         {"ChannelLayoutChanged", "ServerRolesChanged", "ServerMembersChanged", "ServerUpdated"}) {
        table.append({QString::fromLatin1(event), [this, event](const QJsonArray &arguments) {
                          onServerChanged(event, arguments);
                      }});
    }
    table.append({QStringLiteral("ServerRemoved"), [this](const QJsonArray &arguments) {
                      onServerRemoved(arguments);
                  }});
    table.append({QStringLiteral("ServerBanStateChanged"), [this](const QJsonArray &arguments) {
                      onBanStateChanged(arguments);
                  }});
    table.append({QStringLiteral("ServerMuteStateChanged"), [this](const QJsonArray &arguments) {
                      onMuteStateChanged(arguments);
                  }});
    table.append(
        {QStringLiteral("ServerTextMuteStateChanged"), [this](const QJsonArray &arguments) {
             onTextMuteStateChanged(arguments);
         }});
    table.append({QStringLiteral("ServerTimeoutStateChanged"), [this](const QJsonArray &arguments) {
                      onTimeoutStateChanged(arguments);
                  }});
    // Acts on the event alone; its arguments are ignored.
    table.append({QStringLiteral("PlatformAccessRevoked"), [this](const QJsonArray &) {
                      onPlatformAccessRevoked();
                  }});
}

void ServerEvents::onServerChanged(const char *event, const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf(event, arguments);
    const QString serverId = payload.id("serverId");
    if (usable(payload))
        reloadServer(serverId);
}

void ServerEvents::reloadServer(const QString &serverId)
{
    ServerReloader *reloader = m_scope.context().serverReloader;
    if (!reloader)
        return;
    // The continuation runs later, so it takes the id by value; the stores are held by reference
    // and must outlive a pending reload.
    Stores &stores = m_scope.stores();
    // On the server on screen, a channel that went away is replaced by the first text channel.
    async::whenFinishedOwned(
        reloader->reloadServer(serverId), m_scope.owner(),
        [&stores, serverId](std::optional<api::ApiResult<QList<Channel>>> answer) {
            if (!answer)
                return;
            if (!answer->ok()) {
                qCWarning(lcEvents)
                    << "reloading server" << serverId << "failed; the store keeps what it had";
                return;
            }
            const QList<Channel> &channels = answer->value();
            const ServerState &servers = stores.server.state();
            // Checked when the answer arrives, not when it was asked for: the user may have moved
            // to another server meanwhile, whose selection must stay.
            if (servers.activeServerId != serverId)
                return;
            // Stays empty when the server has no text channel; the selection is then set to none.
            std::optional<QString> firstText;
            for (const Channel &channel : channels) {
                if (channel.isText()) {
                    firstText = channel.id;
                    break;
                }
            }
            // Also runs when no text channel was selected, as an empty id is not found. If t1 was
            // selected and the answer holds v1 and the text channel t2, t2 takes its place.
            if (!containsChannel(channels, servers.activeTextChannelId, true))
                stores.server.setActiveTextChannel(firstText);
            // Read again, as the call above may have changed it. An unset active channel stays
            // unset, and a non-text one still in the list is kept.
            const std::optional<QString> active = stores.server.state().activeChannelId;
            if (active && !containsChannel(channels, active, false))
                stores.server.setActiveChannel(firstText);
        });
}

void ServerEvents::onServerRemoved(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ServerRemoved", arguments);
    const QString serverId = payload.id("serverId");
    if (usable(payload))
        removeServer(serverId);
}

// Leaves voice, then the subscriptions, and drops the server from the store last, since the
// earlier steps need its channels and the active one from there. With channels c1 and c2, c1
// active and voice in c2, it leaves voice, channel c1 and the server, and then removes the server.
void ServerEvents::removeServer(const QString &serverId)
{
    Stores &stores = m_scope.stores();
    const EventContext &context = m_scope.context();
    // An unknown server gives an empty list: no channel is left then, but the server's
    // subscription and removal steps still run.
    const QList<Channel> channels = stores.server.state().channels.value(serverId);
    if (containsChannel(channels, stores.voice.state().activeChannelId, false) && context.voice)
        context.voice->leaveVoiceChannel();
    const std::optional<QString> active = stores.server.state().activeChannelId;
    if (context.subscriptions) {
        if (containsChannel(channels, active, false))
            context.subscriptions->leaveChannel(*active);
        context.subscriptions->leaveServer(serverId);
    }
    stores.server.removeServer(serverId);
}

void ServerEvents::onBanStateChanged(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ServerBanStateChanged", arguments);
    const QString serverId = payload.id("serverId");
    const QString userId = payload.id("userId");
    const bool isActive = payload.requiredBoolean("isActive");
    // A lifted ban, or a ban of someone else, changes nothing here.
    if (usable(payload) && isActive && m_scope.isOwnUser(userId))
        removeServer(serverId);
}

void ServerEvents::onMuteStateChanged(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ServerMuteStateChanged", arguments);
    const QString serverId = payload.id("serverId");
    const bool isMuted = payload.requiredBoolean("isMuted");
    if (!usable(payload))
        return;
    // No user id is read, as the mute is applied to the signed-in user. While the own id is
    // unknown the member stays as it is, but voice is still told.
    if (const auto own = m_scope.ownUserId())
        m_scope.stores().server.updateMemberMute(serverId, *own, isMuted);
    if (VoiceActions *voice = m_scope.context().voice)
        voice->syncServerVoiceMuteState(serverId, isMuted);
}

void ServerEvents::onTextMuteStateChanged(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ServerTextMuteStateChanged", arguments);
    const QString serverId = payload.id("serverId");
    const bool isTextMuted = payload.requiredBoolean("isTextMuted");
    if (!usable(payload))
        return;
    if (const auto own = m_scope.ownUserId())
        m_scope.stores().server.updateMemberTextMute(serverId, *own, isTextMuted);
}

void ServerEvents::onTimeoutStateChanged(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ServerTimeoutStateChanged", arguments);
    const QString serverId = payload.id("serverId");
    // Time-outs name their user, so other members are updated too.
    const QString userId = payload.id("userId");
    const std::optional<QString> until = payload.nullableText("timedOutUntil");
    if (!usable(payload))
        return;
    // An empty time means the time-out was lifted, as null does.
    m_scope.stores().server.updateMemberTimeout(
        serverId, userId, until && !until->isEmpty() ? until : std::optional<QString>());
}

void ServerEvents::onPlatformAccessRevoked()
{
    if (SignOutAction *signOut = m_scope.context().signOut)
        signOut->logout();
    else
        qCWarning(lcEvents) << "platform access revoked, but no sign-out is wired";
}

} // namespace corvane::realtime
