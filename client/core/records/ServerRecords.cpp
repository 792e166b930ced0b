/*
 * Converts servers and what belongs to them, such as channels, roles, members, invites and bot
 * commands, between JSON and plain records. Each fromJson wraps the value in a reader, fills a
 * local record and hands it to finish, which yields the record or nullopt with an error text; no
 * field is checked on its own in between. Each toJson uses the same key names as its parser, so a
 * new field has to be added to the struct, the parser and the writer together, or it is lost when
 * a record is written and read again.
 */
#include "records/ServerRecords.h"

#include "records/JsonReader.h"

namespace corvane {

using json::ObjectReader;

std::optional<Server> Server::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Server");
    Server s;
    s.id = r.id("id");
    s.name = r.requiredText("name");
    s.iconUrl = r.nullableText("iconUrl");
    s.backgroundUrl = r.nullableText("backgroundUrl");
    // A missing or null owner does not fail the server; it becomes an empty string. The field is
    // not optional, so callers test for an empty text, and toJson writes it as text rather than
    // null.
    s.ownerId = r.nullableId("ownerId").value_or(QString());
    s.currentUserPermissions = r.textList("currentUserPermissions");
    s.memberCount = r.integer("memberCount");
    s.createdAt = r.text("createdAt");
    return r.finish(std::move(s), error);
}

QJsonObject Server::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("iconUrl"), json::nullable(iconUrl)},
        {QStringLiteral("backgroundUrl"), json::nullable(backgroundUrl)},
        {QStringLiteral("ownerId"), ownerId},
        {QStringLiteral("currentUserPermissions"), json::toArray(currentUserPermissions)},
        {QStringLiteral("memberCount"), memberCount},
        {QStringLiteral("createdAt"), createdAt},
    };
}

std::optional<Channel> Channel::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Channel");
    Channel c;
    c.id = r.id("id");
    c.serverId = r.id("serverId");
    c.name = r.requiredText("name");
    c.topic = r.nullableText("topic");
    // Only a missing type falls back to text. Other values are kept as received and not checked
    // against a list, so for a type that is neither text nor voice both isText() and isVoice() are
    // false.
    c.type = r.text("type", QStringLiteral("text"));
    c.categoryId = r.nullableId("categoryId");
    c.position = r.integer("position");
    c.effectivePermissions = r.textList("effectivePermissions");
    // The array test comes before the read because textList alone would not keep unknown apart
    // from empty. A missing key, null or a plain text leaves the optional unset without failing
    // the channel, while an empty array sets it to an empty list, meaning that no permissions are
    // granted. Once it is an array, its elements go through the same reader as other lists, so a
    // malformed one still fails the channel.
    if (r.object().value(QLatin1String("currentUserPermissions")).isArray())
        c.currentUserPermissions = r.textList("currentUserPermissions");
    return r.finish(std::move(c), error);
}

QJsonObject Channel::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("serverId"), serverId},
        {QStringLiteral("name"), name},
        {QStringLiteral("topic"), json::nullable(topic)},
        {QStringLiteral("type"), type},
        {QStringLiteral("categoryId"), json::nullable(categoryId)},
        {QStringLiteral("position"), position},
        {QStringLiteral("effectivePermissions"), json::toArray(effectivePermissions)},
    };
    // The key is left out when the permissions are unknown. Writing an empty array instead would
    // read back as a known, empty list and change the meaning of the record; with the key absent,
    // the parser leaves the optional unset again.
    if (currentUserPermissions)
        object.insert(QStringLiteral("currentUserPermissions"),
                      json::toArray(*currentUserPermissions));
    return object;
}

std::optional<ChannelCategory> ChannelCategory::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "ChannelCategory");
    ChannelCategory c;
    c.id = r.id("id");
    // Required like the id, so a category that does not name its server is rejected, just as a
    // channel is.
    c.serverId = r.id("serverId");
    c.name = r.requiredText("name");
    c.position = r.integer("position");
    return r.finish(std::move(c), error);
}

