#pragma once

#include "messaging/content/MessageContent.h"
#include "messaging/mentions/MentionSuggestions.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace corvane::messaging {

// A stretch of the text being written that stands for a mention: it reads "@" and the label
// from `start` to `end` (exclusive), and is stored as the member's or role's token.
struct MentionSpan
{
    QString id;
    QString type; // "user" or "role"
    QString label;
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const MentionSpan &, const MentionSpan &) = default;
};

// Text as the user writes it: labels where the stored text has tokens.
struct MentionText
{
    QString text;
    QList<MentionSpan> spans;

    friend bool operator==(const MentionText &, const MentionText &) = default;
};

// Stored text to written text: every token becomes "@" and its name (or the fallback).
MentionText decodeMentions(QStringView stored, const MentionNames &names);

// Written text to stored text. Positions decide, not what the span's stretch now reads; a span
// that overlaps the one before it or runs past the text is left as typed text.
QString encodeMentions(const MentionText &written);

// The spans after the text changed from `before` to `after`: those wholly before the change
// stay, those wholly after it move with it, and any the change touched become typed text.
QList<MentionSpan> spansAfterEdit(const QString &before, const QString &after,
                                  const QList<MentionSpan> &spans);

// `item` put in place of the "@" query that ends at `caret`, followed by a space; the caret
// goes after the space.
struct MentionInsertion
{
    MentionText written;
    qsizetype caret = 0;
};
MentionInsertion insertMention(const MentionText &written, const MentionQuery &query,
                               qsizetype caret, const MentionSuggestion &item);

} // namespace corvane::messaging
