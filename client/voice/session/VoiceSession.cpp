/*
 * Carries a voice room from the join request to its teardown and keeps the voice store in step
 * with it. A join asks the service first, then builds a media room from the answer, fills the
 * store, wires the room's signals and connects; audio starts once the room reports that it is
 * connected. Settings, toggles, the push-to-talk key and server mutes all meet in syncMicrophone,
 * which works out the microphone state afresh. Teardown runs through dropRoom, and the callers
 * differ in whether they also send a leave and erase the resume record.
 */
#include "voice/session/VoiceSession.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "session/SessionStorage.h"
#include "stores/Stores.h"
#include "voice/audio/AudioEngine.h"
#include "voice/relay/RelayRoom.h"
#include "voice/room/MediaRoom.h"
#include "voice/session/MicrophoneRule.h"

#include <QLoggingCategory>

namespace corvane::voice {

Q_LOGGING_CATEGORY(lcVoice, "corvane.voice")

namespace {

// An argument left empty stays unset in the patch, so a caller can state one of the two without
// claiming anything about the other, as toggleDeafen does.
ParticipantPatch microphonePatch(std::optional<bool> muted, std::optional<bool> speaking)
{
    ParticipantPatch patch;
    patch.isMuted = muted;
    patch.isSpeaking = speaking;
    return patch;
}

// Any other text, the empty string included, becomes "unknown", the same value a join sets before
// it has a connection.
QString qualityName(const QString &reported)
{
    static const QStringList known{QStringLiteral("excellent"), QStringLiteral("good"),
                                   QStringLiteral("poor"), QStringLiteral("lost")};
    return known.contains(reported) ? reported : QStringLiteral("unknown");
}

} // namespace

VoiceSession::VoiceSession(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
    if (!m_c.makeRoom)
        m_c.makeRoom = [] {
            return std::make_unique<RelayRoom>();
        };
    // The handler compares the next state with the previous one, so a change to an unrelated
    // setting touches neither the room nor the engine.
    m_settingsWatch = m_c.stores.settings.subscribe([this](const SettingsState &next,
                                                           const SettingsState &previous) {
        if (next.voiceActivationMode != previous.voiceActivationMode) {
            // Leaving push-to-talk forgets a held key. Otherwise a key down during the switch
            // would still count as held on switching back, and the microphone would open without a
            // press.
            if (next.voiceActivationMode != QStringLiteral("push-to-talk") && m_pushToTalkPressed) {
                m_pushToTalkPressed = false;
                m_c.stores.voice.setPushToTalkPressed(false);
            }
            syncMicrophone();
        }
        if (next.localMutedUsersByServer != previous.localMutedUsersByServer ||
            next.memberVolumesByServer != previous.memberVolumesByServer)
            applyVolumes();
        // With no microphone published there is nothing to change now; onConnected passes the
        // current value to startMicrophone.
        if (next.noiseSuppressionEnabled != previous.noiseSuppressionEnabled && m_c.audio &&
            m_microphonePublished)
            m_c.audio->setNoiseSuppression(next.noiseSuppressionEnabled);
        if (next.outputDeviceId != previous.outputDeviceId ||
            next.inputGain != previous.inputGain || next.outputVolume != previous.outputVolume)
            applyAudioSettings();
    });
    // The watch acts on differences alone, so the values already stored are handed to the engine
    // once here.
    applyAudioSettings();
}

VoiceSession::~VoiceSession()
{
    // The instance goes (a reload): the connection ends without a leave and the resume record
    // stays, so the next instance comes back to the room.
    dropRoom();
}

QFuture<bool> VoiceSession::joinVoiceChannel(const QString &channelId)
{
    return join(Scope::Channel, channelId);
}

QFuture<bool> VoiceSession::joinConversationVoice(const QString &conversationId)
{
    return join(Scope::Conversation, conversationId);
}

QFuture<bool> VoiceSession::join(Scope scope, const QString &roomId)
{
    const VoiceState &state = m_c.stores.voice.state();
    const bool sameRoom =
        scope == Scope::Channel
            ? state.activeScope == QStringLiteral("channel") && state.activeChannelId == roomId
            : state.activeScope == QStringLiteral("conversation") &&
                  state.activeConversationId == roomId;
    if (sameRoom && m_room)
        return QtFuture::makeReadyFuture(true);
    // Has to come before the generation is taken: leaving raises the counter too and would make
    // this join look outdated.
    if (m_room)
        leaveActiveVoiceSession();
    // Marks this join as the current one. If it gets 5 and a leave raises the counter to 6 before
    // the answer arrives, 5 != 6 and the answer is discarded with false.
    const quint64 generation = ++m_joinGeneration;
    m_c.stores.voice.setConnecting(true);
    m_c.stores.voice.setConnectionQuality(QStringLiteral("unknown"));
    // QPromise can't be copied, yet the request's handler and both outcome handlers in connectRoom
    // need it, so they share one.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const QFuture<api::ApiResult<api::VoiceJoinAnswer>> request =
        scope == Scope::Channel ? m_c.catalogue.channelVoice.join(roomId)
                                : m_c.catalogue.conversationApi.joinVoice(roomId);
    async::whenFinishedOwned(request, this,
                             [this, scope, roomId, generation,
                              promise](std::optional<api::ApiResult<api::VoiceJoinAnswer>> answer) {
                                 if (generation != m_joinGeneration) {
                                     // A later join or a leave took over while this one was on its
                                     // way.
                                     promise->addResult(false);
                                     promise->finish();
                                     return;
                                 }
                                 // No answer and an error answer are treated alike. No room exists
                                 // yet at this point, which failJoin allows for.
                                 if (!answer || !answer->ok()) {
                                     failJoin(scope, roomId);
                                     promise->addResult(false);
                                     promise->finish();
                                     return;
                                 }
                                 connectRoom(scope, roomId, answer->value(), promise);
                             });
    return promise->future();
}

// Puts the room into the store before connecting, so its participants and mute state are there
// while the connection is being made. The handlers are attached before connectToRoom because a
// refused address can fail at once, and a signal emitted before they exist would leave the promise
// unresolved.
void VoiceSession::connectRoom(Scope scope, const QString &roomId,
                               const api::VoiceJoinAnswer &answer,
                               const std::shared_ptr<QPromise<bool>> &promise)
{
    VoiceStore &store = m_c.stores.voice;
    m_room = m_c.makeRoom();
    // The store gets a plain pointer; ownership stays with m_room.
    store.setRoom(m_room.get());
    store.setSessionPublishCapabilities(answer.canPublishMicrophone, answer.canShareScreen);
    if (scope == Scope::Channel) {
        store.setActiveChannel(roomId);
        // The starting mute comes from the user's own entry in the member list of the channel's
        // server. If the server, the user or the entry is unknown, the join starts unmuted.
        const std::optional<QString> serverId = owningServerOf(roomId);
        bool muted = false;
        if (serverId && m_c.stores.auth.state().user) {
            const QString self = m_c.stores.auth.state().user->id;
            for (const ServerMember &member : m_c.stores.server.state().members.value(*serverId)) {
                if (member.userId == self)
                    muted = member.isMuted;
            }
        }
        store.setServerMuted(muted);
        store.setMuted(muted);
    } else {
        store.setActiveConversation(roomId);
        store.setServerMuted(false);
        store.setMuted(false);
    }
    // Comes after both branches so that it overrides the unmuted state they may have set: without
    // publish permission the user is shown as muted in either scope.
    if (!answer.canPublishMicrophone)
        store.setMuted(true);
    // Needed before the connection is up: RoomParticipant has no avatar, and recordOf looks it up
    // in this list.
    store.setParticipants(answer.participants);
    wireRoom();
    MediaRoom *room = m_room.get();
    // The room is the context object of these connections, so they end with it or with the
    // disconnect() in dropRoom and can't fire for a later room.
    connect(room, &MediaRoom::connected, room, [this, scope, roomId, promise] {
        onConnected(scope, roomId);
        promise->addResult(true);
        promise->finish();
    });
    connect(room, &MediaRoom::connectFailed, room,
            [this, scope, roomId, promise](const QString &reason) {
                qCWarning(lcVoice) << "[voice] join failed" << reason;
                failJoin(scope, roomId);
                promise->addResult(false);
                promise->finish();
            });
    room->connectToRoom(QUrl(answer.url), answer.token);
}

// Completes the join once the room is up. The resume record is written here and not earlier, so a
// join that never connects doesn't leave one behind.
void VoiceSession::onConnected(Scope scope, const QString &roomId)
{
    VoiceStore &store = m_c.stores.voice;
    writeVoiceResume(
        m_c.sessionStorage,
        {scope == Scope::Channel ? QStringLiteral("channel") : QStringLiteral("conversation"),
         roomId, scope == Scope::Channel ? owningServerOf(roomId) : std::nullopt});
    // The local participant goes in first because the microphone steps below patch its record by
    // user id.
    store.addParticipant(recordOf(m_room->localParticipant()));
    store.setConnectionQuality(qualityName(m_room->localParticipant().connectionQuality));

    if (store.state().canPublishMicrophone) {
        // Without an audio engine the && stops early and gives false, so that case takes the same
        // path as a failed start: muted, with a notice, but still in the room.
        m_microphonePublished =
            m_c.audio &&
            m_c.audio->startMicrophone(*m_room, m_c.stores.settings.state().micDeviceId,
                                       m_c.stores.settings.state().noiseSuppressionEnabled);
        // The flag must be set before syncMicrophone runs, which forces a mute whenever nothing is
        // published.
        if (m_microphonePublished) {
            syncMicrophone();
        } else {
            qCWarning(lcVoice) << "[voice] microphone publish skipped";
            store.setMuted(true);
            store.updateParticipant(m_room->localParticipant().userId,
                                    microphonePatch(true, false));
            toast(QStringLiteral("info"), QStringLiteral("voice.service.joinMicFailed"));
        }
    } else {
        store.setMuted(true);
        store.updateParticipant(m_room->localParticipant().userId, microphonePatch(true, false));
        toast(QStringLiteral("info"), QStringLiteral("voice.service.joinNoSpeak"));
    }
    // Covers those already in the room; later arrivals come through participantConnected.
    for (const RoomParticipant &participant : m_room->remoteParticipants())
        store.addParticipant(recordOf(participant));
    applyVolumes();
    if (m_c.audio) {
        // The engine learns the deafened state before playback starts, so it applies from the
        // first packet.
        m_c.audio->setDeafened(store.state().isDeafened);
        m_c.audio->startPlayback(*m_room);
    }
    store.setConnecting(false);
}

// Ends a join that was refused by the service or whose room failed to connect. In the first case
// the store has no active room yet, so the leave request uses the scope and id passed in, not the
// store's. Nobody waits for the answer to that request.
void VoiceSession::failJoin(Scope scope, const QString &roomId)
{
    qCWarning(lcVoice) << "[voice] join failed";
    dropRoom();
    resetMicrophoneFlags();
    if (scope == Scope::Channel)
        m_c.catalogue.channelVoice.leave(roomId);
    else
        m_c.catalogue.conversationApi.leaveVoice(roomId);
    removeVoiceResume(m_c.sessionStorage);
    toast(QStringLiteral("error"), scope == Scope::Channel
                                       ? QStringLiteral("voice.service.channelJoinFailed")
                                       : QStringLiteral("voice.service.conversationJoinFailed"));
    m_c.stores.voice.resetConnection();
}

// Attaches the handlers that last as long as the room. Call it once for a room: a second call
// would run each of them twice per signal.
void VoiceSession::wireRoom()
{
    MediaRoom *room = m_room.get();
    VoiceStore &store = m_c.stores.voice;
    // Capturing `store` by reference binds to the store object itself, not to the local name, so
    // it stays valid after this function returns.
    connect(room, &MediaRoom::participantConnected, room,
            [this, &store](const RoomParticipant &participant) {
                store.addParticipant(recordOf(participant));
                // applyVolumes in onConnected reached only those present at that moment, so a
                // newcomer's volume is set on arrival.
                m_room->setParticipantVolume(participant.userId,
                                             playbackVolumeOf(participant.userId));
            });
    connect(room, &MediaRoom::participantDisconnected, room,
            [&store](const RoomParticipant &participant) {
                store.removeParticipant(participant.userId);
            });
    connect(room, &MediaRoom::participantChanged, room,
            [this](const RoomParticipant &participant) { onParticipantChanged(participant); });
    // The argument isn't needed: syncMicrophone asks the room's canSpeak() itself, through
    // serverMuted().
    connect(room, &MediaRoom::speakPermissionChanged, room, [this](bool) { syncMicrophone(); });
    connect(room, &MediaRoom::disconnected, room, [this] {
        // Lost without a leave: the resume record stays and no leave request goes out.
        qCWarning(lcVoice) << "[voice] disconnected";
        dropRoom();
        resetMicrophoneFlags();
        m_c.stores.voice.resetConnection();
    });
}

// Handles the local participant apart from the others. For the local one the mute mark comes from
// the state this session last applied, not from the room's report, and speaking counts only while
// the microphone is on: with it off, a report of speaking = true is stored as muted and not
// speaking. The match is by session id, so another connection of the same user is handled as a
// remote one.
void VoiceSession::onParticipantChanged(const RoomParticipant &participant)
{
    VoiceStore &store = m_c.stores.voice;
    if (participant.sessionId == m_room->localParticipant().sessionId) {
        store.setConnectionQuality(qualityName(participant.connectionQuality));
        const bool enabled = m_appliedMicrophone.value_or(false);
        store.updateParticipant(participant.userId,
                                microphonePatch(!enabled, enabled && participant.speaking));
        return;
    }
    store.updateParticipant(participant.userId,
                            microphonePatch(!participant.microphoneEnabled, participant.speaking));
}

QFuture<void> VoiceSession::leaveActiveVoiceSession()
{
    // Outdates a join still waiting for its answer, so that it can't open a room after the leave.
    ++m_joinGeneration;
    // A copy, not a reference: resetConnection runs before the request is chosen, and the choice
    // needs the scope and id from before it.
    const VoiceState state = m_c.stores.voice.state();
    dropRoom();
    resetMicrophoneFlags();
    removeVoiceResume(m_c.sessionStorage);
    m_c.stores.voice.resetConnection();
    QFuture<api::ApiStatus> request;
    if (state.activeScope == QStringLiteral("channel") && state.activeChannelId)
        request = m_c.catalogue.channelVoice.leave(*state.activeChannelId);
    else if (state.activeScope == QStringLiteral("conversation") && state.activeConversationId)
        request = m_c.catalogue.conversationApi.leaveVoice(*state.activeConversationId);
    else
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The answer isn't looked at, so the future also finishes when the service refuses the leave;
    // the local side is already down by then.
    async::whenFinished(request, this,
                        [promise](const std::optional<api::ApiStatus> &) { promise->finish(); });
    return promise->future();
}

void VoiceSession::applyAudioSettings()
{
    // The settings page only stores these; the engine is where they take effect.
    if (!m_c.audio)
        return;
    const SettingsState &settings = m_c.stores.settings.state();
    m_c.audio->setOutputDevice(settings.outputDeviceId);
    m_c.audio->setInputGain(settings.inputGain);
    m_c.audio->setOutputLevel(settings.outputVolume);
}

// Takes the room down without telling the service. It may be called with no room, when it just
// stops the engine, and leaves the store, the resume record and the mute flags to its callers.
void VoiceSession::dropRoom()
{
    // The engine was given the room by reference, so both directions stop before the room goes.
    if (m_c.audio) {
        m_c.audio->stopMicrophone();
        m_c.audio->stopPlayback();
    }
    m_microphonePublished = false;
    if (!m_room)
        return;
    // Releasing empties m_room first, so code reached from here on sees no room, and the
    // unique_ptr doesn't delete an object whose signal may still be running.
    MediaRoom *room = m_room.release();
    // Nothing the room still reports reaches anyone: its handlers belong to this connection.
    room->disconnect();
    room->disconnectFromRoom();
    // Possibly inside one of the room's own signals.
    room->deleteLater();
}

void VoiceSession::resetMicrophoneFlags()
{
    m_manualMute = false;
    m_pushToTalkPressed = false;
    // Listeners hear about it only if the microphone was on; an unset or already off state is no
    // change for them.
    if (m_appliedMicrophone.value_or(false))
        emit microphoneEnabledChanged(false);
    // Empty, not false: the next connection then has no applied state, and its first
    // syncMicrophone can't be skipped as unchanged.
    m_appliedMicrophone.reset();
    m_c.stores.voice.setManualMutePreference(false);
    m_c.stores.voice.setPushToTalkPressed(false);
}

// Two sources can silence the user: the mute flag in the store and the room's own permission.
// Either is enough; without a room the flag alone decides.
bool VoiceSession::serverMuted() const
{
    return m_c.stores.voice.state().isServerMuted || (m_room && !m_room->canSpeak());
}

// Works out whether the microphone should be on and brings the room, the store and the listeners
// in line. It does nothing until the room is connected, so callers may change their flags earlier;
// onConnected calls it again and picks them up.
void VoiceSession::syncMicrophone()
{
    if (!m_room || !m_room->isConnected())
        return;
    VoiceStore &store = m_c.stores.voice;
    const QString self = m_room->localParticipant().userId;
    if (!m_microphonePublished) {
        m_appliedMicrophone = false;
        store.setMuted(true);
        store.updateParticipant(self, microphonePatch(true, false));
        return;
    }
    // The values follow the field order of MicrophoneInputs. The first three are all bool, so a
    // swap there or in the struct would compile and quietly change the rule.
    const bool wanted = shouldMicrophoneBeEnabled(
        {store.state().isDeafened, m_manualMute, serverMuted(),
         m_c.stores.settings.state().voiceActivationMode, m_pushToTalkPressed});
    // An empty optional equals neither true nor false. On a new connection with wanted = false the
    // first call therefore goes through and sets the state, and a second one with the same result
    // stops here.
    if (m_appliedMicrophone == wanted)
        return;
    m_room->setMicrophoneEnabled(wanted);
    m_appliedMicrophone = wanted;
    store.setMuted(!wanted);
    // Switching off also clears speaking, while switching on leaves it unset, to be filled in by
    // the room's next report.
    store.updateParticipant(self,
                            microphonePatch(!wanted, wanted ? std::nullopt : std::optional(false)));
    emit microphoneEnabledChanged(wanted);
}

// Flips the user's own mute. A server mute or a missing publish permission stops it with a notice
// and leaves the flag as it was, so no hidden change takes effect later.
void VoiceSession::toggleMicrophoneMute()
{
    if (!m_room)
        return;
    if (m_c.stores.voice.state().isServerMuted) {
        toast(QStringLiteral("info"), QStringLiteral("voice.service.serverMutedBlocked"));
        return;
    }
    if (!m_c.stores.voice.state().canPublishMicrophone) {
        toast(QStringLiteral("info"), QStringLiteral("voice.service.noSpeakPermission"));
        return;
    }
    // This also works while the room is connecting: syncMicrophone returns early then, but the
    // flag is kept and counts once onConnected runs it.
    m_manualMute = !m_manualMute;
    m_c.stores.voice.setManualMutePreference(m_manualMute);
    syncMicrophone();
}

void VoiceSession::toggleDeafen()
{
    if (!m_room)
        return;
    const bool deafened = !m_c.stores.voice.state().isDeafened;
    // Written before syncMicrophone, which reads the deafened state from the store. The manual
    // mute isn't touched, so someone who was muted, deafens and then undeafens is still muted.
    m_c.stores.voice.setDeafened(deafened);
    if (deafened)
        m_c.stores.voice.updateParticipant(m_room->localParticipant().userId,
                                           microphonePatch(std::nullopt, false));
    syncMicrophone();
    if (m_c.audio)
        m_c.audio->setDeafened(deafened);
}

// Records the key in any activation mode, though the rule reads it in push-to-talk alone. Under
// open-mic a press changes the store but not the microphone.
void VoiceSession::applyPushToTalkState(bool pressed)
{
    m_pushToTalkPressed = pressed;
    m_c.stores.voice.setPushToTalkPressed(pressed);
    syncMicrophone();
}

void VoiceSession::syncServerVoiceMuteState(const QString &serverId, bool muted)
{
    const VoiceState &state = m_c.stores.voice.state();
    // Applies to the server of the active channel alone. If that channel isn't in the loaded
    // lists, owningServerOf gives an empty optional, which differs from any id, and the event is
    // ignored.
    if (!m_room || state.activeScope != QStringLiteral("channel") || !state.activeChannelId ||
        owningServerOf(*state.activeChannelId) != serverId)
        return;
    m_c.stores.voice.setServerMuted(muted);
    if (muted) {
        // Set here as well because syncMicrophone leaves the store alone when the room isn't
        // connected yet or the microphone is already off.
        m_c.stores.voice.setMuted(true);
        toast(QStringLiteral("info"), QStringLiteral("voice.service.serverMutedStillListening"));
    }
    // Lifting the server mute doesn't open the microphone by itself: a manual mute, deafening or a
    // released push-to-talk key still keeps it off.
    syncMicrophone();
}

QFuture<api::ApiStatus> VoiceSession::pingConversationVoice(const QString &conversationId)
{
    return m_c.catalogue.conversationApi.pingVoice(conversationId);
}

// Needs no joined room. A failed request stores an empty list for the conversation, the same as an
// answer with nobody in it.
void VoiceSession::refreshConversationVoiceParticipants(const QString &conversationId)
{
    async::whenFinishedOwned(
        m_c.catalogue.conversationApi.getVoiceParticipants(conversationId), this,
        [this, conversationId](std::optional<api::ApiResult<QList<VoiceParticipant>>> answer) {
            QHash<QString, QList<VoiceParticipant>> snapshot;
            if (answer && answer->ok())
                snapshot.insert(conversationId, answer->value());
            else
                snapshot.insert(conversationId, {});
            m_c.stores.voice.setConversationParticipantsSnapshot({conversationId}, snapshot);
        });
}

std::optional<VoiceResumeRecord> VoiceSession::readResume() const
{
    return readVoiceResume(m_c.sessionStorage);
}

// Searches the loaded channel lists, whose keys are server ids. A channel that isn't loaded gives
// an empty result, which callers treat as unmuted, at normal volume or not concerned.
std::optional<QString> VoiceSession::owningServerOf(const QString &channelId) const
{
    const ServerState &servers = m_c.stores.server.state();
    for (auto it = servers.channels.cbegin(); it != servers.channels.cend(); ++it) {
        for (const Channel &channel : it.value()) {
            if (channel.id == channelId)
                return it.key();
        }
    }
    return std::nullopt;
}

// Turns the settings for the active channel's server into a playback factor: a stored 150 gives
// 1.5. A local mute is checked first and gives 0.0 whatever volume is stored. Conversations have
// no server, so everyone there plays at 1.0.
double VoiceSession::playbackVolumeOf(const QString &userId) const
{
    const VoiceState &state = m_c.stores.voice.state();
    if (state.activeScope != QStringLiteral("channel") || !state.activeChannelId)
        return 1.0;
    const std::optional<QString> serverId = owningServerOf(*state.activeChannelId);
    if (!serverId)
        return 1.0;
    const SettingsState &settings = m_c.stores.settings.state();
    if (settings.localMutedUsersByServer.value(*serverId).contains(userId))
        return 0.0;
    const auto volumes = settings.memberVolumesByServer.value(*serverId);
    // The contains check separates a person with no stored volume, who plays at 1.0, from one
    // stored at 0, who is silent.
    return volumes.contains(userId) ? volumes.value(userId) / 100.0 : 1.0;
}

void VoiceSession::applyVolumes()
{
    if (!m_room)
        return;
    for (const RoomParticipant &participant : m_room->remoteParticipants())
        m_room->setParticipantVolume(participant.userId, playbackVolumeOf(participant.userId));
}

// Builds the store's record from the room's participant, using the user id when the display name
// is empty. The room knows no avatars, so one is sought in the current participants, then in the
// active channel's or conversation's list, and last in the signed-in user's own profile.
VoiceParticipant VoiceSession::recordOf(const RoomParticipant &participant) const
{
    const VoiceState &state = m_c.stores.voice.state();
    VoiceParticipant record;
    record.userId = participant.userId;
    record.displayName =
        participant.displayName.isEmpty() ? participant.userId : participant.displayName;
    // Stops at the first entry with this user id. If that entry has no avatar the result is empty,
    // and the next source is tried just as if there had been no match.
    const auto avatarIn = [&](const QList<VoiceParticipant> &list) -> std::optional<QString> {
        for (const VoiceParticipant &known : list) {
            if (known.userId == participant.userId)
                return known.avatarUrl;
        }
        return std::nullopt;
    };
    record.avatarUrl = avatarIn(state.participants);
    if (!record.avatarUrl && state.activeChannelId)
        record.avatarUrl = avatarIn(state.channelParticipants.value(*state.activeChannelId));
    if (!record.avatarUrl && state.activeConversationId)
        record.avatarUrl =
            avatarIn(state.conversationParticipants.value(*state.activeConversationId));
    const auto &user = m_c.stores.auth.state().user;
    if (!record.avatarUrl && user && user->id == participant.userId)
        record.avatarUrl = user->avatarUrl;
    record.isMuted = !participant.microphoneEnabled;
    record.isSpeaking = participant.speaking;
    return record;
}

void VoiceSession::toast(const QString &type, const QString &key)
{
    // Without a translator the key itself is shown.
    const QString text = m_c.translate ? m_c.translate(key) : key;
    m_c.stores.toast.add(text, type);
}

} // namespace corvane::voice
