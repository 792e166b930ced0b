#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QVariantList>

namespace corvane::messaging {

// What a mention token names, as the active server knows it.
struct MentionName
{
    QString label;
    QString colorHex;

    friend bool operator==(const MentionName &, const MentionName &) = default;
};

// The names the mentions of one server's messages are drawn with, and who "me" is there.
struct MentionNames
{
    QHash<QString, MentionName> members; // by user id
    QHash<QString, MentionName> roles;   // by role id
    QString everyoneRoleId;              // the server's default role: everyone
    QString ownUserId;
    QSet<QString> ownRoleIds;
    QString memberFallback = QStringLiteral("mention");
    QString roleFallback = QStringLiteral("role");
};

// One piece of a message as it is drawn: text, a mention or a link. Every piece is drawn as
// plain text; nothing the service sent is read as markup.
struct ContentRun
{
    enum class Kind
    {
        Text,
        Mention,
        Link
    };
    Kind kind = Kind::Text;
    QString text;        // what is shown ("@" and the label for a mention)
    QString url;         // Link: the address that opens, re-serialised from the parsed one
    QString mentionType; // Mention: "user", "role" or "everyone"
    QString id;          // Mention: the user or role id
    QString colorHex;    // Mention: the role's or member's colour, may be empty
    bool mentionsMe = false;

    friend bool operator==(const ContentRun &, const ContentRun &) = default;
};

// Splits stored text into runs: mention tokens first, then the links in the text between.
// Directional overrides, embeddings and isolates are dropped from what is shown, so a message
// cannot reorder its own text or the text drawn after it.
QList<ContentRun> parseContent(QStringView stored, const MentionNames &names);

// Whether any run mentions the signed-in user (directly, through a role or everyone).
bool mentionsMe(const QList<ContentRun> &runs);

// The runs as the views read them: a list of maps with kind, text, url, mentionType, id,
// colorHex and mentionsMe.
QVariantList runsToVariant(const QList<ContentRun> &runs);

// The stored text with mention tokens as "@" labels, whitespace runs as one space, trimmed and
// cut to `limit` characters: a reply's summary.
QString contentSummary(QStringView stored, const MentionNames &names, qsizetype limit = 72);

// The text without the characters that change the direction of the text around them.
QString withoutDirectionalControls(QStringView text);

} // namespace corvane::messaging
