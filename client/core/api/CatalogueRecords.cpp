#include "CatalogueRecords.h"

#include "JsonFields.h"
#include "JsonReader.h"
#include "UserRecords.h"

namespace corvane::api {

namespace {

// A list member of `json` parsed as records; a bad element is a problem of the whole answer.
template<typename T>
QList<T> recordList(JsonFields &json, const QString &key, bool required)
{
    const QJsonArray array = required ? json.requiredArray(key) : json.array(key);
    if (!json.ok()) {
        return {};
    }
    QString problem;
    std::optional<QList<T>> items = corvane::json::parseList<T>(array, &problem);
    if (!items) {
        json.fail(QStringLiteral("`") + key + QStringLiteral("` ") + problem);
        return {};
    }
    return *items;
}

template<typename T>
std::optional<T> finish(const JsonFields &json, T &&value, QString &problem)
{
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return std::optional<T>(std::move(value));
}

} // namespace

std::optional<SessionAnswer> parseSessionAnswer(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("SessionAnswer"));
    json.requiredString(QStringLiteral("accessToken"));
    json.requiredString(QStringLiteral("refreshToken"));
    QString userProblem;
    if (json.ok() && !User::fromJson(json.object().value(QStringLiteral("user")), &userProblem)) {
        json.fail(QStringLiteral("`user` ") + userProblem);
    }
    std::optional<SessionAnswer> answer;
    if (json.ok()) {
        answer = SessionAnswer::fromJson(value);
        if (!answer) {
            json.fail(QStringLiteral("empty token"));
        }
    }
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return answer;
}

std::optional<MessagePage> parseMessagePage(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("MessagePage"));
    MessagePage page;
    page.messages = recordList<Message>(json, QStringLiteral("messages"), true);
    page.hasMore = json.boolean(QStringLiteral("hasMore"), false);
    page.oldestId = json.optionalString(QStringLiteral("oldestId"));
    return finish(json, std::move(page), problem);
}

std::optional<MessageContext> parseMessageContext(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("MessageContext"));
    MessageContext context;
    context.messages = recordList<Message>(json, QStringLiteral("messages"), true);
    context.hasOlder = json.boolean(QStringLiteral("hasOlder"), false);
    context.messageId = json.requiredString(QStringLiteral("messageId"));
    return finish(json, std::move(context), problem);
}

std::optional<VoiceJoinAnswer> parseVoiceJoinAnswer(const QJsonValue &value, VoiceScope scope,
                                                    QString &problem)
{
    JsonFields json(value, QStringLiteral("VoiceJoinAnswer"));
    VoiceJoinAnswer answer;
    answer.url = json.requiredString(QStringLiteral("url"));
    answer.token = json.requiredString(QStringLiteral("token"));
    answer.participants = recordList<VoiceParticipant>(json, QStringLiteral("participants"), false);
    answer.canPublishMicrophone = json.boolean(QStringLiteral("canPublishMicrophone"), true);
    answer.canShareScreen =
        json.boolean(QStringLiteral("canShareScreen"), scope == VoiceScope::Channel);
    return finish(json, std::move(answer), problem);
}

std::optional<MentionPreference> parseMentionPreference(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("MentionPreference"));
    MentionPreference preference;
    preference.userId = json.requiredString(QStringLiteral("userId"));
    preference.mentionsEnabled = json.requiredBoolean(QStringLiteral("mentionsEnabled"));
    return finish(json, std::move(preference), problem);
}

std::optional<DirectInviteAnswer> parseDirectInviteAnswer(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("DirectInviteAnswer"));
    DirectInviteAnswer answer;
    answer.conversationId = json.requiredString(QStringLiteral("conversationId"));
    if (json.ok()) {
        QString inviteProblem;
        std::optional<Invite> invite =
            Invite::fromJson(json.object().value(QStringLiteral("invite")), &inviteProblem);
        if (invite) {
            answer.invite = std::move(*invite);
        } else {
            json.fail(QStringLiteral("`invite` ") + inviteProblem);
        }
    }
    return finish(json, std::move(answer), problem);
}

std::optional<QList<MessageReaction>> parseReactions(const QJsonValue &value, QString &problem)
{
    JsonFields json(value, QStringLiteral("reactions answer"));
    QList<MessageReaction> reactions =
        recordList<MessageReaction>(json, QStringLiteral("reactions"), true);
    return finish(json, std::move(reactions), problem);
}

std::optional<std::optional<Message>> parseOptionalMessage(const QJsonValue &value,
                                                           QString &problem)
{
    if (value.isNull() || value.isUndefined()) {
        return std::optional<Message>();
    }
    std::optional<Message> message = Message::fromJson(value, &problem);
    if (!message) {
        return std::nullopt;
    }
    return std::optional<std::optional<Message>>(std::move(message));
}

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

SearchResults normalizeSearchResults(const QJsonValue &answer)
{
    SearchResultsJson page = normalizeSearchResultsJson(answer);
    SearchResults results;
    results.nextCursor = page.nextCursor;
    for (const SearchResultJson &entry : page.results) {
        if (std::optional<Message> message = Message::fromJson(entry.message)) {
            results.results.append(SearchResult{std::move(*message), entry.excerpt});
        }
    }
    return results;
}

std::optional<QList<Message>> parsePinnedMessages(const QJsonValue &answer, QString &problem)
{
    return corvane::json::parseList<Message>(normalizePinnedMessages(answer), &problem);
}

} // namespace corvane::api
