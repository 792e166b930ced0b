/*
 * Declares the calls that read, send, change and search channel messages, with reactions, read
 * state and pins beside them. Calls return a QFuture, and a failed request is reported through the
 * ApiResult or ApiStatus inside it, so callers wait for the future before they look at the
 * outcome. Inputs with rules of their own arrive as small types: OutgoingMessage for new messages,
 * ReactionEmoji for reactions, SearchQuery for searches. The object keeps no messages itself, just
 * a reference to the client.
 */
#pragma once

#include "api/ApiResult.h"
#include "api/CatalogueRecords.h"
#include "api/MessageParts.h"
#include "api/Normalizers.h"
#include "api/WireRecords.h"
#include "records/PageRecords.h"

#include <QFuture>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::api {

// Filters of a search. An unset optional means the filter was not given, which is different from
// one set to empty text or to 0.
struct SearchQuery
{
    QString q = {};
    std::optional<QString> authorId = {};
    std::optional<QString> beforeMessageId = {};
    std::optional<int> limit = {};
};

// messageApi: messages of server text channels.
class MessageApi
{
public:
    explicit MessageApi(ApiClient &client)
        : m_client(client)
    {}

    // Leaving out `before` gives no position to page from; pageQuery takes the same pair and then
    // writes `limit` alone.
    QFuture<ApiResult<MessagePage>> getMessages(const QString &channelId,
                                                const std::optional<QString> &before = {},
                                                int limit = 50);
    // `send` names its attachments by object key, so a file needs its session and upload before
    // the message that refers to it.
    QFuture<ApiResult<UploadSession>> createAttachmentUploadSession(const QString &channelId,
                                                                    const UploadFile &file);
    // The address to view or download the attachment from.
    QFuture<ApiResult<QString>> getAttachmentAccessUrl(const QString &channelId,
                                                       const QString &messageId,
                                                       const QString &attachmentId);
    // The message itself arrives through the hub.
    QFuture<ApiStatus> send(const QString &channelId, const OutgoingMessage &message);
    QFuture<ApiStatus> executeCommand(const QString &channelId, const QString &commandId,
                                      const QString &rawInput);
    QFuture<ApiResult<Message>> edit(const QString &channelId, const QString &messageId,
                                     const QString &content, bool suppressLinkPreview = false);
    // `delete` in the catalogue; the name is a C++ keyword.
    QFuture<ApiStatus> deleteMessage(const QString &channelId, const QString &messageId);
    // Status 409: reported already.
    QFuture<ApiStatus> report(const QString &channelId, const QString &messageId,
                              const QString &reason);

    QFuture<ApiStatus> clearAllReactions(const QString &channelId, const QString &messageId);
    // The details come back as raw JSON, so callers check the type of the members they read.
    QFuture<ApiResult<QJsonArray>> getReactionDetails(const QString &channelId,
                                                      const QString &messageId,
                                                      const ReactionEmoji &emoji);
    QFuture<ApiResult<QList<MessageReaction>>>
    addReaction(const QString &channelId, const QString &messageId, const ReactionEmoji &emoji);
    QFuture<ApiResult<QList<MessageReaction>>>
    removeReaction(const QString &channelId, const QString &messageId, const ReactionEmoji &emoji);
    // Names the user whose reaction goes, which `removeReaction` has no parameter for.
    QFuture<ApiResult<QList<MessageReaction>>> removeUserReaction(const QString &channelId,
                                                                  const QString &messageId,
                                                                  const QString &userId,
                                                                  const ReactionEmoji &emoji);

    QFuture<ApiResult<ChannelReadState>> getReadState(const QString &channelId);
    QFuture<ApiResult<ChannelReadState>> updateReadState(const QString &channelId,
                                                         const QString &lastReadMessageId);

    QFuture<ApiResult<QList<Message>>> getPins(const QString &channelId);
    // None when the service answers with an empty body; the caller then sets `pinnedAt`.
    QFuture<ApiResult<std::optional<Message>>> pin(const QString &channelId,
                                                   const QString &messageId);
    // Two layers to test, as with `pin`: first the ApiResult for failure, then the optional, since
    // a success may carry no message.
    QFuture<ApiResult<std::optional<Message>>> unpin(const QString &channelId,
                                                     const QString &messageId);
    QFuture<ApiResult<SearchResults>> search(const QString &channelId, const SearchQuery &query);
    QFuture<ApiResult<MessageContext>> getMessageContext(const QString &channelId,
                                                         const QString &messageId);

private:
    // Borrowed, not owned: the client has to outlive this object.
    ApiClient &m_client;
};

} // namespace corvane::api
