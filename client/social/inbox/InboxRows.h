#pragma once

#include "records/ConversationRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace corvane::social {

// One conversation as the inbox lists it.
struct InboxRow
{
    QString id;
    QString type; // "direct" or "group"
    QString title;
    QString mark;    // "GR" for groups, else the title's first letter
    QString time;    // of the last activity, as shown
    QString excerpt; // "author: text", empty without a last message
    QString lastContent;

    friend bool operator==(const InboxRow &, const InboxRow &) = default;
};

// What the rows need of the signed-in user and the language.
struct InboxContext
{
    QString me;
    // The text of a dictionary key (the titles' fallbacks).
    std::function<QString(const QString &)> text;
    // The text of a key with its placeholders filled.
    std::function<QString(const QString &, const QVariantMap &)> textWith;
    std::function<QString(const QString &)> formatTime;
    std::function<QString(const QString &)> toLower;
};

// A conversation's time as its lists show it: day, short month, hour and minute (two digits);
// empty when it does not read as a time.
QString shortDateTime(const QString &isoTime, const QString &language);

// Newest activity first: the last message's time, or the last change without one. Equal times
// keep the ids' order, so the list never shuffles between two loads.
QList<Conversation> newestFirst(const QHash<QString, Conversation> &all);

// The set name; else a direct conversation's other person, a group's first three members;
// else the fallback text.
QString inboxTitle(const Conversation &conversation, const InboxContext &context);

// The last message's text on one line: whitespace runs as one space, cut to 55 characters
// and "…" when it has more than 56.
QString excerptText(const QString &content);

InboxRow inboxRow(const Conversation &conversation, const InboxContext &context);

// Keeps the rows of the type ("all", "direct" or "group") whose title and last message's text
// hold the query, compared in lower case.
QList<InboxRow> filterRows(const QList<InboxRow> &rows, const QString &type, const QString &query,
                           const InboxContext &context);

} // namespace corvane::social
