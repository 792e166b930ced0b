/*
 * Turns the store's records into panel rows: copies the person's fields, adds presence, chip or
 * time, and attaches the actions that fit. Nothing is kept between calls; the busy set and the
 * language functions come in through the context. An action finds its busy state through busyKey,
 * which reads the ids on the row, so a builder has to set those ids before it creates the actions.
 */
#include "social/friends/PersonRows.h"

#include "presence/Presence.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>

namespace corvane::social {

namespace {

struct ActionTexts
{
    const char *name;
    const char *idle;
    const char *running;
    // True when the busy key is made from the friendship id, false for the user id.
    bool byFriendship;
};

// "open" is left out because openAction builds it without a lookup.
constexpr ActionTexts kActions[] = {
    {"send", "social.actions.sendRequest", "social.actions.sendingRequest", false},
    {"accept", "social.actions.accept", "social.actions.accepting", true},
    {"reject", "social.actions.reject", "social.actions.rejecting", true},
    {"withdraw", "social.actions.cancel", "social.actions.cancelling", true},
    {"remove", "social.actions.removeFriend", "social.actions.removingFriend", false},
    {"block", "social.actions.block", "social.actions.blocking", false},
    {"unblock", "social.actions.unblock", "social.actions.unblocking", false},
};

const ActionTexts *textsOf(const QString &action)
{
    for (const ActionTexts &texts : kActions) {
        if (action == QLatin1String(texts.name))
            return &texts;
    }
    return nullptr;
}

// The name must be one of kActions, since the lookup result is used without a test. For user "u1"
// and "block" the key is "block:u1"; if the context holds it, the row gets the "blocking" label
// and busy is true.
RowAction action(const QString &name, const PersonRow &row, const RowContext &context)
{
    const ActionTexts *texts = textsOf(name);
    const bool busy = context.busy.contains(busyKey(name, row.userId, row.friendshipId));
    return {name, QString::fromLatin1(busy ? texts->running : texts->idle), busy};
}

// Opening a direct message runs nothing of its own, so it is never busy.
RowAction openAction(const PersonRow &row)
{
    return {QStringLiteral("open"),
            row.directConversationId.isEmpty() ? QStringLiteral("social.actions.startMessage")
                                               : QStringLiteral("social.actions.open"),
            false};
}

// The rank is the position in the list, from 0 for online to 3 for offline. Any other text gives
// -1 and would sort ahead of online, so the status has to be normalised before it gets here.
int presenceRank(const QString &status)
{
    static const QStringList order{QStringLiteral("online"), QStringLiteral("idle"),
                                   QStringLiteral("dnd"), QStringLiteral("offline")};
    return int(order.indexOf(status));
}

template<typename Person>
PersonRow personRow(const Person &person)
{
    PersonRow row;
    row.key = person.userId;
    row.userId = person.userId;
    row.username = person.username;
    // A name made only of blanks counts as missing and the username takes its place. A real name
    // is kept as it is, outer blanks included.
    row.displayName = person.displayName.trimmed().isEmpty() ? person.username : person.displayName;
    row.avatarUrl = person.avatarUrl.value_or(QString());
    return row;
}

QList<PersonRow> requestRows(const QList<FriendRequest> &requests, const RowContext &context,
                             const QStringList &actions, const QString &chipKey)
{
    QList<PersonRow> rows;
    for (const FriendRequest &request : requests) {
        PersonRow row = personRow(request.user);
        // Replaces the user id that personRow put in as the key.
        row.key = request.friendshipId;
        // Must be set before the loop below, because the busy keys of request actions are built
        // from it.
        row.friendshipId = request.friendshipId;
        row.status = presence::normalizePresence(request.user.status);
        // Without a formatter the time is shown as the record holds it.
        row.detail = context.formatTime ? context.formatTime(request.createdAt) : request.createdAt;
        row.chipKey = chipKey;
        for (const QString &name : actions)
            row.actions.append(action(name, row, context));
        rows.append(row);
    }
    return rows;
}

} // namespace

// RowAction is a plain struct whose fields QML cannot read, so each action is handed over as a
// map.
QVariantList PersonRow::actionList() const
{
    QVariantList list;
    for (const RowAction &entry : actions)
        list.append(QVariantMap{{QStringLiteral("name"), entry.name},
                                {QStringLiteral("labelKey"), entry.labelKey},
                                {QStringLiteral("busy"), entry.busy}});
    return list;
}

// With user "u1" and friendship "f7", "accept" gives "accept:f7" and "remove" gives "remove:u1". A
// name without an entry in kActions, such as "open", uses the user id. The panel and the rows must
// both build their keys here, or a running action would not be recognised.
QString busyKey(const QString &action, const QString &userId, const QString &friendshipId)
{
    const ActionTexts *texts = textsOf(action);
    const bool byFriendship = texts && texts->byFriendship;
    return action + u':' + (byFriendship ? friendshipId : userId);
}

QList<PersonRow> friendRows(const QList<Friend> &friends, const RowContext &context)
{
    QList<PersonRow> rows;
    for (const Friend &person : friends) {
        PersonRow row = personRow(person);
        row.status = presence::normalizePresence(person.status);
        // Set before the actions, because openAction chooses between starting and opening a
        // conversation by it.
        row.directConversationId = person.directConversationId.value_or(QString());
        row.actions = {openAction(row), action(QStringLiteral("remove"), row, context),
                       action(QStringLiteral("block"), row, context)};
        rows.append(row);
    }
    // Presence decides first: Zoe online (0) comes before Adam idle (1). Names count only within
    // one rank, and friends equal in both keep the order they had in the store.
    std::stable_sort(rows.begin(), rows.end(), [&](const PersonRow &a, const PersonRow &b) {
        const int rankA = presenceRank(a.status), rankB = presenceRank(b.status);
        if (rankA != rankB)
            return rankA < rankB;
        return context.compare ? context.compare(a.displayName, b.displayName) < 0
                               : a.displayName < b.displayName;
    });
    return rows;
}

QList<PersonRow> incomingRows(const QList<FriendRequest> &requests, const RowContext &context)
{
    return requestRows(requests, context, {QStringLiteral("accept"), QStringLiteral("reject")}, {});
}

QList<PersonRow> outgoingRows(const QList<FriendRequest> &requests, const RowContext &context)
{
    return requestRows(requests, context, {QStringLiteral("withdraw")},
                       QStringLiteral("social.state.pending"));
}

QList<PersonRow> blockedRows(const QList<BlockedUser> &blocked, const RowContext &context)
{
    QList<PersonRow> rows;
    for (const BlockedUser &person : blocked) {
        PersonRow row = personRow(person);
        // The blocked person's presence is not taken from the record; an empty value is normalised
        // instead.
        row.status = presence::normalizePresence({});
        row.chipKey = QStringLiteral("social.state.blocked");
        row.actions = {action(QStringLiteral("unblock"), row, context)};
        rows.append(row);
    }
    return rows;
}

QList<PersonRow> searchRows(const QList<UserSearchResult> &results, const QList<Friend> &friends,
                            const RowContext &context)
{
    // Built once, so that each result needs one lookup instead of a walk through the friends. A
    // result reported as a friend but absent from this list gets an empty conversation, and its
    // action then offers to start one.
    QHash<QString, QString> conversations;
    for (const Friend &person : friends)
        conversations.insert(person.userId, person.directConversationId.value_or(QString()));
    QList<PersonRow> rows;
    for (const UserSearchResult &result : results) {
        PersonRow row = personRow(result);
        row.status = presence::normalizePresence(result.status);
        row.friendshipId = result.friendshipId.value_or(QString());
        // A request state without a friendship id gets no actions, since accept, reject and
        // withdraw are addressed by that id. A state that matches no branch also leaves the row
        // without any.
        const QString &state = result.relationshipState;
        if (state == QLatin1String("friends")) {
            row.directConversationId = conversations.value(row.userId);
            row.actions = {openAction(row)};
        } else if (state == QLatin1String("blocked")) {
            row.chipKey = QStringLiteral("social.state.blocked");
        } else if (state == QLatin1String("incoming") && !row.friendshipId.isEmpty()) {
            row.actions = {action(QStringLiteral("accept"), row, context),
                           action(QStringLiteral("reject"), row, context)};
        } else if (state == QLatin1String("outgoing") && !row.friendshipId.isEmpty()) {
            row.actions = {action(QStringLiteral("withdraw"), row, context)};
        } else if (state == QLatin1String("none") || state == QLatin1String("rejected")) {
            // After a rejection a request may be sent again, just as to a stranger.
            row.actions = {action(QStringLiteral("send"), row, context)};
        }
        rows.append(row);
    }
    return rows;
}

} // namespace corvane::social
