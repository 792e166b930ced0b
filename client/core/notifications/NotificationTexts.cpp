/*
 * Chooses the wording for a notification from whatever its record provides. Most methods walk a
 * chain of fallbacks: the first field that is not blank wins, and a translated or fixed text ends
 * the chain. Translated wording goes through text() and so needs an instance, while the static
 * methods use only the record, the store or fixed strings. serverName() and channelName() also
 * search the server state by id when the record carries no name.
 */
#include "notifications/NotificationTexts.h"

#include "records/NotificationRecords.h"
#include "stores/ServerStore.h"

#include <QTextBoundaryFinder>

#include <optional>

namespace corvane::notifications {

namespace {

const QString kProductName = QStringLiteral("Corvane");

// The trimmed text when there is any, else nothing: blank names count as absent everywhere.
std::optional<QString> nonBlank(const QString &text)
{
    // Callers get the trimmed text, so " Ann " is shown as "Ann" and "   " moves on to the next
    // fallback.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Lets optional fields join the same chains: unset and blank are treated alike.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    return text ? nonBlank(*text) : std::nullopt;
}

// The first user-perceived character, so a letter with a combining accent or an emoji built
// from several code points stays whole.
QString firstCharacter(const QString &text)
{
    // Code units would split such characters, since one visible character can span several of
    // them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Empty text has no next boundary; left(1) then gives an empty string.
    return end > 0 ? text.left(end) : text.left(1);
}

} // namespace

// The function may be empty; text() then returns the keys themselves.
NotificationTexts::NotificationTexts(Translate translate)
    : m_translate(std::move(translate))
{}

QString NotificationTexts::desktopTitle(const NotificationItem &item)
{
    // The conversation outranks the server. Actor "Ann" with server "Chess" and no conversation
    // gives "Ann · Chess"; without an actor the title is just "Chess".
    const QString place =
        nonBlank(item.conversationName).value_or(nonBlank(item.serverName).value_or(kProductName));
    if (const auto actor = nonBlank(item.actorDisplayName))
        return *actor + QStringLiteral(" · ") + place;
    return place;
}

QString NotificationTexts::desktopBody(const NotificationItem &item) const
{
    // The channel outranks the conversation here. Channel "general" with body "hi" gives
    // "#general: hi"; with neither name there is no prefix.
    QString prefix;
    if (const auto channel = nonBlank(item.channelName))
        prefix = QLatin1Char('#') + *channel + QStringLiteral(": ");
    else if (const auto conversation = nonBlank(item.conversationName))
        prefix = *conversation + QStringLiteral(": ");
    // The arguments of value_or() are evaluated first, so the default text is looked up even when
    // the body is used.
    const QString text =
        nonBlank(item.body).value_or(nonBlank(item.title).value_or(newNotification()));
    return cleanDesktopBody(prefix + text);
}

QString NotificationTexts::cleanDesktopBody(const QString &text) const
{
    // Line breaks count as white space, so a body of several lines becomes one line.
    QString cleaned = text.simplified();
    if (cleaned.isEmpty())
        return newNotification();
    // Sizes are in UTF-16 units, so an emoji outside the basic plane counts as two. Exactly 180
    // units pass unchanged.
    if (cleaned.size() <= kDesktopBodyLimit)
        return cleaned;
    // Leaves one unit for the ellipsis: 181 units are cut to 179, and the ellipsis makes 180.
    cleaned.truncate(kDesktopBodyLimit - 1);
    // Never leave half of a surrogate pair in front of the ellipsis.
    if (cleaned.back().isHighSurrogate())
        cleaned.chop(1);
    // Avoids a blank before the ellipsis, so the result can be shorter than the limit: if unit 179
    // is a blank, 178 units and the ellipsis remain. back() needs a non-empty string, hence the
    // first test.
    while (!cleaned.isEmpty() && cleaned.back().isSpace())
        cleaned.chop(1);
    return cleaned + QChar(0x2026);
}

QString NotificationTexts::text(const char *key, const QVariantMap &params) const
{
    const QString name = QString::fromLatin1(key);
    // Without a translate function the key itself is shown, and the parameters are ignored.
    return m_translate ? m_translate(name, params) : name;
}

QString NotificationTexts::newNotification() const
{
    return text("notifications.headline.default");
}

QString NotificationTexts::actorName(const NotificationItem &item) const
{
    if (const auto actor = nonBlank(item.actorDisplayName))
        return *actor;
    return text("notifications.actor.someone");
}

// Types are matched by exact, case-sensitive text, and an unknown one gets the default label.
// iconKind() groups the same types in the same way, so a new type belongs in both.
QString NotificationTexts::kindLabel(const QString &type) const
{
    if (type == QLatin1String("channelTag"))
        return text("notifications.kind.tag");
    if (type == QLatin1String("reply"))
        return text("notifications.kind.reply");
    if (type == QLatin1String("reaction"))
        return text("notifications.kind.reaction");
    if (type == QLatin1String("friendRequest") || type == QLatin1String("friendAccepted"))
        return text("notifications.kind.friend");
    if (type == QLatin1String("conversation"))
        return text("notifications.kind.conversation");
    if (type == QLatin1String("conversationVoicePing"))
        return text("notifications.kind.call");
    return text("notifications.kind.default");
}

QString NotificationTexts::headline(const NotificationItem &item) const
{
    if (const auto title = nonBlank(item.title))
        return *title;
    const QString &type = item.type;
    // Prepared once for the wordings that name the actor. actorName() supplies "someone" wording
    // for a blank name, so the placeholder is filled even then.
    const QVariantMap actor{{QStringLiteral("actor"), actorName(item)}};
    if (type == QLatin1String("channelTag"))
        return text("notifications.headline.tag", actor);
    if (type == QLatin1String("reply"))
        return text("notifications.headline.reply", actor);
    if (type == QLatin1String("reaction"))
        return text("notifications.headline.reaction", actor);
    if (type == QLatin1String("friendRequest"))
        return text("notifications.headline.friendRequest", actor);
    if (type == QLatin1String("friendAccepted"))
        return text("notifications.headline.friendAccepted", actor);
    // Conversation types are headed by the conversation's name and do not mention the actor.
    if (type == QLatin1String("conversation"))
        return nonBlank(item.conversationName)
            .value_or(text("notifications.headline.conversationDefault"));
    if (type == QLatin1String("conversationVoicePing"))
        return nonBlank(item.conversationName).value_or(text("notifications.headline.callDefault"));
    // For an unknown type the actor's name alone is the headline.
    return nonBlank(item.actorDisplayName).value_or(text("notifications.headline.default"));
}

QString NotificationTexts::preview(const NotificationItem &item) const
{
    // The record's preview comes first, then its full body, which is not shortened here; only when
    // both are blank does the type matter.
    if (const auto preview = nonBlank(item.preview))
        return *preview;
    if (const auto body = nonBlank(item.body))
        return *body;
    return item.type == QLatin1String("channelTag") ? text("notifications.preview.tag")
                                                    : text("notifications.preview.default");
}

// These are fixed identifiers, not wording, so they must stay untranslated.
QString NotificationTexts::iconKind(const QString &type)
{
    if (type == QLatin1String("channelTag"))
        return QStringLiteral("mention");
    if (type == QLatin1String("reply"))
        return QStringLiteral("reply");
    if (type == QLatin1String("reaction"))
        return QStringLiteral("reaction");
    if (type == QLatin1String("friendRequest") || type == QLatin1String("friendAccepted"))
        return QStringLiteral("friend");
    if (type == QLatin1String("conversation"))
        return QStringLiteral("conversation");
    if (type == QLatin1String("conversationVoicePing"))
        return QStringLiteral("call");
    return QStringLiteral("bell");
}

QString NotificationTexts::avatarLetter(const NotificationItem &item)
{
    // The product name ends the chain, so there is always a character to take.
    const QString source =
        nonBlank(item.actorDisplayName)
            .value_or(nonBlank(item.serverName)
                          .value_or(nonBlank(item.channelName).value_or(kProductName)));
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return firstCharacter(source).toUpper();
}

QString NotificationTexts::serverName(const NotificationItem &item,
                                      const ServerState &servers) const
{
    // A conversation's name takes the server's place, even when the item also names a server.
    if (const auto conversation = nonBlank(item.conversationName))
        return *conversation;
    if (const auto server = nonBlank(item.serverName))
        return *server;
    if (item.serverId) {
        for (const Server &server : servers.servers) {
            if (server.id == *item.serverId) {
                if (const auto name = nonBlank(server.name))
                    return *name;
                // Ids are taken to be unique, so the search stops at the first match; a match with
                // a blank name ends in the "unknown server" text.
                break;
            }
        }
    }
    return text("notifications.unknownServer");
}

QString NotificationTexts::channelName(const NotificationItem &item, const ServerState &servers)
{
    if (const auto channel = nonBlank(item.channelName))
        return *channel;
    // Stored channels are grouped by server, so a channel id alone is not enough to find one.
    if (!item.serverId || !item.channelId)
        return {};
    const auto channels = servers.channels.constFind(*item.serverId);
    if (channels == servers.channels.cend())
        return {};
    for (const Channel &channel : *channels) {
        // A stored channel with a blank name gives an empty string, the same answer as a channel
        // that is not found.
        if (channel.id == *item.channelId)
            return nonBlank(channel.name).value_or(QString());
    }
    return {};
}

QString NotificationTexts::contextLine(const QString &serverName, const QString &channelName)
{
    // Matches channelName(), which returns an empty string when it knows no channel.
    if (channelName.isEmpty())
        return serverName;
    return serverName + QStringLiteral(" • #") + channelName;
}

QString NotificationTexts::badgeText(int unreadCount)
{
    if (unreadCount <= 0)
        return {};
    // 99 is still written out; 100 is the first count shown as "99+".
    if (unreadCount > 99)
        return QStringLiteral("99+");
    return QString::number(unreadCount);
}

} // namespace corvane::notifications
