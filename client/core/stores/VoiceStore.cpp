#include "stores/VoiceStore.h"

namespace corvane {

namespace {

bool patchParticipant(VoiceParticipant &p, const ParticipantPatch &patch)
{
    bool changed = false;
    if (patch.displayName)
        changed = assign(p.displayName, *patch.displayName) || changed;
    if (patch.avatarUrl)
        changed = assign(p.avatarUrl, *patch.avatarUrl) || changed;
    if (patch.isMuted)
        changed = assign(p.isMuted, *patch.isMuted) || changed;
    if (patch.isSpeaking)
        changed = assign(p.isSpeaking, *patch.isSpeaking) || changed;
    if (patch.isScreenSharing)
        changed = assign(p.isScreenSharing, *patch.isScreenSharing) || changed;
    if (patch.screenShareLabel)
        changed = assign(p.screenShareLabel, *patch.screenShareLabel) || changed;
    return changed;
}

bool patchIn(QList<VoiceParticipant> &list, const QString &userId, const ParticipantPatch &patch)
{
    bool changed = false;
    for (VoiceParticipant &p : list) {
        if (p.userId == userId)
            changed = patchParticipant(p, patch) || changed;
    }
    return changed;
}

bool upsert(QList<VoiceParticipant> &list, const VoiceParticipant &participant)
{
    for (VoiceParticipant &p : list) {
        if (p.userId == participant.userId)
            return assign(p, participant);
    }
    list.append(participant);
    return true;
}

bool removeFrom(QList<VoiceParticipant> &list, const QString &userId)
{
    return list.removeIf([&](const VoiceParticipant &p) { return p.userId == userId; }) > 0;
}

// The per-room snapshot the active scope mirrors, or null outside a room.
QList<VoiceParticipant> *activeEntry(VoiceState &s)
{
    if (s.activeScope == QLatin1String("channel") && s.activeChannelId)
        return &s.channelParticipants[*s.activeChannelId];
    if (s.activeScope == QLatin1String("conversation") && s.activeConversationId)
        return &s.conversationParticipants[*s.activeConversationId];
    return nullptr;
}

bool applySnapshot(QHash<QString, QList<VoiceParticipant>> &target, const QStringList &ids,
                   const QHash<QString, QList<VoiceParticipant>> &source)
{
    bool changed = false;
    for (const QString &id : ids) {
        const QList<VoiceParticipant> list = source.value(id);
        if (target.contains(id) && target.value(id) == list)
            continue;
        target.insert(id, list);
        changed = true;
    }
    return changed;
}

} // namespace

void VoiceStore::setRoom(QObject *room)
{
    update([&](VoiceState &s) { return assign(s.room, room); });
}

void VoiceStore::setActiveChannel(const std::optional<QString> &channelId)
{
    update([&](VoiceState &s) {
        const std::optional<QString> scope =
            channelId ? std::optional<QString>(QStringLiteral("channel")) : std::nullopt;
        const bool a = assign(s.activeScope, scope);
        const bool b = assign(s.activeChannelId, channelId);
        const bool c = assign(s.activeConversationId, std::nullopt);
        return a || b || c;
    });
}

void VoiceStore::setActiveConversation(const std::optional<QString> &conversationId)
{
    update([&](VoiceState &s) {
        const std::optional<QString> scope =
            conversationId ? std::optional<QString>(QStringLiteral("conversation")) : std::nullopt;
        const bool a = assign(s.activeScope, scope);
        const bool b = assign(s.activeConversationId, conversationId);
        const bool c = assign(s.activeChannelId, std::nullopt);
        return a || b || c;
    });
}

void VoiceStore::setParticipants(const QList<VoiceParticipant> &participants)
{
    update([&](VoiceState &s) {
        bool changed = assign(s.participants, participants);
        if (QList<VoiceParticipant> *entry = activeEntry(s))
            changed = assign(*entry, participants) || changed;
        return changed;
    });
}

void VoiceStore::setChannelParticipantsSnapshot(
    const QStringList &channelIds, const QHash<QString, QList<VoiceParticipant>> &byChannel)
{
    update(
        [&](VoiceState &s) { return applySnapshot(s.channelParticipants, channelIds, byChannel); });
}

void VoiceStore::setConversationParticipantsSnapshot(
    const QStringList &conversationIds,
    const QHash<QString, QList<VoiceParticipant>> &byConversation)
{
    update([&](VoiceState &s) {
        return applySnapshot(s.conversationParticipants, conversationIds, byConversation);
    });
}

void VoiceStore::updateUserProfile(const QString &userId, const ParticipantPatch &patch)
{
    update([&](VoiceState &s) {
        bool changed = patchIn(s.participants, userId, patch);
        for (auto it = s.channelParticipants.begin(); it != s.channelParticipants.end(); ++it)
            changed = patchIn(it.value(), userId, patch) || changed;
        for (auto it = s.conversationParticipants.begin(); it != s.conversationParticipants.end();
             ++it)
            changed = patchIn(it.value(), userId, patch) || changed;
        if (patch.displayName) {
            for (ScreenShare &share : s.screenShares) {
                if (share.userId == userId)
                    changed = assign(share.displayName, *patch.displayName) || changed;
            }
        }
        return changed;
    });
}

void VoiceStore::updateParticipant(const QString &userId, const ParticipantPatch &patch)
{
    update([&](VoiceState &s) {
        bool changed = patchIn(s.participants, userId, patch);
        if (s.activeScope) {
            const bool missing =
                s.activeScope == QLatin1String("channel")
                    ? !s.activeChannelId || !s.channelParticipants.contains(*s.activeChannelId)
                    : !s.activeConversationId ||
                          !s.conversationParticipants.contains(*s.activeConversationId);
            if (QList<VoiceParticipant> *entry = activeEntry(s)) {
                if (missing) {
                    // No snapshot of this room yet: the room list, already patched, stands in.
                    *entry = s.participants;
                    changed = true;
                } else {
                    changed = patchIn(*entry, userId, patch) || changed;
                }
            }
        }
        return changed;
    });
}

void VoiceStore::addParticipant(const VoiceParticipant &participant)
{
    update([&](VoiceState &s) {
        removeFrom(s.participants, participant.userId);
        s.participants.append(participant);
        if (QList<VoiceParticipant> *entry = activeEntry(s)) {
            removeFrom(*entry, participant.userId);
            entry->append(participant);
        }
        return true;
    });
}

void VoiceStore::removeParticipant(const QString &userId)
{
    update([&](VoiceState &s) {
        bool changed = removeFrom(s.participants, userId);
        if (s.activeScope) {
            const bool exists =
                s.activeScope == QLatin1String("channel")
                    ? s.activeChannelId && s.channelParticipants.contains(*s.activeChannelId)
                    : s.activeConversationId &&
                          s.conversationParticipants.contains(*s.activeConversationId);
            if (exists)
                changed = removeFrom(*activeEntry(s), userId) || changed;
        }
        changed = s.screenShares.removeIf([&](const ScreenShare &share) {
            return share.userId == userId;
        }) > 0 || changed;
        if (s.activeScreenShareUserId == userId) {
            s.activeScreenShareUserId.reset();
            changed = true;
        }
        return changed;
    });
}

void VoiceStore::upsertChannelParticipant(const QString &channelId,
                                          const VoiceParticipant &participant)
{
    update([&](VoiceState &s) { return upsert(s.channelParticipants[channelId], participant); });
}

void VoiceStore::upsertConversationParticipant(const QString &conversationId,
                                               const VoiceParticipant &participant)
{
    update([&](VoiceState &s) {
        return upsert(s.conversationParticipants[conversationId], participant);
    });
}

void VoiceStore::removeChannelParticipant(const QString &channelId, const QString &userId)
{
    update([&](VoiceState &s) {
        if (!s.channelParticipants.contains(channelId))
            return false;
        return removeFrom(s.channelParticipants[channelId], userId);
    });
}

void VoiceStore::removeConversationParticipant(const QString &conversationId, const QString &userId)
{
    update([&](VoiceState &s) {
        if (!s.conversationParticipants.contains(conversationId))
            return false;
        return removeFrom(s.conversationParticipants[conversationId], userId);
    });
}

void VoiceStore::setMuted(bool value)
{
    update([&](VoiceState &s) { return assign(s.isMuted, value); });
}

void VoiceStore::setServerMuted(bool value)
{
    update([&](VoiceState &s) { return assign(s.isServerMuted, value); });
}

void VoiceStore::setManualMutePreference(bool value)
{
    update([&](VoiceState &s) { return assign(s.manualMutePreference, value); });
}

void VoiceStore::setPushToTalkPressed(bool value)
{
    update([&](VoiceState &s) { return assign(s.pushToTalkPressed, value); });
}

void VoiceStore::setDeafened(bool value)
{
    update([&](VoiceState &s) { return assign(s.isDeafened, value); });
}

void VoiceStore::setConnecting(bool value)
{
    update([&](VoiceState &s) { return assign(s.connecting, value); });
}

void VoiceStore::setConnectionQuality(const QString &value)
{
    update([&](VoiceState &s) { return assign(s.connectionQuality, value); });
}

void VoiceStore::setActiveScreenShare(const std::optional<QString> &userId)
{
    update([&](VoiceState &s) { return assign(s.activeScreenShareUserId, userId); });
}

void VoiceStore::setScreenShareStarting(bool value)
{
    update([&](VoiceState &s) { return assign(s.screenShareStarting, value); });
}

void VoiceStore::setScreenShareModalOpen(bool value)
{
    update([&](VoiceState &s) { return assign(s.screenShareModalOpen, value); });
}

void VoiceStore::setScreenSharePreferences(const ScreenSharePreferences &value)
{
    update([&](VoiceState &s) { return assign(s.screenSharePreferences, value); });
}

void VoiceStore::setSessionPublishCapabilities(bool canPublishMicrophone, bool canShareScreen)
{
    update([&](VoiceState &s) {
        const bool a = assign(s.canPublishMicrophone, canPublishMicrophone);
        const bool b = assign(s.canShareScreen, canShareScreen);
        return a || b;
    });
}

void VoiceStore::setScreenShares(const QList<ScreenShare> &shares)
{
    update([&](VoiceState &s) {
        bool changed = assign(s.screenShares, shares);
        if (s.activeScreenShareUserId) {
            const bool stillSharing =
                std::any_of(shares.begin(), shares.end(), [&](const ScreenShare &share) {
                    return share.userId == *s.activeScreenShareUserId;
                });
            if (!stillSharing) {
                s.activeScreenShareUserId.reset();
                changed = true;
            }
        }
        return changed;
    });
}

void VoiceStore::resetConnection()
{
    update([](VoiceState &s) {
        VoiceState next;
        next.channelParticipants = s.channelParticipants;
        next.conversationParticipants = s.conversationParticipants;
        return assign(s, next);
    });
}

void VoiceStore::resetAll()
{
    update([](VoiceState &s) { return assign(s, VoiceState{}); });
}

} // namespace corvane
