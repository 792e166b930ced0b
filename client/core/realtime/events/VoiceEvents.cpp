/*
 * Keeps the voice store in step with hub events and turns forced moves and voice invitations into
 * client actions. addTo puts the handlers into an event table; each handler reads its payload into
 * locals, gives up if the payload is not usable, and then writes to the stores or asks
 * VoiceActions to act. Joins and leaves of both room kinds run through one handler, which gets a
 * Rooms value with the event name, id key and store calls of its kind. The table's handlers hold a
 * pointer to this object, so it must outlive their use.
 */
#include "realtime/events/VoiceEvents.h"

#include "async/Async.h"
#include "realtime/events/EventArguments.h"
#include "realtime/events/EventReloads.h"
#include "realtime/events/EventsLog.h"
#include "stores/Stores.h"

namespace corvane::realtime {

// The lambdas hold a reference to the voice store instead of looking it up per event, so the store
// must live as long as the handlers can run.
VoiceEvents::Rooms VoiceEvents::channelRooms()
{
    VoiceStore &voice = m_scope.stores().voice;
    return Rooms{
        "VoiceStateChanged",
        "channelId",
        [&voice](const QString &channelId) { return voice.state().activeChannelId == channelId; },
        [&voice](const QString &channelId, const VoiceParticipant &participant) {
            voice.upsertChannelParticipant(channelId, participant);
        },
        [&voice](const QString &channelId, const QString &userId) {
            voice.removeChannelParticipant(channelId, userId);
        },
    };
}

VoiceEvents::Rooms VoiceEvents::conversationRooms()
{
    VoiceStore &voice = m_scope.stores().voice;
    return Rooms{
        "ConversationVoiceStateChanged",
        "conversationId",
        [&voice](const QString &conversationId) {
            // A matching id is not enough here: the active scope must be the conversation one too,
            // so an id left under another scope does not count as being in the room.
            const VoiceState &state = voice.state();
            return state.activeScope == QStringLiteral("conversation") &&
                   state.activeConversationId == conversationId;
        },
        [&voice](const QString &conversationId, const VoiceParticipant &participant) {
            voice.upsertConversationParticipant(conversationId, participant);
        },
        [&voice](const QString &conversationId, const QString &userId) {
            voice.removeConversationParticipant(conversationId, userId);
        },
    };
}

void VoiceEvents::addTo(EventTable &table)
{
    for (const Rooms &rooms : {channelRooms(), conversationRooms()}) {
        // The lambda copies rooms because the list it comes from is gone once the loop ends, long
        // before an event arrives.
        table.append(
            {QString::fromLatin1(rooms.stateChanged), [this, rooms](const QJsonArray &arguments) {
                 onStateChanged(rooms, arguments);
             }});
    }
    table.append({QStringLiteral("VoiceChannelMoveRequested"), [this](const QJsonArray &arguments) {
                      onMoveRequested(arguments);
                  }});
    table.append(
        {QStringLiteral("ConversationVoicePingReceived"), [this](const QJsonArray &arguments) {
             onPingReceived(arguments);
         }});
}

void VoiceEvents::onStateChanged(const Rooms &rooms, const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf(rooms.stateChanged, arguments);
    const QString action = payload.requiredText("action");
    const QString id = payload.id(rooms.idKey);
    const QString userId = payload.id("userId");
    // Without a display name the id stands in.
    const QString displayName = payload.text("displayName");
    const std::optional<QString> avatarUrl = payload.nullableText("avatarUrl");
    if (!usable(payload))
        return;
    VoiceStore &voice = m_scope.stores().voice;
    // Taken before the member lists change, so the answer describes the situation in which the
    // event arrived.
    const bool inRoom = rooms.isCurrent(id);
    if (action == QLatin1String("joined")) {
        VoiceParticipant participant;
        participant.userId = userId;
        participant.displayName = displayName.isEmpty() ? userId : displayName;
        participant.avatarUrl =
            avatarUrl && !avatarUrl->isEmpty() ? avatarUrl : std::optional<QString>();
        // The room's own list is updated wherever the user is. addParticipant takes no room id, so
        // it is called just for the room the user is in.
        rooms.upsert(id, participant);
        if (inRoom)
            voice.addParticipant(participant);
    } else {
        // Whatever action is not "joined" counts as a leave.
        rooms.remove(id, userId);
        if (inRoom)
            voice.removeParticipant(userId);
    }
}

void VoiceEvents::onMoveRequested(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("VoiceChannelMoveRequested", arguments);
    const QString fromChannelId = payload.id("fromChannelId");
    const QString toChannelId = payload.id("toChannelId");
    // A move applies only while the user is still in the room it starts from: someone in "b"
    // ignores a request to go from "a" to "c".
    if (!usable(payload) || m_scope.stores().voice.state().activeChannelId != fromChannelId)
        return;
    // Holds its own copy of the scope, as it may run after this handler has returned.
    const auto failed = [scope = m_scope] {
        qCWarning(lcEvents) << "[signalr] forced voice move failed";
        scope.stores().toast.error(scope.text(QStringLiteral("signalr.voiceMoveFailed")));
    };
    VoiceActions *voice = m_scope.context().voice;
    if (!voice) {
        failed();
        return;
    }
    async::whenFinished(voice->joinVoiceChannel(toChannelId), m_scope.owner(),
                        [failed](std::optional<bool> joined) {
                            // No result and a result of false both count as a failed move.
                            if (!joined || !*joined)
                                failed();
                        });
}

void VoiceEvents::onPingReceived(const QJsonArray &arguments)
{
    json::ObjectReader payload = payloadOf("ConversationVoicePingReceived", arguments);
    const QString conversationId = payload.id("conversationId");
    const QString actorUserId = payload.id("actorUserId");
    QString actor = payload.text("actorDisplayName").trimmed();
    QString label = payload.text("conversationName").trimmed();
    if (!usable(payload) || m_scope.isOwnUser(actorUserId))
        return;
    reloadConversation(m_scope, conversationId);
    if (VoiceActions *voice = m_scope.context().voice)
        voice->refreshConversationVoiceParticipants(conversationId);
    // The texts were trimmed above, so a name of blanks also gets the fallback. The toast and the
    // incoming call then show the same actor and label.
    if (actor.isEmpty())
        actor = m_scope.text(QStringLiteral("common.unknown"));
    if (label.isEmpty())
        label = m_scope.text(QStringLiteral("signalr.voicePingDefaultLabel"));
    m_scope.stores().toast.info(
        m_scope.text(QStringLiteral("signalr.voicePingInvite"),
                     {{QStringLiteral("actor"), actor}, {QStringLiteral("label"), label}}));
    m_scope.stores().conversation.setIncomingCall(
        IncomingCall{conversationId, actorUserId, actor, label});
}

} // namespace corvane::realtime
