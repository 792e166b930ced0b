#pragma once

#include "records/MessageRecords.h"
#include "stores/ListKeys.h"

#include <QHash>

namespace corvane {

// Timelines keyed by channel or conversation id, oldest message first. Shared by the channel
// and the conversation message stores; each edit answers whether it changed anything.
using MessageLists = QHash<QString, KeyedList<Message>>;

namespace messageLists {

bool append(MessageLists &lists, const QString &key, const Message &message);
// Puts the older messages not yet present before the loaded ones.
bool prepend(MessageLists &lists, const QString &key, const QList<Message> &older);
// The newest page as the service answered it, followed by the messages that reached the
// list live while the page was on its way (in `now` but neither in `before` nor in the page).
QList<Message> pageWithArrivals(const QList<Message> &page, const KeyedList<Message> &before,
                                const KeyedList<Message> &now);
bool replace(MessageLists &lists, const QString &key, const Message &message);
bool remove(MessageLists &lists, const QString &key, const QString &messageId);
bool setReactions(MessageLists &lists, const QString &key, const QString &messageId,
                  const QList<MessageReaction> &reactions);
// Merges the patch into the user's messages and into replies quoting the user.
bool applyAuthorPatch(MessageLists &lists, const QString &userId, const AuthorPatch &patch);
// The same for one message; answers whether it changed.
bool patchMessage(Message &message, const QString &userId, const AuthorPatch &patch);

} // namespace messageLists
} // namespace corvane
