/*
 * Applies a press on a reaction before the service has answered and settles it afterwards.
 * toggle() reads the message through the target, works out the new list with the reaction rules,
 * stores it and sends the change. The answer's list then replaces it, or the old list returns on
 * failure. The target's functions hide where the message lives, and m_pending holds the changes on
 * their way.
 */
#include "messaging/reactions/ReactionToggle.h"

#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "messaging/timeline/TimelineModel.h"
#include "stores/Stores.h"

namespace corvane::messaging {

ReactionToggle::ReactionToggle(Stores &stores, l10n::LocaleController &locale,
                               TimelineModel *timeline, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_locale(locale)
    , m_timeline(timeline)
{}

void ReactionToggle::toggle(const Target &target, const QString &messageId,
                            const ReactionPick &pick)
{
    const Message *message = target.find(messageId);
    const QString pendingKey = messageId + u'/' + pick.key();
    if (!message || message->isDeleted || !pick.isValid() || m_pending.contains(pendingKey))
        return;
    // Copied out before the store is written, since the message pointer may not outlive that. If
    // two others have reacted, before holds a count of 2 and shown a count of 3.
    const QList<MessageReaction> before = message->reactions;
    const bool add = !reactedWith(before, pick);
    const QList<MessageReaction> shown = withOwnReaction(before, pick, add);
    m_pending.insert(pendingKey);
    if (m_timeline)
        m_timeline->setReactionPending(messageId, pick.key(), true);
    // Shown at once; the service's answer replaces it, a refusal puts the old list back.
    target.store(messageId, shown);
    const api::ReactionEmoji emoji = pick.isCustom()
                                         ? api::ReactionEmoji::custom(pick.customEmojiId)
                                         : api::ReactionEmoji::unicode(pick.unicodeEmoji);
    async::whenFinishedOwned(
        target.send(messageId, emoji, add), this,
        [=, this](std::optional<api::ApiResult<QList<MessageReaction>>> answer) {
            // Cleared first, whatever the outcome, so that the same reaction can be pressed again.
            m_pending.remove(pendingKey);
            if (m_timeline)
                m_timeline->setReactionPending(messageId, pick.key(), false);
            if (answer && answer->ok()) {
                target.store(messageId, answer->value());
                emit stored(messageId);
                return;
            }
            // Only while the list is still the one put up here: a hub update that came
            // meanwhile is newer than both.
            const Message *now = target.find(messageId);
            if (now && now->reactions == shown)
                target.store(messageId, before);
            // Without an answer the old list is still put back, but there is no failure to put
            // into words, so no toast appears.
            if (answer)
                m_stores.toast.error(
                    l10n::errorMessage(m_locale.language(), api::failureOf(answer),
                                       QStringLiteral("chat.reactionApplyFailed")));
        });
}

} // namespace corvane::messaging
