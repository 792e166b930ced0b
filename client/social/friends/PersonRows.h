#pragma once

#include "records/UserRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

namespace corvane::social {

// One thing a row lets the user do. `name` is what the panel passes back ("send", "accept",
// "reject", "withdraw", "remove", "block", "unblock", "open").
struct RowAction
{
    QString name;
    QString labelKey; // the running text while busy
    bool busy = false;

    friend bool operator==(const RowAction &, const RowAction &) = default;
};

// A person as a friends panel lists them: a friend, a request, a blocked user or a search
// result. The key is the friendship for requests, else the user.
struct PersonRow
{
    QString key;
    QString userId;
    QString friendshipId;
    QString username;
    QString displayName;
    QString avatarUrl;
    QString status; // normalised presence
    QString detail; // a request's time
    QString chipKey;
    QString directConversationId;
    QList<RowAction> actions;

    QVariantList actionList() const;
    friend bool operator==(const PersonRow &, const PersonRow &) = default;
};

// What the rows need of the language and of the actions running.
struct RowContext
{
    // The running actions by "<action>:<id>" (the id is the friendship for request actions,
    // else the user).
    QSet<QString> busy;
    // < 0, 0, > 0 as the display language orders two names.
    std::function<int(const QString &, const QString &)> compare;
    // A request's time as shown.
    std::function<QString(const QString &)> formatTime;
};

// The busy key of `action` on a row: the friendship for request actions, else the user.
QString busyKey(const QString &action, const QString &userId, const QString &friendshipId);

// Friends first by presence (online, idle, dnd, offline; unknown as offline), then by name.
QList<PersonRow> friendRows(const QList<Friend> &friends, const RowContext &context);
QList<PersonRow> incomingRows(const QList<FriendRequest> &requests, const RowContext &context);
QList<PersonRow> outgoingRows(const QList<FriendRequest> &requests, const RowContext &context);
QList<PersonRow> blockedRows(const QList<BlockedUser> &blocked, const RowContext &context);
// The actions follow the relationship the service reports for each result; a friend's
// direct conversation comes from `friends`.
QList<PersonRow> searchRows(const QList<UserSearchResult> &results, const QList<Friend> &friends,
                            const RowContext &context);

} // namespace corvane::social
