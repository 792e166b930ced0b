/*
 * Turns the JSON answers of single REST operations into typed records, or into an empty optional
 * plus a problem text. Most parsers open an ObjectReader on the answer, read their fields through
 * it and let its finish decide at the end whether the filled struct is handed out. The optional
 * message and the search results are read through Message::fromJson instead, and lists that need
 * reshaping pass through a normaliser first. Strictness differs on purpose: a bad search hit fails
 * the whole answer, while a bad notification is dropped.
 */
#include "api/CatalogueRecords.h"

#include "records/JsonReader.h"
#include "records/UserRecords.h"

namespace corvane::api {

using corvane::json::ObjectReader;

namespace {

// Hands a reader's outcome to a parser of the catalogue, which reports problems by reference.
template<typename T>
std::optional<T> finish(const ObjectReader &json, T &&value, QString &problem)
{
    // The value is moved from, so callers hand over a local they no longer need. They must pass an
    // rvalue: with an lvalue T would be deduced as a reference, which std::optional cannot hold.
    return json.finish(std::move(value), &problem);
}

} // namespace

// The three reads discard their values. They are made so that a missing or mistyped field is
// reported by the reader under its own key, before SessionAnswer::fromJson builds the real result
// from the same JSON.
std::optional<SessionAnswer> parseSessionAnswer(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "SessionAnswer");
    json.requiredText("accessToken");
    json.requiredText("refreshToken");
    json.requiredObject<User>("user");
    std::optional<SessionAnswer> answer;
    // Built only once the field checks have passed, so an earlier problem is not replaced.
    // fromJson gives no reason when it refuses, hence the text supplied here, and the second ok()
    // check below then sees that failure too.
    if (json.ok()) {
        answer = SessionAnswer::fromJson(value);
        if (!answer) {
            json.fail(QStringLiteral("accessToken"), QStringLiteral("empty token"));
        }
    }
    if (!json.ok()) {
        problem = json.error();
        return std::nullopt;
    }
    return answer;
}

std::optional<MessagePage> parseMessagePage(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "MessagePage");
    MessagePage page;
    page.messages = json.requiredList<Message>("messages");
    shareRepeatedText(page.messages);
    page.hasMore = json.boolean("hasMore", false);
    page.oldestId = json.nullableId("oldestId");
    return finish(json, std::move(page), problem);
}

std::optional<MessageContext> parseMessageContext(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "MessageContext");
    MessageContext context;
    context.messages = json.requiredList<Message>("messages");
    shareRepeatedText(context.messages);
    context.hasOlder = json.boolean("hasOlder", false);
    context.messageId = json.id("messageId");
    return finish(json, std::move(context), problem);
}

std::optional<VoiceJoinAnswer> parseVoiceJoinAnswer(const QJsonValue &value, VoiceScope scope,
                                                    QString &problem)
{
    ObjectReader json(value, "VoiceJoinAnswer");
    VoiceJoinAnswer answer;
    answer.url = json.requiredText("url");
    answer.token = json.requiredText("token");
    answer.participants = json.list<VoiceParticipant>("participants");
    answer.canPublishMicrophone = json.boolean("canPublishMicrophone", true);
    // The fallback depends on the scope: true for a channel, false for a conversation. The
    // microphone's fallback above is true for both, so an answer without either flag lets a
    // conversation member speak but not share the screen.
    answer.canShareScreen = json.boolean("canShareScreen", scope == VoiceScope::Channel);
    return finish(json, std::move(answer), problem);
}

std::optional<MentionPreference> parseMentionPreference(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "MentionPreference");
    MentionPreference preference;
    preference.userId = json.id("userId");
    preference.mentionsEnabled = json.requiredBoolean("mentionsEnabled");
    return finish(json, std::move(preference), problem);
}

std::optional<DirectInviteAnswer> parseDirectInviteAnswer(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "DirectInviteAnswer");
    DirectInviteAnswer answer;
    answer.conversationId = json.id("conversationId");
    answer.invite = json.requiredObject<Invite>("invite");
    return finish(json, std::move(answer), problem);
}

std::optional<QList<MessageReaction>> parseReactions(const QJsonValue &value, QString &problem)
{
    ObjectReader json(value, "reactions answer");
    QList<MessageReaction> reactions = json.requiredList<MessageReaction>("reactions");
    return finish(json, std::move(reactions), problem);
}

std::optional<std::optional<Message>> parseOptionalMessage(const QJsonValue &value,
                                                           QString &problem)
{
    // Success without a message: the outer optional is engaged and the inner one empty. Returning
    // std::nullopt here would tell the caller that parsing failed.
    if (value.isNull() || value.isUndefined()) {
        return std::optional<Message>();
    }
    std::optional<Message> message = Message::fromJson(value, &problem);
    if (!message) {
        return std::nullopt;
    }
    return std::optional<std::optional<Message>>(std::move(message));
}

// Has no way to report failure: unreadable entries are left out, so the result can be shorter than
// the answer, or empty.
QList<NotificationItem> normalizeNotifications(const QJsonValue &answer)
{
    QList<NotificationItem> items;
    for (const QJsonValue &element : notificationElements(answer)) {
        // One unreadable entry must not hide the rest of the centre.
        if (std::optional<NotificationItem> item = NotificationItem::fromJson(element)) {
            items.append(std::move(*item));
        }
    }
    return items;
}

std::optional<SearchResults> normalizeSearchResults(const QJsonValue &answer, QString &problem)
{
    SearchResultsJson page = normalizeSearchResultsJson(answer);
    SearchResults results;
    results.nextCursor = page.nextCursor;
    for (qsizetype i = 0; i < page.results.size(); ++i) {
        // An element that names a message but cannot be read as one (an empty id, a broken
        // field) makes the answer malformed: a half-read result list would look complete.
        QString messageProblem;
        std::optional<Message> message =
            Message::fromJson(page.results.at(i).message, &messageProblem);
        if (!message) {
            // The index is zero-based and counts the normalised list, so a failure in its third
            // element starts with "search result [2]: ". Hits already collected are discarded with
            // the local results.
            problem = QStringLiteral("search result [%1]: ").arg(i) + messageProblem;
            return std::nullopt;
        }
        results.results.append(SearchResult{std::move(*message), page.results.at(i).excerpt});
    }
    return results;
}

std::optional<QList<Message>> parsePinnedMessages(const QJsonValue &answer, QString &problem)
{
    return corvane::json::parseList<Message>(normalizePinnedMessages(answer), &problem);
}

} // namespace corvane::api