QJsonObject ChannelCategory::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("serverId"), serverId},
        {QStringLiteral("name"), name},
        {QStringLiteral("position"), position},
    };
}

std::optional<Role> Role::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Role");
    Role x;
    x.id = r.id("id");
    x.name = r.requiredText("name");
    x.position = r.integer("position");
    // Taken as plain text with no check of its format, so code that turns it into a colour has to
    // cope with both an unset and an unusable value.
    x.colorHex = r.nullableText("colorHex");
    x.permissions = r.textList("permissions");
    x.isSystemDefault = r.boolean("isSystemDefault", false);
    x.displaySeparately = r.boolean("displaySeparately", false);
    x.mentionable = r.boolean("mentionable", false);
    return r.finish(std::move(x), error);
}

QJsonObject Role::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("position"), position},
        {QStringLiteral("colorHex"), json::nullable(colorHex)},
        {QStringLiteral("permissions"), json::toArray(permissions)},
        {QStringLiteral("isSystemDefault"), isSystemDefault},
        {QStringLiteral("displaySeparately"), displaySeparately},
        {QStringLiteral("mentionable"), mentionable},
    };
}

std::optional<ServerMember> ServerMember::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "ServerMember");
    ServerMember m;
    // The only field whose absence rejects a member. The names may be missing, so code that shows
    // a member should be ready for empty texts.
    m.userId = r.id("userId");
    m.username = r.text("username");
    m.displayName = r.text("displayName");
    m.nickname = r.nullableText("nickname");
    m.avatarUrl = r.nullableText("avatarUrl");
    m.roleIds = r.textList("roleIds");
    // The fallback is the same defaultStatus() that initialises the field in the struct, so a
    // parsed member without a status equals a default one in that field. toJson then writes the
    // fallback out as if it had been received.
    m.status = r.text("status", defaultStatus());
    m.isMuted = r.boolean("isMuted", false);
    m.isTextMuted = r.boolean("isTextMuted", false);
    m.timedOutUntil = r.nullableText("timedOutUntil");
    // Unlike the other flags of a member, this one defaults to true, matching the struct's
    // initialiser: an answer that leaves it out must not switch mentions off. Changing one default
    // without the other would make parsed and default-built members differ.
    m.mentionsEnabled = r.boolean("mentionsEnabled", true);
    m.joinedAt = r.text("joinedAt");
    m.isBot = r.boolean("isBot", false);
    return r.finish(std::move(m), error);
}

QJsonObject ServerMember::toJson() const
{
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("nickname"), json::nullable(nickname)},
        {QStringLiteral("avatarUrl"), json::nullable(avatarUrl)},
        {QStringLiteral("roleIds"), json::toArray(roleIds)},
        {QStringLiteral("status"), status},
        {QStringLiteral("isMuted"), isMuted},
        {QStringLiteral("isTextMuted"), isTextMuted},
        {QStringLiteral("timedOutUntil"), json::nullable(timedOutUntil)},
        {QStringLiteral("mentionsEnabled"), mentionsEnabled},
        {QStringLiteral("joinedAt"), joinedAt},
        {QStringLiteral("isBot"), isBot},
    };
}

std::optional<Invite> Invite::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "Invite");
    Invite i;
    i.id = r.id("id");
    i.code = r.requiredText("code");
    i.expiresAt = r.nullableText("expiresAt");
    // Optional so that no stated limit differs from a limit of 0. It is not compared with useCount
    // here: maxUses 5 with useCount 7 parses as given, and whether an invite is used up or expired
    // is left to the caller.
    i.maxUses = r.nullableInteger("maxUses");
    i.useCount = r.integer("useCount");
    i.creatorDisplayName = r.text("creatorDisplayName");
    i.createdAt = r.text("createdAt");
    return r.finish(std::move(i), error);
}

