#pragma once

#include "records/ServerRecords.h"
#include "records/SharedOptional.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Records of channel and conversation messages. Parsing rules as in UserRecords.h.

namespace corvane {

// Required: `id`.
struct MessageAttachment
{
    QString id;
    QString fileName;
    QString url;
    QString contentType;
    qint64 sizeBytes = 0;
    bool isImage = false;

    static std::optional<MessageAttachment> fromJson(const QJsonValue &value,
                                                     QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const MessageAttachment &, const MessageAttachment &) = default;
};

// Required: `key`. `kind` is "unicode" unless the service says "custom".
struct MessageReaction
{
    QString key;
    QString kind = QStringLiteral("unicode");
    std::optional<QString> unicodeEmoji;
    std::optional<CustomEmoji> customEmoji;
    int count = 0;
    bool reactedByCurrentUser = false;

    static std::optional<MessageReaction> fromJson(const QJsonValue &value,
                                                   QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const MessageReaction &, const MessageReaction &) = default;
};

// The message a reply points at. Required: `id`.
struct MessageReply
{
    QString id;
    QString authorId;
    QString authorDisplayName;
    std::optional<QString> authorAvatarUrl;
    QString content;
    bool isDeleted = false;

    static std::optional<MessageReply> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const MessageReply &, const MessageReply &) = default;
};

// Required: `url`.
struct LinkPreview
{
    QString url;
    std::optional<QString> siteName;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrl;

    static std::optional<LinkPreview> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const LinkPreview &, const LinkPreview &) = default;
};

// A channel message (`channelId` set) or a conversation message (`conversationId` set).
// Required: `id`.
struct Message
{
    QString id;
    QString channelId;
    QString conversationId;
    QString authorId;
    QString authorUsername;
    QString authorDisplayName;
    std::optional<QString> authorAvatarUrl;
    QString content;
    QString createdAt;
    std::optional<QString> editedAt;
    bool isDeleted = false;
    std::optional<QString> pinnedAt;
    // The rare, large parts on the heap: a long timeline holds many messages.
    SharedOptional<MessageReply> replyTo;
    QList<MessageAttachment> attachments;
    QList<MessageReaction> reactions;
    SharedOptional<LinkPreview> linkPreview;

    static std::optional<Message> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Message &, const Message &) = default;
};

// Makes the texts that repeat across a page of messages (the channel, the authors) one shared
// copy each instead of one per message, as the page is parsed: a long timeline keeps them.
void shareRepeatedText(QList<Message> &messages);

// A change of a message author's profile as messages carry it; absent members keep the old
// value.
struct AuthorPatch
{
    std::optional<QString> authorDisplayName;
    std::optional<QString> authorUsername;
    std::optional<std::optional<QString>> authorAvatarUrl;

    bool isEmpty() const { return !authorDisplayName && !authorUsername && !authorAvatarUrl; }
    friend bool operator==(const AuthorPatch &, const AuthorPatch &) = default;
};

} // namespace corvane
