#pragma once

#include "records/UserRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Records of direct and group conversations. Parsing rules as in UserRecords.h.

namespace corvane {

// Required: `userId`.
struct ConversationMember
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    QString status = defaultStatus();
    bool isOwner = false;

    static std::optional<ConversationMember> fromJson(const QJsonValue &value,
                                                      QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ConversationMember &, const ConversationMember &) = default;
};

// The summary of a conversation's newest message. Nothing is required.
struct ConversationLastMessage
{
    QString authorId;
    QString authorDisplayName;
    QString content;

    static std::optional<ConversationLastMessage> fromJson(const QJsonValue &value,
                                                           QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ConversationLastMessage &,
                           const ConversationLastMessage &) = default;
};

// Required: `id`. `type` is "direct" unless the service says "group".
struct Conversation
{
    QString id;
    QString type = QStringLiteral("direct");
    std::optional<QString> name;
    QList<ConversationMember> members;
    std::optional<ConversationLastMessage> lastMessage;
    std::optional<QString> lastMessageAt;
    QString updatedAt;

    static std::optional<Conversation> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Conversation &, const Conversation &) = default;
};

} // namespace corvane
