/*
 * Edits timelines held in a hash of keyed lists, finding messages by id and storing a changed list
 * back under its key. The editing functions return false and leave the stored messages as they
 * were when there is nothing to change, so a store can pass the answer on as its own.
 * applyAuthorPatch runs patchMessage over the messages of each timeline, and patchMessage also
 * serves single messages held elsewhere.
 */
#include "stores/MessageLists.h"

#include "stores/Store.h"

#include <QSet>

namespace corvane::messageLists {

bool append(MessageLists &lists, const QString &key, const Message &message)
{
    const auto found = lists.constFind(key);
    if (found != lists.cend() && found->contains(message.id))
        return false;
    // operator[] creates an empty list for an unknown key, so a timeline's first message needs no
    // setup. It may also detach or grow the hash, which is why `found` is not used past this
    // point.
    KeyedList<Message> &list = lists[key];
    list = list.appended(message);
    return true;
}

QList<Message> pageWithArrivals(const QList<Message> &page, const KeyedList<Message> &before,
                                const KeyedList<Message> &now)
{
    QList<Message> merged = page;
    QSet<QString> paged;
    for (const Message &message : page)
        paged.insert(message.id);
    // With page [a, b], before [x] and now [x, b, c], only c is added, giving [a, b, c]: x was
    // there before the request and b is already in the page.
    for (qsizetype i = 0; i < now.size(); ++i) {
        const Message &message = now.at(i);
        if (!before.contains(message.id) && !paged.contains(message.id))
            merged.append(message);
    }
    return merged;
}

bool prepend(MessageLists &lists, const QString &key, const QList<Message> &older)
{
    // An unknown key yields an empty list, so the older messages all count as fresh and the insert
    // below creates the timeline.
    const KeyedList<Message> current = lists.value(key);
    QList<Message> fresh;
    fresh.reserve(older.size());
    for (const Message &message : older) {
        if (!current.contains(message.id))
            fresh.append(message);
    }
    if (fresh.isEmpty())
        return false;
    lists.insert(key, current.prepended(fresh));
    return true;
}

bool replace(MessageLists &lists, const QString &key, const Message &message)
{
    const auto found = lists.constFind(key);
    if (found == lists.cend())
        return false;
    const qsizetype i = found->indexOf(message.id);
    // An equal message stops here too, so storing the same version twice reports a change only
    // once.
    if (i < 0 || found->at(i) == message)
        return false;
    lists.insert(key, found->replacedAt(i, message));
    return true;
}

bool remove(MessageLists &lists, const QString &key, const QString &messageId)
{
    const auto found = lists.constFind(key);
    if (found == lists.cend())
        return false;
    const qsizetype i = found->indexOf(messageId);
    if (i < 0)
        return false;
    lists.insert(key, found->removedAt(i));
    return true;
}

bool setReactions(MessageLists &lists, const QString &key, const QString &messageId,
                  const QList<MessageReaction> &reactions)
{
    const auto found = lists.constFind(key);
    if (found == lists.cend())
        return false;
    const qsizetype i = found->indexOf(messageId);
    if (i < 0 || found->at(i).reactions == reactions)
        return false;
    Message message = found->at(i);
    message.reactions = reactions;
    lists.insert(key, found->replacedAt(i, std::move(message)));
    return true;
}

bool patchMessage(Message &message, const QString &userId, const AuthorPatch &patch)
{
    // assign stands left of || below so that it runs even after an earlier field has changed. The
    // other way round, a new display name would keep the avatar from being updated.
    bool changed = false;
    if (message.authorId == userId) {
        if (patch.authorDisplayName)
            changed = assign(message.authorDisplayName, *patch.authorDisplayName) || changed;
        if (patch.authorAvatarUrl)
            changed = assign(message.authorAvatarUrl, *patch.authorAvatarUrl) || changed;
        if (patch.authorUsername)
            changed = assign(message.authorUsername, *patch.authorUsername) || changed;
    }
    // Tested apart from the author, since a user can reply to their own message and then both
    // parts need the patch. A patch holding only a username leaves the quoted part alone.
    if (message.replyTo && message.replyTo->authorId == userId) {
        if (patch.authorDisplayName)
            changed =
                assign(message.replyTo->authorDisplayName, *patch.authorDisplayName) || changed;
        if (patch.authorAvatarUrl)
            changed = assign(message.replyTo->authorAvatarUrl, *patch.authorAvatarUrl) || changed;
    }
    return changed;
}

bool applyAuthorPatch(MessageLists &lists, const QString &userId, const AuthorPatch &patch)
{
    if (patch.isEmpty())
        return false;
    bool changed = false;
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        QList<Message> messages;
        bool listChanged = false;
        for (const Message &original : it.value()) {
            Message message = original;
            listChanged = patchMessage(message, userId, patch) || listChanged;
            messages.append(std::move(message));
        }
        // The loop above worked on copies, so a list without a hit keeps its stored value and is
        // not rebuilt.
        if (listChanged) {
            it.value() = KeyedList<Message>::fromList(messages);
            changed = true;
        }
    }
    return changed;
}

} // namespace corvane::messageLists
