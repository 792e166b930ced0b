/*
 * Maps operations on a channel's messages to REST requests: history, attachments, commands,
 * reactions, read state, pins and search. Every method builds one request and passes it to fetch
 * with a parser, or to perform when the status is enough, then returns the future without waiting.
 * Page, context, reaction and body helpers are the ones the conversation calls use, so both kinds
 * of message are read by the same rules. No result is kept here, so the caller applies answers to
 * its own state.
 */
#include "api/MessageApi.h"

#include "api/ApiCall.h"
#include "api/ConversationApi.h"
#include "api/RecordParsers.h"
#include "records/JsonReader.h"

namespace corvane::api {

using namespace Qt::StringLiterals;

namespace {

// Unwraps the `url` field so that callers get a plain string. An answer without a usable url
// becomes a problem instead of an empty address.
std::optional<QString> parseAccessUrl(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "attachment access");
    QString url = json.requiredText("url");
    return json.finish(std::move(url), &problem);
}

} // namespace

// Differs from the conversation history only in its path; the cursor, limit and page parser are
// shared.
QFuture<ApiResult<MessagePage>>
MessageApi::getMessages(const QString &channelId, const std::optional<QString> &before, int limit)
{
    return fetch<MessagePage>(m_client,
                              {.pattern = u"/channels/{}/messages"_s,
                               .params = {channelId},
                               .query = pageQuery(before, limit)},
                              parseMessagePage);
}

// Describes the file to the service and returns the UploadSession from the answer. This call only
// obtains the session; nothing in this class goes on to use it, so carrying out the upload is the
// caller's next step.
QFuture<ApiResult<UploadSession>>
MessageApi::createAttachmentUploadSession(const QString &channelId, const UploadFile &file)
{
    return fetch<UploadSession>(m_client,
                                {.method = "POST",
                                 .pattern = u"/channels/{}/messages/attachments/upload-session"_s,
                                 .params = {channelId},
                                 .body = toJson(file)},
                                parseUploadSession);
}

// Needs all three ids in path order: channel, message, attachment. As they are all strings, a
// mix-up compiles and shows only in the request. The url is asked for by a call of its own, and
// this class does not cache it.
QFuture<ApiResult<QString>> MessageApi::getAttachmentAccessUrl(const QString &channelId,
                                                               const QString &messageId,
                                                               const QString &attachmentId)
{
    return fetch<QString>(m_client,
                          {.pattern = u"/channels/{}/messages/{}/attachments/{}/access-url"_s,
                           .params = {channelId, messageId, attachmentId}},
                          parseAccessUrl);
}

// Passes true to messageBody where a conversation passes false, which is what allows a reply and
// attachments in the body. Only the status comes back, so a caller cannot take the new message or
// its id from this result.
QFuture<ApiStatus> MessageApi::send(const QString &channelId, const OutgoingMessage &message)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/channels/{}/messages"_s,
                              .params = {channelId},
                              .body = messageBody(message, true)});
}

// The text is sent as typed next to the command's id; no arguments are parsed or checked on this
// side. Like send, it yields just a status, so any output of the command has to reach the caller
// another way.
QFuture<ApiStatus> MessageApi::executeCommand(const QString &channelId, const QString &commandId,
                                              const QString &rawInput)
{
    return perform(m_client,
                   {.method = "POST",
                    .pattern = u"/channels/{}/interactions/commands"_s,
                    .params = {channelId},
                    .body = QJsonObject{{u"commandId"_s, commandId}, {u"rawInput"_s, rawInput}}});
}

// Unlike send, this returns the Message from the answer, so the caller can replace its copy with
// the service's version. The preview flag is part of every edit body.
QFuture<ApiResult<Message>> MessageApi::edit(const QString &channelId, const QString &messageId,
                                             const QString &content, bool suppressLinkPreview)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/channels/{}/messages/{}"_s,
                  .params = {channelId, messageId},
                  .body = editBody(content, suppressLinkPreview)},
                 record<Message>());
}

// Shares its path with edit, and the method alone decides between changing and deleting the
// message.
QFuture<ApiStatus> MessageApi::deleteMessage(const QString &channelId, const QString &messageId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/channels/{}/messages/{}"_s,
                              .params = {channelId, messageId}});
}

QFuture<ApiStatus> MessageApi::report(const QString &channelId, const QString &messageId,
                                      const QString &reason)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/channels/{}/messages/{}/report"_s,
                              .params = {channelId, messageId},
                              .body = reportBody(reason)});
}

// One of three removals with different reach: this one covers the whole message, removeReaction
// the caller's own emoji, and removeUserReaction one emoji of a given user. It returns a status,
// while the other two return the reaction list.
QFuture<ApiStatus> MessageApi::clearAllReactions(const QString &channelId, const QString &messageId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/channels/{}/messages/{}/reactions"_s,
                              .params = {channelId, messageId}});
}

// Uses the parser declared with the conversation calls, so the elements arrive as unparsed JSON.
// The emoji is in the query, as this read has no body.
QFuture<ApiResult<QJsonArray>> MessageApi::getReactionDetails(const QString &channelId,
                                                              const QString &messageId,
                                                              const ReactionEmoji &emoji)
{
    return fetch<QJsonArray>(m_client,
                             {.pattern = u"/channels/{}/messages/{}/reactions/details"_s,
                              .params = {channelId, messageId},
                              .query = emoji.toQuery()},
                             parseReactionDetails);
}

