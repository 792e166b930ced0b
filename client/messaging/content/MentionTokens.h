#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace corvane::messaging {

// A member or role mention as stored text carries it: "<@" id ">" or "<@&" id ">", the id
// exactly 36 hexadecimal digits or dashes. Anything near that form is typed text.
struct MentionToken
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool role = false;
    QString id;

    friend bool operator==(const MentionToken &, const MentionToken &) = default;
};

inline constexpr qsizetype kMentionIdLength = 36;

// The tokens of `text`, left to right, never overlapping.
QList<MentionToken> findMentionTokens(QStringView text);

QString mentionToken(bool role, const QString &id);

} // namespace corvane::messaging
