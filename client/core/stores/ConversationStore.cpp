/*
 * Keeps conversation summaries and message timelines in one state and edits them through lambdas
 * that tell update() whether anything changed. Timeline edits go through the messageLists helpers,
 * while the paging values beside them are written here. A new message or a profile change reaches
 * timelines and summaries within a single update, so the inbox and the open conversation stay in
 * step.
 */
#include "stores/ConversationStore.h"

#include <QDateTime>

namespace corvane {

namespace {

// Whether `time` is known to come before `other`; unreadable times compare as not before.
bool isBefore(const QString &time, const QString &other)
{
    const QDateTime a = QDateTime::fromString(time, Qt::ISODateWithMs);
    const QDateTime b = QDateTime::fromString(other, Qt::ISODateWithMs);
    return a.isValid() && b.isValid() && a < b;
}

} // namespace

void ConversationStore::setActiveConversation(const std::optional<QString> &conversationId)
{
    update([&](ConversationState &s) { return assign(s.activeConversationId, conversationId); });
}

void ConversationStore::setConversationSummaries(const QList<Conversation> &conversations)
{
    // The map is built afresh, so a conversation missing from the list loses its summary, while
    // its messages and paging values stay. If an id occurs twice, the later entry wins.
    QHash<QString, Conversation> summaries;
    for (const Conversation &conversation : conversations)
        summaries.insert(conversation.id, conversation);
    update([&](ConversationState &s) { return assign(s.summaries, summaries); });
}

void ConversationStore::upsertConversationSummary(const Conversation &conversation)
{
    update([&](ConversationState &s) {
        // constFind() does not detach the shared hash, so an identical summary costs no copy and
        // reports no change.
        const auto found = s.summaries.constFind(conversation.id);
        if (found != s.summaries.cend() && *found == conversation)
            return false;
        s.summaries.insert(conversation.id, conversation);
        return true;
    });
}

void ConversationStore::setMessages(const QString &conversationId, const QList<Message> &messages,
                                    bool hasMore, const QString &oldestId)
{
    update([&](ConversationState &s) {
        // Replaces the timeline together with both of its paging values and reports a change
        // without comparing, even when the same page is loaded again.
        s.messages.insert(conversationId, KeyedList<Message>::fromList(messages));
        s.hasMore.insert(conversationId, hasMore);
        s.oldestId.insert(conversationId, oldestId);
        return true;
    });
}

void ConversationStore::prependMessages(const QString &conversationId, const QList<Message> &older,
                                        bool hasMore, const QString &oldestId)
{
    update([&](ConversationState &s) {
        const bool a = messageLists::prepend(s.messages, conversationId, older);
        // The comparisons must come before the inserts below. contains() is needed because value()
        // gives false for a missing key: with no entry yet and hasMore false, value() alone would
        // report no change although an entry is added.
        const bool b =
            !s.hasMore.contains(conversationId) || s.hasMore.value(conversationId) != hasMore;
        const bool c =
            !s.oldestId.contains(conversationId) || s.oldestId.value(conversationId) != oldestId;
        s.hasMore.insert(conversationId, hasMore);
        s.oldestId.insert(conversationId, oldestId);
        return a || b || c;
    });
}

void ConversationStore::appendMessage(const Message &message)
{
    update([&](ConversationState &s) {
        // When the timeline does not take the message, the summary is left alone too.
        if (!messageLists::append(s.messages, message.conversationId, message))
            return false;
        // The inbox orders by the last message: a new one moves its conversation up at once,
        // without asking the service for the summary again.
        const auto summary = s.summaries.find(message.conversationId);
        // A late message must not push the preview back: with the last message at 10:05, one from
        // 10:04 joins the timeline only, while one from 10:05 or later also becomes the preview. A
        // summary without lastMessageAt compares against an empty string, which is no readable
        // time, so the message is taken.
        if (summary != s.summaries.end() &&
            !isBefore(message.createdAt, summary->lastMessageAt.value_or(QString()))) {
            summary->lastMessage = ConversationLastMessage{
                message.authorId, message.authorDisplayName, message.content};
            summary->lastMessageAt = message.createdAt;
        }
        return true;
    });
}

void ConversationStore::updateMessage(const Message &message)
{
    update([&](ConversationState &s) {
        return messageLists::replace(s.messages, message.conversationId, message);
    });
}

void ConversationStore::deleteMessage(const QString &conversationId, const QString &messageId)
{
    update([&](ConversationState &s) {
        return messageLists::remove(s.messages, conversationId, messageId);
    });
}

void ConversationStore::setLoading(const QString &conversationId, bool loading)
{
    update([&](ConversationState &s) {
        // A missing entry counts as not loading, so switching loading off for an unknown
        // conversation adds no entry and reports no change.
        if (s.loading.value(conversationId, false) == loading)
            return false;
        s.loading.insert(conversationId, loading);
        return true;
    });
}

void ConversationStore::setConversationMessageReactions(const QString &conversationId,
                                                        const QString &messageId,
                                                        const QList<MessageReaction> &reactions)
{
    update([&](ConversationState &s) {
        return messageLists::setReactions(s.messages, conversationId, messageId, reactions);
    });
}

void ConversationStore::updateUserProfile(const QString &userId, const AuthorPatch &patch)
{
    if (patch.isEmpty())
        return;
    update([&](ConversationState &s) {
        bool changed = false;
        // The same user can be a member of several conversations, so the loop goes through all
        // summaries instead of stopping at the first match. In each line below assign() stands
        // left of ||, so it still runs once changed is true.
        for (auto it = s.summaries.begin(); it != s.summaries.end(); ++it) {
            Conversation &conversation = it.value();
            for (ConversationMember &member : conversation.members) {
                if (member.userId != userId)
                    continue;
                if (patch.authorDisplayName)
                    changed = assign(member.displayName, *patch.authorDisplayName) || changed;
                if (patch.authorAvatarUrl)
                    changed = assign(member.avatarUrl, *patch.authorAvatarUrl) || changed;
                if (patch.authorUsername)
                    changed = assign(member.username, *patch.authorUsername) || changed;
            }
            // The preview holds its own copy of the author's display name, so a rename has to
            // reach it as well. A patch without a display name leaves it untouched.
            if (conversation.lastMessage && conversation.lastMessage->authorId == userId &&
                patch.authorDisplayName)
                changed =
                    assign(conversation.lastMessage->authorDisplayName, *patch.authorDisplayName) ||
                    changed;
        }
        // The timelines are patched first in this expression; with the operands swapped, a change
        // in the summaries would skip them.
        return messageLists::applyAuthorPatch(s.messages, userId, patch) || changed;
    });
}

void ConversationStore::setIncomingCall(const std::optional<IncomingCall> &call)
{
    update([&](ConversationState &s) { return assign(s.incomingCall, call); });
}

void ConversationStore::reset()
{
    // Assigning a whole default state also covers fields added to ConversationState later.
    update([](ConversationState &s) { return assign(s, ConversationState{}); });
}

} // namespace corvane
