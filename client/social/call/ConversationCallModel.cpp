/*
 * Turns the state of the voice and conversation stores into what a conversation's call buttons and
 * ring show, and turns presses on them into requests to the voice session. Getters read the stores
 * afresh each time, so the view's and locale's signals and the two store subscriptions only
 * announce that a new read is due. Joins from join(), call() and acceptRing() meet in joinOpen(),
 * and call() rings the others only once a join has reported true or when the user is already in.
 */
#include "social/call/ConversationCallModel.h"

#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "social/call/ConversationCallControl.h"
#include "social/conversation/ConversationViewModel.h"
#include "stores/Stores.h"

namespace corvane::social {

ConversationCallModel::ConversationCallModel(Options options, QObject *parent)
    : QObject(parent)
    , m_o(std::move(options))
{
    // The control is left out of the check because null is a valid setup; code that uses it has to
    // go through available() first.
    Q_ASSERT(m_o.stores && m_o.locale && m_o.view);
    const auto follow = [this] {
        // Opening a conversation refreshes who is in its call.
        const QString id = openId();
        // The header can change many times for one conversation, so only a new id asks again. For
        // the ids A, A, none, A the first and last A refresh, because closing the conversation
        // also empties m_refreshedFor.
        if (available() && !id.isEmpty() && id != m_refreshedFor)
            m_o.control->refreshConversationVoiceParticipants(id);
        m_refreshedFor = id;
        emit callChanged();
    };
    connect(m_o.view, &ConversationViewModel::headerChanged, this, follow);
    connect(m_o.locale, &l10n::LocaleController::languageChanged, this, [this] {
        emit callChanged();
        emit ringChanged();
    });
    m_voice = m_o.stores->voice.subscribe([this](const VoiceState &next, const VoiceState &) {
        // Being in the rung call answers the ring, however the user got there.
        const auto &ring = m_o.stores->conversation.state().incomingCall;
        // Both scope and id must match, so joining some other room leaves the ring standing. The
        // reference points into the store and must not be read after the clear.
        if (ring && next.activeScope == QStringLiteral("conversation") &&
            next.activeConversationId == ring->conversationId)
            m_o.stores->conversation.setIncomingCall(std::nullopt);
        emit callChanged();
    });
    m_conversations = m_o.stores->conversation.subscribe(
        [this](const ConversationState &next, const ConversationState &previous) {
            // The store also changes for messages and summaries, which have no bearing on the
            // ring.
            if (next.incomingCall != previous.incomingCall)
                emit ringChanged();
        });
}

ConversationCallModel::~ConversationCallModel() = default;

QString ConversationCallModel::t(const QString &key) const
{
    return m_o.locale->t(key);
}

QString ConversationCallModel::openId() const
{
    return m_o.view->mode() == QStringLiteral("conversation") ? m_o.view->conversationId()
                                                              : QString();
}

bool ConversationCallModel::inCall() const
{
    const VoiceState &voice = m_o.stores->voice.state();
    const QString id = openId();
    // The empty check keeps a view with no open conversation from matching an empty active id.
    return !id.isEmpty() && voice.activeScope == QStringLiteral("conversation") &&
           voice.activeConversationId == id;
}

bool ConversationCallModel::connecting() const
{
    // This is the state of the whole voice session, not of the open conversation, so connecting
    // elsewhere also blocks join() and call() here.
    return m_o.stores->voice.state().connecting;
}

QString ConversationCallModel::callText() const
{
    if (connecting())
        return t(QStringLiteral("connection.connecting"));
    return t(m_o.view->group() ? QStringLiteral("social.actions.startGroupCall")
                               : QStringLiteral("social.actions.call"));
}

QString ConversationCallModel::joinText() const
{
    return t(connecting() ? QStringLiteral("connection.connecting")
                          : QStringLiteral("social.actions.join"));
}

QList<VoiceParticipant> ConversationCallModel::participants() const
{
    // The room's own list while in it, else the last snapshot.
    const VoiceState &voice = m_o.stores->voice.state();
    // A conversation without a snapshot gives an empty list, hence a count of 0 and no pills.
    return inCall() ? voice.participants : voice.conversationParticipants.value(openId());
}

int ConversationCallModel::participantCount() const
{
    return int(participants().size());
}

QStringList ConversationCallModel::participantPills() const
{
    QStringList pills;
    for (const VoiceParticipant &participant : participants())
        pills.append(participant.displayName +
                     (participant.isMuted
                          ? t(QStringLiteral("social.conversationCenter.mutedSuffix"))
                          : QString()));
    return pills;
}

bool ConversationCallModel::ringing() const
{
    // Without a voice session a ring in the store stays hidden, since acceptRing() would do
    // nothing.
    return available() && m_o.stores->conversation.state().incomingCall.has_value();
}

QString ConversationCallModel::ringText() const
{
    const auto &ring = m_o.stores->conversation.state().incomingCall;
    if (!ring)
        return {};
    return m_o.locale->t(QStringLiteral("signalr.voicePingInvite"),
                         {{QStringLiteral("actor"), ring->actorDisplayName},
                          {QStringLiteral("label"), ring->label}});
}

QFuture<bool> ConversationCallModel::joinOpen(const QString &conversationId)
{
    // Callers must have checked available(). The result is ignored in the callback, so the
    // participants are refreshed after a failed join too.
    QFuture<bool> joined = m_o.control->joinConversationVoice(conversationId);
    async::whenFinished(joined, this, [this, conversationId](std::optional<bool>) {
        m_o.control->refreshConversationVoiceParticipants(conversationId);
    });
    return joined;
}

void ConversationCallModel::join()
{
    const QString id = openId();
    if (!available() || id.isEmpty() || connecting() || inCall())
        return;
    joinOpen(id);
}

void ConversationCallModel::leave()
{
    if (!available() || !inCall())
        return;
    // The request names no conversation, so the inCall() check above is what keeps this from
    // ending a voice session held elsewhere.
    m_o.control->leaveActiveVoiceSession();
}

void ConversationCallModel::call()
{
    const QString id = openId();
    if (!available() || id.isEmpty() || connecting())
        return;
    // Already being in the call makes this a repeat ring without a second join.
    if (inCall()) {
        ring(id);
        return;
    }
    async::whenFinished(joinOpen(id), this, [this, id](std::optional<bool> joined) {
        if (joined && *joined)
            ring(id);
    });
}

void ConversationCallModel::ring(const QString &conversationId)
{
    // Read before the ping goes out, because the view may show another conversation when the
    // answer arrives.
    const bool group = m_o.view->group();
    async::whenFinished(
        m_o.control->pingConversationVoice(conversationId), this,
        [this, conversationId, group](std::optional<api::ApiStatus> answer) {
            m_o.control->refreshConversationVoiceParticipants(conversationId);
            // A refusal shows the service's reason or the fallback text, while a ping that ended
            // with no answer shows no toast.
            if (answer && answer->ok()) {
                m_o.stores->toast.success(
                    t(group ? QStringLiteral("social.conversationCenter.groupCallSent")
                            : QStringLiteral("social.conversationCenter.directCallSent")));
            } else if (answer) {
                m_o.stores->toast.error(
                    l10n::errorMessage(m_o.locale->language(), api::failureOf(answer),
                                       QStringLiteral("social.callNotificationFailed")));
            }
        });
}

void ConversationCallModel::acceptRing()
{
    // Taken as a copy, because the store's own ring is cleared before the id is used below.
    const auto ring = m_o.stores->conversation.state().incomingCall;
    if (!available() || !ring)
        return;
    m_o.stores->conversation.setIncomingCall(std::nullopt);
    if (m_o.openConversation)
        m_o.openConversation(ring->conversationId);
    // Joins by the ring's id rather than openId(), since openConversation is optional and the view
    // may not have moved.
    joinOpen(ring->conversationId);
}

void ConversationCallModel::declineRing()
{
    // Only the store's ring is dropped; nothing goes out through the voice session.
    m_o.stores->conversation.setIncomingCall(std::nullopt);
}

} // namespace corvane::social
