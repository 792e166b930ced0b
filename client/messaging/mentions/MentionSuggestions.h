#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace corvane::messaging {

// An "@" being typed: it starts at `start` and the query runs from after it to the caret.
struct MentionQuery
{
    qsizetype start = 0;
    QString text;

    friend bool operator==(const MentionQuery &, const MentionQuery &) = default;
};

// The query at the caret: an "@" at the start of the text or after whitespace or one of
// "(", "[", "{", followed by anything but whitespace and "@" up to the caret.
std::optional<MentionQuery> findMentionQuery(QStringView text, qsizetype caret);

struct MentionSuggestion
{
    QString id;
    QString type; // "user" or "role"
    QString label;
    QString secondaryLabel;
    QString avatarUrl;
    QString colorHex;
    QString status;
    QStringList roleIds;

    friend bool operator==(const MentionSuggestion &, const MentionSuggestion &) = default;
};

struct MentionSections
{
    QList<MentionSuggestion> users;
    QList<MentionSuggestion> roles;
};

struct MentionSuggestionTexts
{
    QString roleType = QStringLiteral("Role");
};

// Who may be mentioned for a query, in the display language's lower-casing and collation:
// members (never the user, never one who turned mentions off) only once something is typed,
// by their shown name, 8 at most; mentionable roles other than everyone, senior first, 8 for an
// empty query and 5 otherwise.
MentionSections suggestMentions(const QString &query, const QList<ServerMember> &members,
                                const QList<Role> &roles, const QString &ownUserId,
                                const QString &language, const MentionSuggestionTexts &texts = {});

} // namespace corvane::messaging
