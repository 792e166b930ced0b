/*
 * Turns stored message text into runs of plain text, links and mentions for display, and into
 * short one-line summaries. Mention tokens are located first and only the gaps between them are
 * searched for links, so a link never reaches across a mention. Names, colours and whether the
 * reader is meant come from the MentionNames passed in, with fallback labels for unknown ids.
 * Display text has directional controls removed, while a link's address is written from the parsed
 * URL.
 */
#include "messaging/content/MessageContent.h"

#include "messaging/content/Links.h"
#include "messaging/content/MentionTokens.h"

#include <QVariantMap>

namespace corvane::messaging {

namespace {

// LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI. The marks (LRM, RLM, ALM) only steer
// neutral characters and stay.
bool isDirectionalControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendText(QList<ContentRun> &runs, const QString &text)
{
    const QString shown = withoutDirectionalControls(text);
    // Text made up only of directional controls yields no run.
    if (shown.isEmpty())
        return;
    // Extending the last run keeps plain text in one piece until a link or mention interrupts it.
    if (!runs.isEmpty() && runs.last().kind == ContentRun::Kind::Text)
        runs.last().text += shown;
    else
        runs.append({ContentRun::Kind::Text, shown, {}, {}, {}, {}, false});
}

void appendTextAndLinks(QList<ContentRun> &runs, QStringView text)
{
    for (const TextSegment &segment : splitLinks(text)) {
        if (!segment.url) {
            appendText(runs, segment.text);
            continue;
        }
        ContentRun link;
        link.kind = ContentRun::Kind::Link;
        link.text = withoutDirectionalControls(segment.text);
        // Taken from the parsed address, not from the text stripped above, so removing characters
        // for display does not change the target.
        link.url = outgoingAddress(*segment.url);
        runs.append(std::move(link));
    }
}

ContentRun mentionRun(const MentionToken &token, const MentionNames &names)
{
    ContentRun run;
    run.kind = ContentRun::Kind::Mention;
    run.id = token.id;
    // Tested before the ordinary role case, which would otherwise claim this id too. It counts as
    // mentioning the reader without a look at ownRoleIds.
    if (token.role && token.id == names.everyoneRoleId && !names.everyoneRoleId.isEmpty()) {
        run.mentionType = QStringLiteral("everyone");
        run.mentionsMe = true;
        // value() gives an empty name for an unknown id, so the single test below covers both a
        // missing role and a blank label.
        const MentionName name = names.roles.value(token.id);
        run.text = u'@' + withoutDirectionalControls(name.label.isEmpty() ? names.roleFallback
                                                                          : name.label);
        return run;
    }
    if (token.role) {
        run.mentionType = QStringLiteral("role");
        const auto found = names.roles.constFind(token.id);
        run.text = u'@' + withoutDirectionalControls(
                              found == names.roles.cend() ? names.roleFallback : found->label);
        if (found != names.roles.cend())
            run.colorHex = found->colorHex;
        // Independent of the lookup above: a role without a known name still counts when the
        // reader holds it.
        run.mentionsMe = names.ownRoleIds.contains(token.id);
        return run;
    }
    run.mentionType = QStringLiteral("user");
    const auto found = names.members.constFind(token.id);
    run.text = u'@' + withoutDirectionalControls(
                          found == names.members.cend() ? names.memberFallback : found->label);
    if (found != names.members.cend())
        run.colorHex = found->colorHex;
    // User ids match in either letter case, unlike the role ids above. Without an own id no user
    // mention counts as the reader's.
    run.mentionsMe =
        !names.ownUserId.isEmpty() && token.id.compare(names.ownUserId, Qt::CaseInsensitive) == 0;
    return run;
}

} // namespace

// These characters can change the order in which the text around them is displayed. The result may
// be shorter, so offsets into the input do not carry over to it.
QString withoutDirectionalControls(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionalControl(c.unicode()))
            shown.append(c);
    }
    return shown;
}

QList<ContentRun> parseContent(QStringView stored, const MentionNames &names)
{
    QList<ContentRun> runs;
    qsizetype done = 0;
    for (const MentionToken &token : findMentionTokens(stored)) {
        // An empty gap, as between two adjacent tokens, adds no run, and empty input gives an
        // empty list.
        appendTextAndLinks(runs, stored.sliced(done, token.start - done));
        runs.append(mentionRun(token, names));
        done = token.start + token.length;
    }
    appendTextAndLinks(runs, stored.sliced(done));
    return runs;
}

bool mentionsMe(const QList<ContentRun> &runs)
{
    return std::any_of(runs.cbegin(), runs.cend(),
                       [](const ContentRun &run) { return run.mentionsMe; });
}

QVariantList runsToVariant(const QList<ContentRun> &runs)
{
    QVariantList list;
    list.reserve(runs.size());
    for (const ContentRun &run : runs) {
        QString kind = QStringLiteral("text");
        if (run.kind == ContentRun::Kind::Mention)
            kind = QStringLiteral("mention");
        else if (run.kind == ContentRun::Kind::Link)
            kind = QStringLiteral("link");
        // Each map has the same keys whatever its kind; those that do not apply hold empty values,
        // so a reader need not test for them.
        list.append(QVariantMap{{QStringLiteral("kind"), kind},
                                {QStringLiteral("text"), run.text},
                                {QStringLiteral("url"), run.url},
                                {QStringLiteral("mentionType"), run.mentionType},
                                {QStringLiteral("id"), run.id},
                                {QStringLiteral("colorHex"), run.colorHex},
                                {QStringLiteral("mentionsMe"), run.mentionsMe}});
    }
    return list;
}

QString contentSummary(QStringView stored, const MentionNames &names, qsizetype limit)
{
    QString text;
    qsizetype done = 0;
    for (const MentionToken &token : findMentionTokens(stored)) {
        text += stored.sliced(done, token.start - done);
        // Uses the same label as the full view, so summary and message name a mention alike. Links
        // stay as they were typed.
        text += mentionRun(token, names).text;
        done = token.start + token.length;
    }
    text += stored.sliced(done);
    // Controls go first, so that spaces on either side of one meet and collapse into a single
    // space. The limit then applies to the finished text.
    text = withoutDirectionalControls(text).simplified();
    if (text.size() > limit)
        text.truncate(text[limit - 1].isHighSurrogate() ? limit - 1 : limit);
    return text;
}

} // namespace corvane::messaging
