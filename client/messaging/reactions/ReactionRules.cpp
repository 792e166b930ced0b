/*
 * Holds the built-in emoji list and the rules that match a pick to a message's reactions and work
 * out the list after a press. names() decides whether an entry is the picked one, and
 * reactedWith() and withOwnReaction() both act on the first entry it accepts, so a press reads and
 * changes the same entry. Apart from the built-in list, which is made once, nothing is kept
 * between calls.
 */
#include "messaging/reactions/ReactionRules.h"

namespace corvane::messaging {

const QStringList &builtInEmoji()
{
    static const QStringList emoji = [] {
        static constexpr char32_t codePoints[] = {
            0x1F600, 0x1F601, 0x1F602, 0x1F923, 0x1F605, 0x1F60A, 0x1F60D, 0x1F618,
            0x1F60E, 0x1F929, 0x1F60F, 0x1F914, 0x1F634, 0x1F62D, 0x1F621, 0x1F973,
            0x1F389, 0x2728,  0x1F525, 0x1F4AF, 0x1F44D, 0x1F44E, 0x1F64F, 0x1F44F,
            0x1F496, 0x1F499, 0x1F49A, 0x1F49C, 0x1F90D, 0x1F494, 0x1F440, 0x1FAE1,
            0x1F91D, 0x2705,  0x274C,  0x26A1,  0x1F308, 0x2615,  0x1F36F, 0x1F3AE,
            0x1F9E0, 0x1F680, 0x1FAF6, 0x1F92F, 0x1F62C, 0x1F604, 0x1F637, 0x1F916};
        QStringList list;
        // Code points above 0xFFFF, such as 0x1F600, become two UTF-16 units, so one emoji may be
        // a string of size 2.
        for (const char32_t codePoint : codePoints)
            list.append(QString::fromUcs4(&codePoint, 1));
        return list;
    }();
    return emoji;
}

bool ReactionPick::names(const MessageReaction &reaction) const
{
    // A custom entry matches by its key or by the id in its record. An entry of any other kind is
    // compared as Unicode, by its key when it has no Unicode text.
    if (isCustom())
        return reaction.kind == QLatin1String("custom") &&
               (reaction.key == customEmojiId ||
                (reaction.customEmoji && reaction.customEmoji->id == customEmojiId));
    return reaction.kind != QLatin1String("custom") &&
           (reaction.unicodeEmoji.value_or(reaction.key) == unicodeEmoji);
}

QString reactionLabel(const MessageReaction &reaction)
{
    if (reaction.customEmoji && !reaction.customEmoji->name.isEmpty())
        return reaction.customEmoji->name;
    if (reaction.unicodeEmoji && !reaction.unicodeEmoji->isEmpty())
        return *reaction.unicodeEmoji;
    return {};
}

bool reactedWith(const QList<MessageReaction> &reactions, const ReactionPick &pick)
{
    for (const MessageReaction &reaction : reactions) {
        if (pick.names(reaction))
            return reaction.reactedByCurrentUser;
    }
    return false;
}

QList<MessageReaction> withOwnReaction(QList<MessageReaction> reactions, const ReactionPick &pick,
                                       bool add)
{
    for (qsizetype i = 0; i < reactions.size(); ++i) {
        MessageReaction &reaction = reactions[i];
        if (!pick.names(reaction))
            continue;
        // Adding to a count of 3 gives 4, and adding again leaves 4. Removing from 1 gives 0 and
        // the entry goes. Removal does not look at reactedByCurrentUser, so callers must ask for
        // it only when the user has reacted.
        if (!add)
            reaction.count = std::max(0, reaction.count - 1);
        else if (!reaction.reactedByCurrentUser)
            reaction.count += 1;
        if (reaction.count <= 0) {
            reactions.removeAt(i);
            return reactions;
        }
        reaction.reactedByCurrentUser = add;
        return reactions;
    }
    if (!add)
        return reactions;
    MessageReaction added;
    added.key = pick.key();
    added.kind = pick.isCustom() ? QStringLiteral("custom") : QStringLiteral("unicode");
    if (pick.isCustom())
        added.customEmoji = pick.customEmoji;
    else
        added.unicodeEmoji = pick.unicodeEmoji;
    added.count = 1;
    added.reactedByCurrentUser = true;
    reactions.append(added);
    return reactions;
}

} // namespace corvane::messaging
