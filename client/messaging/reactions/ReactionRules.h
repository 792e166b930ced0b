#pragma once

#include "records/MessageRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::messaging {

// The emoji offered by the picker before any server's own, in the order shown.
const QStringList &builtInEmoji();

// What a press or a pick names: a Unicode emoji by its text, or a custom emoji by its id (with
// its record when the picker or the pill knows it).
struct ReactionPick
{
    QString unicodeEmoji;
    QString customEmojiId;
    std::optional<CustomEmoji> customEmoji;

    bool isCustom() const { return !customEmojiId.isEmpty(); }
    // The key the service files the reaction under.
    QString key() const { return isCustom() ? customEmojiId : unicodeEmoji; }
    bool isValid() const { return !key().isEmpty(); }
    bool names(const MessageReaction &reaction) const;
};

// The custom emoji's name, or the Unicode emoji; empty when neither is known (the view shows
// its own fallback word).
QString reactionLabel(const MessageReaction &reaction);

// Whether the signed-in user already reacted with this emoji: a press on it takes it away.
bool reactedWith(const QList<MessageReaction> &reactions, const ReactionPick &pick);

// The list after adding or removing the user's own reaction, worked out without the service
// (its answer replaces it when it carries one). Entries left without people go.
QList<MessageReaction> withOwnReaction(QList<MessageReaction> reactions, const ReactionPick &pick,
                                       bool add);

} // namespace corvane::messaging
