/*
 * Maps operations on conversations to REST requests on the shared client. Every method makes one
 * call and returns its future at once: fetch where the answer is parsed into a record, perform
 * where only the status matters. A request is described by its method, a path pattern with one
 * parameter for each {}, in pattern order, and a query or body where needed. The parsers for
 * pages, contexts, reactions and voice answers come from the catalogue records, and the body and
 * query helpers are shared with the channel messages.
 */
#include "api/ConversationApi.h"

#include "api/ApiCall.h"
#include "api/RecordParsers.h"
#include "records/JsonReader.h"

namespace corvane::api {

using namespace Qt::StringLiterals;

// Checks only that the answer is an object with a `reactions` array; the elements stay raw JSON
// for the caller to interpret. It sits outside the unnamed namespace because the channel message
// calls use it as their parser too.
std::optional<QJsonArray> parseReactionDetails(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "reaction details");
    QJsonArray reactions = json.requiredArray("reactions");
    return json.finish(std::move(reactions), &problem);
}

namespace {

// The key is a parameter because the two endpoints name the same list differently: creating a
// group sends `memberUserIds`, adding members sends `userIds`. Adding a and b without a name gives
// {"userIds": ["a", "b"]}.
QJsonObject membersBody(const QString &key, const QStringList &userIds,
                        const std::optional<QString> &name)
{
    QJsonObject body{{key, QJsonArray::fromStringList(userIds)}};
    // Without a name the key is left out instead of being sent as null. An empty but present name
    // is still sent, so callers must pass no value when they mean "no name".
    if (name) {
        body.insert(u"name"_s, *name);
    }
    return body;
}

} // namespace

// Names no method, as the other reads here do, and so relies on the request's default. The writing
// calls set theirs explicitly.
QFuture<ApiResult<QList<Conversation>>> ConversationApi::getAll()
{
    return fetch(m_client, {.pattern = u"/conversations"_s}, records<Conversation>());
}

QFuture<ApiResult<Conversation>> ConversationApi::getConversation(const QString &conversationId)
{
    return fetch(m_client, {.pattern = u"/conversations/{}"_s, .params = {conversationId}},
                 record<Conversation>());
}

// The other user is named in the path, so this request has no body, unlike the group variant,
// which lists its members in one.
QFuture<ApiResult<Conversation>> ConversationApi::createDirectConversation(const QString &userId)
{
    return fetch(m_client,
                 {.method = "POST", .pattern = u"/conversations/direct/{}"_s, .params = {userId}},
                 record<Conversation>());
}

QFuture<ApiResult<Conversation>>
ConversationApi::createGroupConversation(const QStringList &memberUserIds,
                                         const std::optional<QString> &name)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/conversations/group"_s,
                  .body = membersBody(u"memberUserIds"_s, memberUserIds, name)},
                 record<Conversation>());
}

// Answers with a Conversation record, not a bare status, so the caller can take the resulting
// state from the answer without a second request.
QFuture<ApiResult<Conversation>> ConversationApi::addMembers(const QString &conversationId,
                                                             const QStringList &userIds,
                                                             const std::optional<QString> &name)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/conversations/{}/members"_s,
                  .params = {conversationId},
                  .body = membersBody(u"userIds"_s, userIds, name)},
                 record<Conversation>());
}

// Here the name is mandatory and is put in the body as given, even when empty. That differs from
// membersBody, where a missing name drops the key.
QFuture<ApiResult<Conversation>> ConversationApi::updateConversation(const QString &conversationId,
                                                                     const QString &name)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/conversations/{}"_s,
                  .params = {conversationId},
                  .body = QJsonObject{{u"name"_s, name}}},
                 record<Conversation>());
}

// The cursor and the limit travel in the query that pageQuery builds, and parseMessagePage reads
// the answer. Channel messages use the same pair, so a change to either affects both kinds of
// history.
QFuture<ApiResult<MessagePage>> ConversationApi::getMessages(const QString &conversationId,
                                                             const std::optional<QString> &before,
                                                             int limit)
{
    return fetch<MessagePage>(m_client,
                              {.pattern = u"/conversations/{}/messages"_s,
                               .params = {conversationId},
                               .query = pageQuery(before, limit)},
                              parseMessagePage);
}

// Takes both ids in the path, conversation first: c1 and m7 give
// /conversations/c1/messages/m7/context. Swapping the parameters would still compile, since both
// are strings.
QFuture<ApiResult<MessageContext>> ConversationApi::getMessageContext(const QString &conversationId,
                                                                      const QString &messageId)
{
    return fetch<MessageContext>(m_client,
                                 {.pattern = u"/conversations/{}/messages/{}/context"_s,
                                  .params = {conversationId, messageId},
                                  .query = contextQuery()},
                                 parseMessageContext);
}

// The false passed to messageBody is the difference from a channel message, which passes true.
// This call also parses the created Message from the answer, whereas the channel's send reports
// just a status.
QFuture<ApiResult<Message>> ConversationApi::sendMessage(const QString &conversationId,
                                                         const OutgoingMessage &message)
{
    return fetch(m_client,
                 {.method = "POST",
                  .pattern = u"/conversations/{}/messages"_s,
                  .params = {conversationId},
                  .body = messageBody(message, false)},
                 record<Message>());
}

