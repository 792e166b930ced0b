/*
 * Turns conversations into the texts of an inbox list, without keeping state between calls.
 * newestFirst() orders them, inboxRow() builds a row from title, time and excerpt, and
 * filterRows() narrows the finished rows. User and language come in through InboxContext; where
 * one of its functions is unset, the key, the raw time or plain lower-casing takes its place.
 */
#include "social/inbox/InboxRows.h"

#include "l10n/Formatting.h"
#include "social/invites/InviteMessage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace corvane::social {

namespace {

constexpr qsizetype kExcerptLimit = 56;
// 55 characters plus the ellipsis make 56, so a cut text stays within the limit. A text of 56 is
// left whole; one of 57 keeps its first 55.
constexpr qsizetype kExcerptCut = 55;

QString activityOf(const Conversation &conversation)
{
    // A time that is present but empty counts as missing.
    const QString last = conversation.lastMessageAt.value_or(QString());
    return last.isEmpty() ? conversation.updatedAt : last;
}

QString nameOf(const ConversationMember &member)
{
    return member.displayName.trimmed().isEmpty() ? member.username : member.displayName;
}

} // namespace

QString shortDateTime(const QString &isoTime, const QString &language)
{
    if (!l10n::readTime(isoTime).isValid())
        return {};
    l10n::DateTimeOptions options;
    options.skeleton = QStringLiteral("dMMMHHmm");
    return l10n::formatDateTime(isoTime, language, options);
}

QList<Conversation> newestFirst(const QHash<QString, Conversation> &all)
{
    QList<Conversation> list = all.values();
    std::sort(list.begin(), list.end(), [](const Conversation &a, const Conversation &b) {
        // Compares moments and not strings, so 10:00+02:00 sorts as older than 09:00Z on the same
        // day.
        const QDateTime at = QDateTime::fromString(activityOf(a), Qt::ISODateWithMs);
        const QDateTime bt = QDateTime::fromString(activityOf(b), Qt::ISODateWithMs);
        if (at != bt)
            return at > bt;
        // The hash gives no fixed order and std::sort is not stable, so the ids have to settle
        // ties.
        return a.id < b.id;
    });
    return list;
}

QString inboxTitle(const Conversation &conversation, const InboxContext &context)
{
    const QString name = conversation.name.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    const auto fallback = [&context](const char *key) {
        return context.text ? context.text(QString::fromLatin1(key)) : QString::fromLatin1(key);
    };
    if (conversation.type == QLatin1String("direct")) {
        // If the user is the only member, the loop finds no one and the user's own name is taken
        // below.
        for (const ConversationMember &member : conversation.members) {
            if (member.userId != context.me)
                return nameOf(member);
        }
        if (!conversation.members.isEmpty())
            return nameOf(conversation.members.first());
        return fallback("social.inbox.directFallback");
    }
    QStringList names;
    // The user is not left out here: Ann, Bo, Cy and Di give "Ann, Bo, Cy".
    for (const ConversationMember &member : conversation.members.mid(0, 3))
        names.append(nameOf(member));
    return names.isEmpty() ? fallback("social.inbox.groupFallback") : names.join(u", ");
}

QString excerptText(const QString &content)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString text = QString(content).replace(whitespace, QStringLiteral(" ")).trimmed();
    if (text.size() <= kExcerptLimit)
        return text;
    QString cut = text.left(kExcerptCut);
    // Whitespace runs are single spaces by now, so this drops at most one and avoids a gap before
    // the ellipsis.
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut + QChar(0x2026);
}

InboxRow inboxRow(const Conversation &conversation, const InboxContext &context)
{
    InboxRow row;
    row.id = conversation.id;
    row.type = conversation.type;
    row.title = inboxTitle(conversation, context);
    row.mark = conversation.type == QLatin1String("group") ? QStringLiteral("GR")
                                                           : row.title.left(1).toUpper();
    const QString activity = activityOf(conversation);
    row.time = context.formatTime ? context.formatTime(activity) : activity;
    if (conversation.lastMessage) {
        // The full text is kept for filterRows(), so a search also finds words beyond the cut.
        row.lastContent = conversation.lastMessage->content;
        // A server invite reads as such, not as its code.
        const QString line = !inviteCodeOf(row.lastContent).isEmpty() && context.text
                                 ? context.text(QStringLiteral("social.inviteCard.previewLine"))
                                 : excerptText(row.lastContent);
        row.excerpt = conversation.lastMessage->authorDisplayName + QStringLiteral(": ") + line;
    }
    return row;
}

QList<InboxRow> filterRows(const QList<InboxRow> &rows, const QString &type, const QString &query,
                           const InboxContext &context)
{
    const auto lower = [&context](const QString &text) {
        return context.toLower ? context.toLower(text) : text.toLower();
    };
    const QString wanted = lower(query.trimmed());
    QList<InboxRow> kept;
    for (const InboxRow &row : rows) {
        if (type != QLatin1String("all") && row.type != type)
            continue;
        // Title and message are joined by a space, so a query can run across both: "ann hel" finds
        // the title Ann with the message hello. A blank query keeps all rows of the type.
        if (!wanted.isEmpty() && !lower(row.title + u' ' + row.lastContent).contains(wanted))
            continue;
        kept.append(row);
    }
    return kept;
}

} // namespace corvane::social
