/*
 * Turns calls into edits of the MessageState that update hands to a lambda, which returns whether
 * it changed anything. Timeline edits go through the messageLists functions, whose answer becomes
 * that result, while the per-channel maps and the jump and highlight marks are handled here.
 * setMessages replaces a channel's timeline together with its paging values, and prependMessages
 * extends it backwards and moves those values along.
 */
#include "stores/MessageStore.h"

namespace corvane {

void MessageStore::setMessages(const QString &channelId, const QList<Message> &messages,
                               bool hasMore, const QString &oldestId)
{
    // Replaces whatever the channel held and reports a change without comparing, even for an
    // identical page. Messages that arrived live survive only if the caller has already merged
    // them into the list.
    update([&](MessageState &s) {
        s.messages.insert(channelId, KeyedList<Message>::fromList(messages));
        s.hasMore.insert(channelId, hasMore);
        s.oldestId.insert(channelId, oldestId);
        return true;
    });
}

void MessageStore::prependMessages(const QString &channelId, const QList<Message> &older,
                                   bool hasMore, const QString &oldestId)
{
    update([&](MessageState &s) {
        const bool a = messageLists::prepend(s.messages, channelId, older);
        // The comparisons must come before the inserts below, which overwrite the old values.
        // value() gives false for a missing channel, so a first hasMore of false would look
        // unchanged without the contains test.
        const bool b = s.hasMore.value(channelId) != hasMore || !s.hasMore.contains(channelId);
        const bool c = s.oldestId.value(channelId) != oldestId || !s.oldestId.contains(channelId);
        s.hasMore.insert(channelId, hasMore);
        s.oldestId.insert(channelId, oldestId);
        return a || b || c;
    });
}

void MessageStore::appendMessage(const Message &message)
{
    update([&](MessageState &s) {
        return messageLists::append(s.messages, message.channelId, message);
    });
}

void MessageStore::updateMessage(const Message &message)
{
    update([&](MessageState &s) {
        return messageLists::replace(s.messages, message.channelId, message);
    });
}

void MessageStore::setMessageReactions(const QString &channelId, const QString &messageId,
                                       const QList<MessageReaction> &reactions)
{
    update([&](MessageState &s) {
        return messageLists::setReactions(s.messages, channelId, messageId, reactions);
    });
}

void MessageStore::updateAuthorProfile(const QString &userId, const AuthorPatch &patch)
{
    update([&](MessageState &s) {
        bool changed = messageLists::applyAuthorPatch(s.messages, userId, patch);
        // Reply targets are separate copies of messages, so patching the timelines does not reach
        // them.
        for (auto it = s.replyTargets.begin(); it != s.replyTargets.end(); ++it) {
            // Only targets written by the user are patched; one that merely quotes the user is
            // passed over.
            if (it->authorId == userId)
                changed = messageLists::patchMessage(*it, userId, patch) || changed;
        }
        return changed;
    });
}

void MessageStore::deleteMessage(const QString &channelId, const QString &messageId)
{
    update([&](MessageState &s) { return messageLists::remove(s.messages, channelId, messageId); });
}

void MessageStore::setLoading(const QString &channelId, bool loading)
{
    update([&](MessageState &s) {
        // A channel without an entry counts as not loading, so clearing the flag there changes
        // nothing and adds no key.
        if (s.loading.value(channelId, false) == loading)
            return false;
        s.loading.insert(channelId, loading);
        return true;
    });
}

void MessageStore::setReplyTarget(const QString &channelId, const Message &message)
{
    update([&](MessageState &s) {
        const auto found = s.replyTargets.constFind(channelId);
        if (found != s.replyTargets.cend() && *found == message)
            return false;
        s.replyTargets.insert(channelId, message);
        return true;
    });
}

void MessageStore::clearReplyTarget(const QString &channelId)
{
    update([&](MessageState &s) { return s.replyTargets.remove(channelId) > 0; });
}

void MessageStore::queueJumpTarget(const JumpTarget &target)
{
    update([&](MessageState &s) {
        // Repeating a jump that is still loading is no change. Once the loading flag is off or the
        // pending target is cleared, the same target can be queued again.
        if (s.jumpLoading && s.pendingJumpTarget == target)
            return false;
        s.pendingJumpTarget = target;
        s.jumpLoading = true;
        return true;
    });
}

void MessageStore::clearPendingJumpTarget()
{
    // Leaves jumpLoading as it is; setJumpLoading ends that separately, so a target can be taken
    // up while its messages are still loading.
    update([](MessageState &s) { return assign(s.pendingJumpTarget, std::nullopt); });
}

void MessageStore::setHighlightedMessageId(const std::optional<QString> &messageId)
{
    update([&](MessageState &s) { return assign(s.highlightedMessageId, messageId); });
}

void MessageStore::setJumpLoading(bool loading)
{
    update([&](MessageState &s) { return assign(s.jumpLoading, loading); });
}

void MessageStore::reset()
{
    update([](MessageState &s) { return assign(s, MessageState{}); });
}

} // namespace corvane