// The flag goes into editBody together with the new content on every edit, so a caller that wants
// previews to stay suppressed has to pass true again; the declared default is false.
QFuture<ApiResult<Message>> ConversationApi::editMessage(const QString &conversationId,
                                                         const QString &messageId,
                                                         const QString &content,
                                                         bool suppressLinkPreview)
{
    return fetch(m_client,
                 {.method = "PATCH",
                  .pattern = u"/conversations/{}/messages/{}"_s,
                  .params = {conversationId, messageId},
                  .body = editBody(content, suppressLinkPreview)},
                 record<Message>());
}

// Uses perform, so the future carries a status and no record; the caller has to drop the message
// from its own state.
QFuture<ApiStatus> ConversationApi::deleteMessage(const QString &conversationId,
                                                  const QString &messageId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/conversations/{}/messages/{}"_s,
                              .params = {conversationId, messageId}});
}

QFuture<ApiStatus> ConversationApi::reportMessage(const QString &conversationId,
                                                  const QString &messageId, const QString &reason)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/conversations/{}/messages/{}/report"_s,
                              .params = {conversationId, messageId},
                              .body = reportBody(reason)});
}

// Addresses the whole `reactions` collection of the message and names no emoji. The path ending in
// `/me` belongs to the caller's own reaction, so losing that suffix there would turn a single
// removal into this request.
QFuture<ApiStatus> ConversationApi::clearAllReactions(const QString &conversationId,
                                                      const QString &messageId)
{
    return perform(m_client, {.method = "DELETE",
                              .pattern = u"/conversations/{}/messages/{}/reactions"_s,
                              .params = {conversationId, messageId}});
}

// The emoji is sent as query items because this is a read without a body. Adding and removing a
// reaction send the same emoji as JSON in the body.
QFuture<ApiResult<QJsonArray>> ConversationApi::getReactionDetails(const QString &conversationId,
                                                                   const QString &messageId,
                                                                   const ReactionEmoji &emoji)
{
    return fetch<QJsonArray>(m_client,
                             {.pattern = u"/conversations/{}/messages/{}/reactions/details"_s,
                              .params = {conversationId, messageId},
                              .query = emoji.toQuery()},
                             parseReactionDetails);
}

// The answer is parsed as the message's list of reactions, so callers can replace what they show
// with the result and need not adjust counts themselves.
QFuture<ApiResult<QList<MessageReaction>>>
ConversationApi::addReaction(const QString &conversationId, const QString &messageId,
                             const ReactionEmoji &emoji)
{
    return fetch<QList<MessageReaction>>(
        m_client,
        {.method = "PUT",
         .pattern = u"/conversations/{}/messages/{}/reactions/me"_s,
         .params = {conversationId, messageId},
         .body = emoji.toJson()},
        parseReactions);
}

// Has the same path and body as addReaction, and only the method differs. This DELETE needs its
// body: the path says whose reaction it is, and the body says which emoji.
QFuture<ApiResult<QList<MessageReaction>>>
ConversationApi::removeReaction(const QString &conversationId, const QString &messageId,
                                const ReactionEmoji &emoji)
{
    return fetch<QList<MessageReaction>>(
        m_client,
        {.method = "DELETE",
         .pattern = u"/conversations/{}/messages/{}/reactions/me"_s,
         .params = {conversationId, messageId},
         .body = emoji.toJson()},
        parseReactions);
}

// The parser takes a scope that fetch does not know about, so the lambda binds it and leaves the
// two-argument form the other parsers have. With the Conversation scope, an answer that does not
// mention `canShareScreen` yields false.
QFuture<ApiResult<VoiceJoinAnswer>> ConversationApi::joinVoice(const QString &conversationId)
{
    return fetch<VoiceJoinAnswer>(m_client,
                                  {.method = "POST",
                                   .pattern = u"/conversations/{}/voice/join"_s,
                                   .params = {conversationId}},
                                  [](const QJsonValue &value, QString &problem) {
                                      return parseVoiceJoinAnswer(value, VoiceScope::Conversation,
                                                                  problem);
                                  });
}

// Only tells the service about the departure and reports the status. Nothing in this class keeps
// call state, so the media connection made with the join answer's url and token is the caller's to
// close.
QFuture<ApiStatus> ConversationApi::leaveVoice(const QString &conversationId)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/conversations/{}/voice/leave"_s,
                              .params = {conversationId}});
}

// Reads the participants as a bare list of records, while joinVoice finds them under a
// `participants` key of its answer. The two shapes need different parsers.
QFuture<ApiResult<QList<VoiceParticipant>>>
ConversationApi::getVoiceParticipants(const QString &conversationId)
{
    return fetch(m_client,
                 {.pattern = u"/conversations/{}/voice/participants"_s, .params = {conversationId}},
                 records<VoiceParticipant>());
}

// Sends a single ping. There is no timer here, so repeating it during a call is up to the caller.
QFuture<ApiStatus> ConversationApi::pingVoice(const QString &conversationId)
{
    return perform(m_client, {.method = "POST",
                              .pattern = u"/conversations/{}/voice/ping"_s,
                              .params = {conversationId}});
}

} // namespace corvane::api
