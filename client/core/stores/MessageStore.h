/*
 * Declares the state of the channel timelines and the store whose methods edit it. Messages,
 * paging values, loading flags and reply targets are kept per channel, while the pending jump, the
 * highlight and jumpLoading exist once for the whole store. A jump starts with queueJumpTarget,
 * which sets target and flag together; the two are then cleared by separate calls.
 */
#pragma once

#include "records/ViewRecords.h"
#include "stores/MessageLists.h"
#include "stores/Store.h"

#include <QHash>

#include <optional>

namespace corvane {

// Maps are keyed by channel id.
struct MessageState
{
    MessageLists messages;
    // Written together with oldestId by setMessages and prependMessages, so both describe the same
    // load.
    QHash<QString, bool> hasMore;
    QHash<QString, QString> oldestId;
    QHash<QString, bool> loading;
    QHash<QString, Message> replyTargets; // absent: not replying
    std::optional<JumpTarget> pendingJumpTarget;
    std::optional<QString> highlightedMessageId;
    bool jumpLoading = false;

    // Compares all fields, so a new field takes part in the comparison without further code.
    friend bool operator==(const MessageState &, const MessageState &) = default;
};

// Loaded channel timelines and the timeline's transient marks.
class MessageStore : public Store<MessageState>
{
public:
    MessageStore() = default;

    void setMessages(const QString &channelId, const QList<Message> &messages, bool hasMore,
                     const QString &oldestId);
    void prependMessages(const QString &channelId, const QList<Message> &older, bool hasMore,
                         const QString &oldestId);
    void appendMessage(const Message &message);
    void updateMessage(const Message &message);
    void setMessageReactions(const QString &channelId, const QString &messageId,
                             const QList<MessageReaction> &reactions);
    // Reaches the timelines of all channels as well as the reply targets.
    void updateAuthorProfile(const QString &userId, const AuthorPatch &patch);
    void deleteMessage(const QString &channelId, const QString &messageId);
    void setLoading(const QString &channelId, bool loading);
    void setReplyTarget(const QString &channelId, const Message &message);
    void clearReplyTarget(const QString &channelId);
    void queueJumpTarget(const JumpTarget &target);
    void clearPendingJumpTarget();
    void setHighlightedMessageId(const std::optional<QString> &messageId);
    void setJumpLoading(bool loading);

    void reset();
};

} // namespace corvane