// PUT on the caller's own `/me` entry, with the emoji in the body. The result is the message's
// reaction list from the answer, meant to replace the old list, not to be merged with it.
QFuture<ApiResult<QList<MessageReaction>>> MessageApi::addReaction(const QString &channelId,
                                                                   const QString &messageId,
                                                                   const ReactionEmoji &emoji)
{
    return fetch<QList<MessageReaction>>(m_client,
                                         {.method = "PUT",
                                          .pattern = u"/channels/{}/messages/{}/reactions/me"_s,
                                          .params = {channelId, messageId},
                                          .body = emoji.toJson()},
                                         parseReactions);
}

// The emoji must be in the body even though this is a DELETE: the path ends in `/me` and so does
// not say which reaction to take away.
QFuture<ApiResult<QList<MessageReaction>>> MessageApi::removeReaction(const QString &channelId,
                                                                      const QString &messageId,
                                                                      const ReactionEmoji &emoji)
{
    return fetch<QList<MessageReaction>>(m_client,
                                         {.method = "DELETE",
                                          .pattern = u"/channels/{}/messages/{}/reactions/me"_s,
                                          .params = {channelId, messageId},
                                          .body = emoji.toJson()},
                                         parseReactions);
}

// Names the user in the path where removeReaction has `me`: for user u3 the path ends in
// /reactions/users/u3. The body still selects the emoji, so this user's other reactions are not
// part of the request.
QFuture<ApiResult<QList<MessageReaction>>>
MessageApi::removeUserReaction(const QString &channelId, const QString &messageId,
                               const QString &userId, const ReactionEmoji &emoji)
{
    return fetch<QList<MessageReaction>>(
        m_client,
        {.method = "DELETE",
         .pattern = u"/channels/{}/messages/{}/reactions/users/{}"_s,
         .params = {channelId, messageId, userId},
         .body = emoji.toJson()},
        parseReactions);
}

QFuture<ApiResult<ChannelReadState>> MessageApi::getReadState(const QString &channelId)
{
    return fetch(m_client, {.pattern = u"/channels/{}/read-state"_s, .params = {channelId}},
                 record<ChannelReadState>());
}

// Sends the id of the last read message and returns the ChannelReadState from the answer. The id
// is not compared with an earlier one here, so a caller that must not move the mark backwards has
// to check that first.
QFuture<ApiResult<ChannelReadState>> MessageApi::updateReadState(const QString &channelId,
                                                                 const QString &lastReadMessageId)
{
    return fetch(m_client,
                 {.method = "PUT",
                  .pattern = u"/channels/{}/read-state"_s,
                  .params = {channelId},
                  .body = QJsonObject{{u"lastReadMessageId"_s, lastReadMessageId}}},
                 record<ChannelReadState>());
}

// The answer goes through normalizePinnedMessages before it is read as a list, inside
// parsePinnedMessages, so the plain records parser would not be a replacement here.
QFuture<ApiResult<QList<Message>>> MessageApi::getPins(const QString &channelId)
{
    return fetch<QList<Message>>(
        m_client, {.pattern = u"/channels/{}/pins"_s, .params = {channelId}}, parsePinnedMessages);
}

// A successful result may hold no message, because the service may answer with nothing. Callers
// have to test the ApiResult first and then the inner optional; an empty one means the pin went
// through without a message being returned.
QFuture<ApiResult<std::optional<Message>>> MessageApi::pin(const QString &channelId,
                                                           const QString &messageId)
{
    return fetch<std::optional<Message>>(m_client,
                                         {.method = "PUT",
                                          .pattern = u"/channels/{}/messages/{}/pin"_s,
                                          .params = {channelId, messageId}},
                                         parseOptionalMessage);
}

// The same path and parser as pin with the opposite method, so an empty inner optional again
// stands for success.
QFuture<ApiResult<std::optional<Message>>> MessageApi::unpin(const QString &channelId,
                                                             const QString &messageId)
{
    return fetch<std::optional<Message>>(m_client,
                                         {.method = "DELETE",
                                          .pattern = u"/channels/{}/messages/{}/pin"_s,
                                          .params = {channelId, messageId}},
                                         parseOptionalMessage);
}

// The text is always part of the query, while the other filters are added only when set. A search
// for "cat" with just a limit of 20 carries q=cat and limit=20, and no author or cursor key.
QFuture<ApiResult<SearchResults>> MessageApi::search(const QString &channelId,
                                                     const SearchQuery &search)
{
    QUrlQuery query;
    addQueryItem(query, u"q"_s, search.q);
    if (search.authorId) {
        addQueryItem(query, u"authorId"_s, *search.authorId);
    }
    if (search.beforeMessageId) {
        addQueryItem(query, u"beforeMessageId"_s, *search.beforeMessageId);
    }
    // Tests whether a limit was given, not its value: an explicit 0 is sent as "0", and leaving it
    // unset leaves the choice to the service.
    if (search.limit) {
        addQueryItem(query, u"limit"_s, QString::number(*search.limit));
    }
    return fetch<SearchResults>(
        m_client,
        {.pattern = u"/channels/{}/messages/search"_s, .params = {channelId}, .query = query},
        [](const QJsonValue &value, QString &problem) {
            // One hit that cannot be read fails the whole search with its index in the problem
            // text, so the caller never receives a partial result list.
            return normalizeSearchResults(value, problem);
        });
}

// Uses the same contextQuery and parser as the conversation variant. The answer names its message
// in `messageId`, so the caller can find it within the returned list.
QFuture<ApiResult<MessageContext>> MessageApi::getMessageContext(const QString &channelId,
                                                                 const QString &messageId)
{
    return fetch<MessageContext>(m_client,
                                 {.pattern = u"/channels/{}/messages/{}/context"_s,
                                  .params = {channelId, messageId},
                                  .query = contextQuery()},
                                 parseMessageContext);
}

} // namespace corvane::api
