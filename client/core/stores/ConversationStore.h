#pragma once

#include "records/ConversationRecords.h"
#include "stores/MessageLists.h"
#include "stores/Store.h"

#include <QHash>

#include <optional>

namespace corvane {

// Another member rang the user for a conversation's call; it rings until answered.
struct IncomingCall
{
    QString conversationId;
    QString actorUserId;
    QString actorDisplayName;
    QString label; // the conversation's name, or the fallback word

    friend bool operator==(const IncomingCall &, const IncomingCall &) = default;
};

// Maps are keyed by conversation id.
struct ConversationState
{
    std::optional<QString> activeConversationId;
    QHash<QString, Conversation> summaries;
    MessageLists messages;
    QHash<QString, bool> hasMore;
    QHash<QString, QString> oldestId;
    QHash<QString, bool> loading;
    std::optional<IncomingCall> incomingCall;

    friend bool operator==(const ConversationState &, const ConversationState &) = default;
};

// Direct and group conversations: their summaries and loaded timelines.
class ConversationStore : public Store<ConversationState>
{
public:
    ConversationStore() = default;

    void setActiveConversation(const std::optional<QString> &conversationId);
    void setConversationSummaries(const QList<Conversation> &conversations);
    void upsertConversationSummary(const Conversation &conversation);
    void setMessages(const QString &conversationId, const QList<Message> &messages, bool hasMore,
                     const QString &oldestId);
    void prependMessages(const QString &conversationId, const QList<Message> &older, bool hasMore,
                         const QString &oldestId);
    void appendMessage(const Message &message);
    void updateMessage(const Message &message);
    void deleteMessage(const QString &conversationId, const QString &messageId);
    void setLoading(const QString &conversationId, bool loading);
    void setConversationMessageReactions(const QString &conversationId, const QString &messageId,
                                         const QList<MessageReaction> &reactions);
    void updateUserProfile(const QString &userId, const AuthorPatch &patch);
    // A newer ring replaces one still unanswered.
    void setIncomingCall(const std::optional<IncomingCall> &call);

    void reset();
};

} // namespace corvane