QJsonObject Invite::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("code"), code},
        {QStringLiteral("expiresAt"), json::nullable(expiresAt)},
        {QStringLiteral("maxUses"), json::nullable(maxUses)},
        {QStringLiteral("useCount"), useCount},
        {QStringLiteral("creatorDisplayName"), creatorDisplayName},
        {QStringLiteral("createdAt"), createdAt},
    };
}

std::optional<PermissionOverwrite> PermissionOverwrite::fromJson(const QJsonValue &value,
                                                                 QString *error)
{
    ObjectReader r(value, "PermissionOverwrite");
    PermissionOverwrite o;
    o.id = r.id("id");
    // Must be present, but its value is not checked against the known target types, nor against
    // the two ids below. Both ids may be unset or set whatever the type says, so callers test the
    // optional before using it.
    o.targetType = r.requiredText("targetType");
    o.targetRoleId = r.nullableId("targetRoleId");
    o.targetUserId = r.nullableId("targetUserId");
    o.allowPermissions = r.textList("allowPermissions");
    o.denyPermissions = r.textList("denyPermissions");
    return r.finish(std::move(o), error);
}

QJsonObject PermissionOverwrite::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("targetType"), targetType},
        {QStringLiteral("targetRoleId"), json::nullable(targetRoleId)},
        {QStringLiteral("targetUserId"), json::nullable(targetUserId)},
        {QStringLiteral("allowPermissions"), json::toArray(allowPermissions)},
        {QStringLiteral("denyPermissions"), json::toArray(denyPermissions)},
    };
}

std::optional<CustomEmoji> CustomEmoji::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "CustomEmoji");
    CustomEmoji e;
    e.id = r.id("id");
    e.name = r.requiredText("name");
    // Not required, unlike the name: an emoji without an image address still parses, with an empty
    // text here.
    e.imageUrl = r.text("imageUrl");
    e.isAnimated = r.boolean("isAnimated", false);
    e.isExternal = r.boolean("isExternal", false);
    e.sourceServerName = r.text("sourceServerName");
    return r.finish(std::move(e), error);
}

QJsonObject CustomEmoji::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("imageUrl"), imageUrl},
        {QStringLiteral("isAnimated"), isAnimated},
        {QStringLiteral("isExternal"), isExternal},
        {QStringLiteral("sourceServerName"), sourceServerName},
    };
}

std::optional<SlashCommandOption> SlashCommandOption::fromJson(const QJsonValue &value,
                                                               QString *error)
{
    ObjectReader r(value, "SlashCommandOption");
    SlashCommandOption o;
    // The name is the one thing an option needs. Because options are parsed as elements of a
    // command, an option without it fails more than itself.
    o.name = r.requiredText("name");
    o.required = r.boolean("required", false);
    return r.finish(std::move(o), error);
}

QJsonObject SlashCommandOption::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("required"), required}};
}

std::optional<SlashCommand> SlashCommand::fromJson(const QJsonValue &value, QString *error)
{
    ObjectReader r(value, "SlashCommand");
    SlashCommand c;
    c.id = r.id("id");
    c.name = r.requiredText("name");
    c.description = r.text("description");
    c.botDisplayName = r.text("botDisplayName");
    c.botAvatarUrl = r.nullableText("botAvatarUrl");
    // Each element is parsed as a SlashCommandOption, and one malformed element fails the command.
    // With three options of which the second has no name, the result is nullopt, not a command
    // with two options, so a command is not offered with part of its options missing.
    c.options = r.list<SlashCommandOption>("options");
    return r.finish(std::move(c), error);
}

QJsonObject SlashCommand::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), description},
        {QStringLiteral("botDisplayName"), botDisplayName},
        {QStringLiteral("botAvatarUrl"), json::nullable(botAvatarUrl)},
        {QStringLiteral("options"), json::toArray(options)},
    };
}

} // namespace corvane
