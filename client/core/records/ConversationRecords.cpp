/*
 * Converts conversations, their members and their last-message summary between JSON and plain
 * structs. Each fromJson reads its fields in a row through one ObjectReader, without checking in
 * between, because the reader keeps the first problem and finish() turns it into std::nullopt plus
 * an error text. Nested records are parsed by their own fromJson, so one malformed member or
 * summary fails the whole conversation.
 */
#include "records/ConversationRecords.h"

#include "records/JsonReader.h"

namespace corvane {

using json::ObjectReader;

std::optional<ConversationMember> ConversationMember::fromJson(const QJsonValue &value,
                                                               QString *error)
{
    ObjectReader r(value, "ConversationMember");
    ConversationMember m;
    m.userId = r.id("userId");
    m.username = r.text("username");
    m.displayName = r.text("displayName");
    m.avatarUrl = r.nullableText("avatarUrl");
    // The fallback covers an absent or null status; a present empty text is kept as it is.
    m.status = r.text("status", defaultStatus());
    m.isOwner = r.boolean("isOwner", false);
    return r.finish(std::move(m), error);
}

QJsonObject ConversationMember::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("status"), status},
        {QStringLiteral("isOwner"), isOwner},
    };
}

std::optional<ConversationLastMessage> ConversationLastMessage::fromJson(const QJsonValue &value,
                                                                         QString *error)
{
    ObjectReader r(value, "ConversationLastMessage");
    ConversationLastMessage m;
    // An absent or null author becomes an empty string here, so an empty authorId means that no
    // author was given.
    m.authorId = r.nullableId("authorId").value_or(QString());
    m.authorDisplayName = r.text("authorDisplayName");
    m.content = r.text("content");
    return r.finish(std::move(m), error);
}

QJsonObject ConversationLastMessage::toJson() const
{
    return QJsonObject{
        {QStringLiteral("authorId"), authorId},
        {QStringLiteral("authorDisplayName"), authorDisplayName},
        {QStringLiteral("content"), content},
    };
}

std::optional<Conversation> Conversation::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Conversation");
    Conversation c;
    c.id = r.id("id");
    c.type = r.text("type", QStringLiteral("direct"));
    c.name = r.nullableText("name");
    // Absent or null members give an empty list. If the third member lacks its id, the error reads
    // "Conversation.members[2]: ConversationMember.userId: missing".
    c.members = r.list<ConversationMember>("members");
    c.lastMessage = r.nullableObject<ConversationLastMessage>("lastMessage");
    c.lastMessageAt = r.nullableText("lastMessageAt");
    c.updatedAt = r.text("updatedAt");
    return r.finish(std::move(c), error);
}

QJsonObject Conversation::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("name"), json::nullable(name)},
        {QStringLiteral("members"), json::toArray(members)},
        {QStringLiteral("lastMessage"), json::nullableRecord(lastMessage)},
        {QStringLiteral("lastMessageAt"), json::nullable(lastMessageAt)},
        {QStringLiteral("updatedAt"), updatedAt},
    };
}

} // namespace corvane
