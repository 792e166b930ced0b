/*
 * Declares the asynchronous interface to conversations, covering the conversations themselves,
 * their messages and reactions, and voice calls. Calls that yield data return a future of
 * ApiResult with the parsed record, and the rest return a future of ApiStatus. The object holds
 * nothing but a reference to the client, so calls share no state here and the class sets no order
 * between them.
 */
#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"
#include "api/MessageParts.h"
#include "records/ConversationRecords.h"
#include "records/VoiceRecords.h"

#include <QFuture>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::api {

// conversationApi: direct and group conversations, their messages, reactions and calls.
class ConversationApi
{
public:
    // The client is borrowed, not owned: it must stay alive as long as this object is used.
    explicit ConversationApi(ApiClient &client)
        : m_client(client)
    {}

    QFuture<ApiResult<QList<Conversation>>> getAll();
    QFuture<ApiResult<Conversation>> getConversation(const QString &conversationId);
    QFuture<ApiResult<Conversation>> createDirectConversation(const QString &userId);
    // Leaving the name out differs from passing an empty string: the first omits `name` from the
    // request, the second sends it empty.
    QFuture<ApiResult<Conversation>>
    createGroupConversation(const QStringList &memberUserIds,
                            const std::optional<QString> &name = {});
    // The optional name follows the same rule as for a new group. It goes out in the same request
    // as the added members, so no separate updateConversation call is needed to send it.
    QFuture<ApiResult<Conversation>> addMembers(const QString &conversationId,
                                                const QStringList &userIds,
                                                const std::optional<QString> &name = {});
    QFuture<ApiResult<Conversation>> updateConversation(const QString &conversationId,
                                                        const QString &name);

    // The defaults ask for 50 messages with no cursor. In the result `hasMore` refers to older
    // messages, since a page is ordered oldest first.
    QFuture<ApiResult<MessagePage>> getMessages(const QString &conversationId,
                                                const std::optional<QString> &before = {},
                                                int limit = 50);
    QFuture<ApiResult<MessageContext>> getMessageContext(const QString &conversationId,
                                                         const QString &messageId);
    // A conversation message carries neither a reply nor attachments.
    QFuture<ApiResult<Message>> sendMessage(const QString &conversationId,
                                            const OutgoingMessage &message);
    // Answers with the edited message. An edit that omits the last argument sends false and does
    // not keep an earlier choice.
    QFuture<ApiResult<Message>> editMessage(const QString &conversationId, const QString &messageId,
                                            const QString &content,
                                            bool suppressLinkPreview = false);
    QFuture<ApiStatus> deleteMessage(const QString &conversationId, const QString &messageId);
    // Status 409: reported already.
    QFuture<ApiStatus> reportMessage(const QString &conversationId, const QString &messageId,
                                     const QString &reason);

    // Targets the reactions of the whole message, not just the caller's own, and returns a status
    // instead of the remaining list.
    QFuture<ApiStatus> clearAllReactions(const QString &conversationId, const QString &messageId);
    // The `reactions` of the details answer, read by the reaction views.
    QFuture<ApiResult<QJsonArray>> getReactionDetails(const QString &conversationId,
                                                      const QString &messageId,
                                                      const ReactionEmoji &emoji);
    // Adding and removing act on the current user's own reaction and both return the message's
    // reaction list from the answer.
    QFuture<ApiResult<QList<MessageReaction>>> addReaction(const QString &conversationId,
                                                           const QString &messageId,
                                                           const ReactionEmoji &emoji);
    QFuture<ApiResult<QList<MessageReaction>>> removeReaction(const QString &conversationId,
                                                              const QString &messageId,
                                                              const ReactionEmoji &emoji);

    // The result holds the url and token for the call together with the participants and the
    // publishing rights.
    QFuture<ApiResult<VoiceJoinAnswer>> joinVoice(const QString &conversationId);
    QFuture<ApiStatus> leaveVoice(const QString &conversationId);
    QFuture<ApiResult<QList<VoiceParticipant>>> getVoiceParticipants(const QString &conversationId);
    QFuture<ApiStatus> pingVoice(const QString &conversationId);

private:
    // Being a reference, it cannot be rebound: copies of this object share one client, and
    // assignment between objects is not available.
    ApiClient &m_client;
};

// The `reactions` list of a reaction details answer.
std::optional<QJsonArray> parseReactionDetails(const QJsonValue &value, QString &problem);

} // namespace corvane::api
