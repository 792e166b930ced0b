/*
 * Sends a message row's actions to the service and brings the answers back into the message store.
 * Apart from reactions toggled through ReactionToggle and reply, which sends nothing, the store
 * changes only after the service has agreed. Each request takes the channel id when it starts and
 * its callback uses that copy, so an answer reaches the right channel even after the user opened
 * another. An empty answer changes no message and shows no toast. Signals tell the pins panel, the
 * editor and the reaction details when to follow.
 */
#include "messaging/actions/MessageActions.h"

#include "api/MessageApi.h"
#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/timeline/TimelineModel.h"
#include "stores/Stores.h"

#include <QDateTime>

namespace corvane::messaging {

namespace {

// A custom emoji is sent by its id and any other by its characters; the pick's name and image stay
// on this side.
api::ReactionEmoji emojiOf(const ReactionPick &pick)
{
    return pick.isCustom() ? api::ReactionEmoji::custom(pick.customEmojiId)
                           : api::ReactionEmoji::unicode(pick.unicodeEmoji);
}

} // namespace

MessageActions::MessageActions(Context context, QObject *parent)
    : QObject(parent)
    , m_c(std::move(context))
    , m_toggle(new ReactionToggle(*m_c.stores, *m_c.locale, m_c.timeline, this))
{
    Q_ASSERT(m_c.stores && m_c.messages && m_c.locale && m_c.timeline && m_c.channelId);
    connect(m_toggle, &ReactionToggle::stored, this, &MessageActions::reactionsChanged);
}

// Null when the open channel has no such message loaded. The result is for use at once; callbacks
// look the message up again, as the store may have changed while they waited.
const Message *MessageActions::find(const QString &messageId) const
{
    return m_c.stores->message.state().messages.value(m_c.channelId()).find(messageId);
}

QString MessageActions::t(const QString &key) const
{
    return m_c.locale->t(key);
}

void MessageActions::toggleReaction(const QString &messageId, const QString &unicodeEmoji,
                                    const QString &customEmojiId, const QString &customName,
                                    const QString &customImageUrl)
{
    ReactionPick pick{unicodeEmoji, customEmojiId, std::nullopt};
    // A custom id wins even if unicodeEmoji is filled too. Name and image are attached only in
    // this case, so that a pill can be drawn for an emoji the message does not carry yet.
    if (!customEmojiId.isEmpty()) {
        CustomEmoji emoji;
        emoji.id = customEmojiId;
        emoji.name = customName;
        emoji.imageUrl = customImageUrl;
        pick.customEmoji = emoji;
    }
    toggleReaction(messageId, pick);
}

void MessageActions::toggleReaction(const QString &messageId, const ReactionPick &pick)
{
    // The context must supply this callback, since calling an empty std::function throws.
    if (!m_c.canReact())
        return;
    // The three functions below share this copy. A press in channel A followed by a switch to B
    // still looks up, stores and sends for A.
    const QString channelId = m_c.channelId();
    ReactionToggle::Target target;
    target.find = [stores = m_c.stores, channelId](const QString &id) {
        return stores->message.state().messages.value(channelId).find(id);
    };
    // Takes a whole reaction list, so the same function serves both for showing a change and for
    // putting the old list back.
    target.store = [stores = m_c.stores, channelId](const QString &id,
                                                    const QList<MessageReaction> &reactions) {
        stores->message.setMessageReactions(channelId, id, reactions);
    };
    target.send = [messages = m_c.messages, channelId](const QString &id,
                                                       const api::ReactionEmoji &emoji, bool add) {
        return add ? messages->addReaction(channelId, id, emoji)
                   : messages->removeReaction(channelId, id, emoji);
    };
    m_toggle->toggle(target, messageId, pick);
}

void MessageActions::clearReactions(const QString &messageId)
{
    const QString channelId = m_c.channelId();
    if (!find(messageId) || !m_c.canManageReactions())
        return;
    async::whenFinishedOwned(
        m_c.messages->clearAllReactions(channelId, messageId), this,
        [=, this](std::optional<api::ApiStatus> answer) {
            if (answer && answer->ok()) {
                // Unlike a toggle, clearing shows nothing early, so a refusal has nothing to
                // restore.
                m_c.stores->message.setMessageReactions(channelId, messageId, {});
                emit reactionsChanged(messageId);
            } else if (answer) {
                m_c.stores->toast.error(
                    l10n::errorMessage(m_c.locale->language(), api::failureOf(answer),
                                       QStringLiteral("chat.reactionsClearFailed")));
            }
        });
}

void MessageActions::removeUserReaction(const QString &messageId, const QString &userId,
                                        const QString &unicodeEmoji, const QString &customEmojiId)
{
    const QString channelId = m_c.channelId();
    const ReactionPick pick{unicodeEmoji, customEmojiId, std::nullopt};
    // A pick with neither a custom id nor a unicode emoji names no reaction and is dropped before
    // a request is made.
    if (!find(messageId) || !pick.isValid())
        return;
    async::whenFinishedOwned(
        m_c.messages->removeUserReaction(channelId, messageId, userId, emojiOf(pick)), this,
        [=, this](std::optional<api::ApiResult<QList<MessageReaction>>> answer) {
            if (answer && answer->ok()) {
                // The answer carries the reactions that remain, and that list replaces the stored
                // one instead of being worked out here.
                m_c.stores->message.setMessageReactions(channelId, messageId, answer->value());
                emit reactionsChanged(messageId);
            } else if (answer) {
                m_c.stores->toast.error(
                    l10n::errorMessage(m_c.locale->language(), api::failureOf(answer),
                                       QStringLiteral("chat.reactionRemoveFailed")));
            }
        });
}

void MessageActions::reply(const QString &messageId)
{
    // A deleted message can still be in the store, so being found is not enough to be replied to.
    if (const Message *message = find(messageId); message && !message->isDeleted)
        m_c.stores->message.setReplyTarget(m_c.channelId(), *message);
}

void MessageActions::togglePin(const QString &messageId)
{
    const QString channelId = m_c.channelId();
    const Message *message = find(messageId);
    // The set lets one pin change per message run at a time. A second press before the answer
    // would read the old pinnedAt and send the same request again.
    if (!message || m_pinning.contains(messageId) || !m_c.canManageMessages())
        return;
    // The direction comes from the stored state: a message with a pinnedAt is unpinned, one
    // without is pinned. The callback uses this value for the fallback stamp and the toast.
    const bool pin = !message->pinnedAt.has_value();
    m_pinning.insert(messageId);
    m_c.timeline->setPinning(messageId, true);
    const auto sent =
        pin ? m_c.messages->pin(channelId, messageId) : m_c.messages->unpin(channelId, messageId);
    async::whenFinishedOwned(
        sent, this, [=, this](std::optional<api::ApiResult<std::optional<Message>>> answer) {
            // Released before the answer is examined, so a failed or empty one does not leave the
            // row locked.
            m_pinning.remove(messageId);
            m_c.timeline->setPinning(messageId, false);
            if (!answer || !answer->ok()) {
                if (answer)
                    m_c.stores->toast.error(
                        l10n::errorMessage(m_c.locale->language(), api::failureOf(answer),
                                           QStringLiteral("chat.pinUpdateFailed")));
                return;
            }
            if (answer->value()) {
                // The service may agree without sending the message back. In that case the current
                // stored message is copied and only its pin time changed, which keeps edits that
                // arrived meanwhile. The time is this machine's clock in UTC, or nothing for an
                // unpin. If the message has left the store, nothing is written, yet the signal and
                // toast still follow.
                m_c.stores->message.updateMessage(*answer->value());
            } else if (const Message *now =
                           m_c.stores->message.state().messages.value(channelId).find(messageId)) {
                Message changed = *now;
                changed.pinnedAt =
                    pin ? std::optional<QString>(
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                        : std::nullopt;
                m_c.stores->message.updateMessage(changed);
            }
            emit pinChanged();
            m_c.stores->toast.success(
                t(pin ? QStringLiteral("chat.pinned") : QStringLiteral("chat.unpinned")));
        });
}

void MessageActions::deleteMessage(const QString &messageId)
{
    const QString channelId = m_c.channelId();
    if (!find(messageId))
        return;
    // The message stays visible until the service agrees, so a refused delete needs no undo.
    async::whenFinishedOwned(m_c.messages->deleteMessage(channelId, messageId), this,
                             [=, this](std::optional<api::ApiStatus> answer) {
                                 // A refused delete leaves the message and says nothing.
                                 if (answer && answer->ok())
                                     m_c.stores->message.deleteMessage(channelId, messageId);
                             });
}

void MessageActions::report(const QString &messageId, const QString &reason)
{
    const QString channelId = m_c.channelId();
    async::whenFinishedOwned(
        m_c.messages->report(channelId, messageId, reason.trimmed()), this,
        [this](std::optional<api::ApiStatus> answer) {
            if (!answer)
                return;
            if (answer->ok())
                m_c.stores->toast.success(t(QStringLiteral("chat.reportSent")));
            else if (answer->error().status == 409)
                m_c.stores->toast.info(t(QStringLiteral("chat.reportAlreadySent")));
            else
                m_c.stores->toast.error(l10n::errorMessage(m_c.locale->language(),
                                                           api::failureOf(answer),
                                                           QStringLiteral("chat.reportFailed")));
        });
}

void MessageActions::edit(const QString &messageId, const QString &content)
{
    const QString channelId = m_c.channelId();
    async::whenFinishedOwned(
        m_c.messages->edit(channelId, messageId, content), this,
        [=, this](std::optional<api::ApiResult<Message>> answer) {
            if (!answer)
                return;
            if (answer->ok()) {
                // Stored before the signal, so whoever handles editFinished finds the new text in
                // place. The service's version is kept, not the content that was sent.
                m_c.stores->message.updateMessage(answer->value());
                emit editFinished(messageId, true);
                return;
            }
            m_c.stores->toast.error(l10n::errorMessage(
                m_c.locale->language(), api::failureOf(answer), QStringLiteral("chat.editFailed")));
            // Sent on refusal too, so the editor learns the outcome and can keep the text. An
            // empty answer returned earlier without this signal.
            emit editFinished(messageId, false);
        });
}

} // namespace corvane::messaging
