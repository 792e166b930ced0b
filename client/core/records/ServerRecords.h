#pragma once

#include "records/UserRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Records of a server and what it holds. Parsers follow the rules of UserRecords.h: a missing
// required field or any field of the wrong type fails the record, a malformed element fails
// the list holding it.

namespace corvane {

// Required: `id`, `name`.
struct Server
{
    QString id;
    QString name;
    std::optional<QString> iconUrl;
    std::optional<QString> backgroundUrl;
    QString ownerId;
    QStringList currentUserPermissions;
    int memberCount = 0;
    QString createdAt;

    static std::optional<Server> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Server &, const Server &) = default;
};

// Required: `id`, `serverId`, `name`. `type` is "text" unless the service says "voice".
// `currentUserPermissions` is only sent by some answers; anything but a list reads as unknown,
// so a partial answer never looks like "no permissions here".
struct Channel
{
    QString id;
    QString serverId;
    QString name;
    std::optional<QString> topic;
    QString type = QStringLiteral("text");
    std::optional<QString> categoryId;
    int position = 0;
    QStringList effectivePermissions;
    std::optional<QStringList> currentUserPermissions;

    bool isText() const { return type == QLatin1String("text"); }
    bool isVoice() const { return type == QLatin1String("voice"); }

    static std::optional<Channel> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Channel &, const Channel &) = default;
};

// Required: `id`, `serverId`, `name`.
struct ChannelCategory
{
    QString id;
    QString serverId;
    QString name;
    int position = 0;

    static std::optional<ChannelCategory> fromJson(const QJsonValue &value,
                                                   QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ChannelCategory &, const ChannelCategory &) = default;
};

// Required: `id`, `name`.
struct Role
{
    QString id;
    QString name;
    int position = 0;
    std::optional<QString> colorHex;
    QStringList permissions;
    bool isSystemDefault = false;
    bool displaySeparately = false;
    bool mentionable = false;

    static std::optional<Role> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Role &, const Role &) = default;
};

// Required: `userId`.
struct ServerMember
{
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> nickname;
    std::optional<QString> avatarUrl;
    QStringList roleIds;
    QString status = defaultStatus();
    bool isMuted = false;
    bool isTextMuted = false;
    std::optional<QString> timedOutUntil;
    bool mentionsEnabled = true;
    QString joinedAt;
    bool isBot = false;

    static std::optional<ServerMember> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ServerMember &, const ServerMember &) = default;
};

// Required: `id`, `code`.
struct Invite
{
    QString id;
    QString code;
    std::optional<QString> expiresAt;
    std::optional<int> maxUses;
    int useCount = 0;
    QString creatorDisplayName;
    QString createdAt;

    static std::optional<Invite> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Invite &, const Invite &) = default;
};

// Required: `id`, `targetType` ("Everyone", "Role" or "Member").
struct PermissionOverwrite
{
    QString id;
    QString targetType;
    std::optional<QString> targetRoleId;
    std::optional<QString> targetUserId;
    QStringList allowPermissions;
    QStringList denyPermissions;

    static std::optional<PermissionOverwrite> fromJson(const QJsonValue &value,
                                                       QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const PermissionOverwrite &, const PermissionOverwrite &) = default;
};

// Required: `id`, `name`.
struct CustomEmoji
{
    QString id;
    QString name;
    QString imageUrl;
    bool isAnimated = false;
    bool isExternal = false;
    QString sourceServerName;

    static std::optional<CustomEmoji> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const CustomEmoji &, const CustomEmoji &) = default;
};

// Required: `name`.
struct SlashCommandOption
{
    QString name;
    bool required = false;

    static std::optional<SlashCommandOption> fromJson(const QJsonValue &value,
                                                      QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const SlashCommandOption &, const SlashCommandOption &) = default;
};

// A bot command registered on a server. Required: `id`, `name`.
struct SlashCommand
{
    QString id;
    QString name;
    QString description;
    QString botDisplayName;
    std::optional<QString> botAvatarUrl;
    QList<SlashCommandOption> options;

    static std::optional<SlashCommand> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const SlashCommand &, const SlashCommand &) = default;
};

} // namespace corvane
