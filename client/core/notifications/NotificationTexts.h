#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace corvane {
struct NotificationItem;
struct ServerState;
} // namespace corvane

namespace corvane::notifications {

// Looks a localisation key up and fills its parameters (LocaleController::t, or l10n::translate
// bound to a locale).
using Translate = std::function<QString(const QString &key, const QVariantMap &params)>;

// Every text the notifications show: the desktop notification's title and body, and the
// centre's and launcher's wording. Words of their own go through the translate function, so the
// host's texts follow the interface's language as the centre's do.
class NotificationTexts
{
public:
    // A desktop notification's body is cut to this many characters, "…" included.
    static constexpr qsizetype kDesktopBodyLimit = 180;

    explicit NotificationTexts(Translate translate);

    // "actor · place", or the place alone; the place is the conversation, the server or
    // "Corvane". Never shortened.
    static QString desktopTitle(const NotificationItem &item);
    // "#channel: text" or "conversation: text", cleaned by desktopBodyText().
    QString desktopBody(const NotificationItem &item) const;
    // White space runs collapsed to one blank, ends trimmed, "New notification" when nothing is
    // left, and cut to kDesktopBodyLimit characters with "…" when longer.
    QString cleanDesktopBody(const QString &text) const;

    QString kindLabel(const QString &type) const;
    // The item's own title when it has one, else the wording of its type.
    QString headline(const NotificationItem &item) const;
    QString preview(const NotificationItem &item) const;
    // The icon the centre draws beside the kind label: "mention", "reply", "reaction",
    // "friend", "conversation", "call" or "bell".
    static QString iconKind(const QString &type);
    // The upper-cased first character of the actor, server or channel name, else "C".
    static QString avatarLetter(const NotificationItem &item);
    // The conversation or server the entry belongs to, looking the server up in the store when
    // the item lacks the name; "Unknown server" when nothing names it.
    QString serverName(const NotificationItem &item, const ServerState &servers) const;
    // The item's channel name, else the stored channel's; empty when neither is known.
    static QString channelName(const NotificationItem &item, const ServerState &servers);
    // "server • #channel", or the server alone without a channel.
    static QString contextLine(const QString &serverName, const QString &channelName);
    // The launcher's badge: empty for none, "99+" above 99.
    static QString badgeText(int unreadCount);

private:
    QString text(const char *key, const QVariantMap &params = {}) const;
    QString actorName(const NotificationItem &item) const;
    QString newNotification() const;

    Translate m_translate;
};

} // namespace corvane::notifications
