/*
 * Converts message text between its stored form, which holds mention tokens, and its written form,
 * which holds "@" labels with a list of spans beside them. The spans carry the id and type that a
 * visible label cannot give back, so encoding works from them alone. Their positions are offsets
 * into the written text, which means each edit has to go through spansAfterEdit or insertMention
 * before the text is encoded again.
 */
#include "messaging/composer/MentionText.h"

#include "messaging/content/MentionTokens.h"

#include <algorithm>

namespace corvane::messaging {

MentionText decodeMentions(QStringView stored, const MentionNames &names)
{
    MentionText out;
    qsizetype from = 0;
    for (const MentionToken &token : findMentionTokens(stored)) {
        out.text += stored.sliced(from, token.start - from);
        QString label;
        if (token.role) {
            const auto role = names.roles.constFind(token.id);
            label = role != names.roles.cend() ? role->label : names.roleFallback;
        } else {
            const auto member = names.members.constFind(token.id);
            label = member != names.members.cend() ? member->label : names.memberFallback;
        }
        // Measured in the output, since labels and tokens differ in length. For "hi " followed by
        // a token labelled "Ann" the span runs from 3 to 7: it covers the "@", which the stored
        // label leaves out.
        const qsizetype start = out.text.size();
        out.text += u'@' + label;
        out.spans.append({token.id, token.role ? QStringLiteral("role") : QStringLiteral("user"),
                          label, start, out.text.size()});
        from = token.start + token.length;
    }
    out.text += stored.sliced(from);
    return out;
}

QString encodeMentions(const MentionText &written)
{
    if (written.spans.isEmpty())
        return written.text;
    QList<MentionSpan> spans = written.spans;
    // The loop copies the gap between one span and the next, which needs ascending starts; the
    // caller's list may be in another order.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const MentionSpan &a, const MentionSpan &b) { return a.start < b.start; });
    QString out;
    qsizetype from = 0;
    for (const MentionSpan &span : spans) {
        // `from` is not advanced for a skipped span, so its characters are copied with the next
        // gap. The check also keeps the slices below within the text.
        if (span.start < from || span.end > written.text.size() || span.start > span.end)
            continue;
        out += QStringView(written.text).sliced(from, span.start - from);
        out += mentionToken(span.type == QLatin1String("role"), span.id);
        from = span.end;
    }
    out += QStringView(written.text).sliced(from);
    return out;
}

QList<MentionSpan> spansAfterEdit(const QString &before, const QString &after,
                                  const QList<MentionSpan> &spans)
{
    if (before == after || spans.isEmpty())
        return spans;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Capped by what the prefix left over, so that no character counts twice. From "aa" to "aaa"
    // the prefix is 2 and the suffix 0: one character inserted at 2.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype changeEnd = before.size() - suffix;
    const qsizetype shift = after.size() - before.size();
    QList<MentionSpan> kept;
    for (MentionSpan span : spans) {
        // For a pure insertion `prefix` equals `changeEnd`: a span ending there stays and one
        // starting there moves. Putting "hi " before "@Ann x" gives changeEnd 0 and shift 3, so
        // the span 0 to 4 becomes 3 to 7.
        if (span.end <= prefix) {
            kept.append(span);
        } else if (span.start >= changeEnd) {
            span.start += shift;
            span.end += shift;
            kept.append(span);
        }
    }
    return kept;
}

MentionInsertion insertMention(const MentionText &written, const MentionQuery &query,
                               qsizetype caret, const MentionSuggestion &item)
{
    const qsizetype start = query.start;
    // A caret before the query replaces nothing and one past the text is pulled back. The query's
    // start must not lie beyond the text, as std::clamp needs ordered bounds.
    const qsizetype end = std::clamp<qsizetype>(caret, start, written.text.size());
    const QString label = u'@' + item.label;
    const QString inserted = label + u' ';
    MentionInsertion out;
    out.written.text = written.text.left(start) + inserted + written.text.mid(end);
    // Replacing "@an" with "@Anna " shifts what follows by 6 - 3 = 3.
    const qsizetype shift = inserted.size() - (end - start);
    for (MentionSpan span : written.spans) {
        if (span.end <= start) {
            out.written.spans.append(span);
        } else if (span.start >= end) {
            span.start += shift;
            span.end += shift;
            out.written.spans.append(span);
        }
    }
    // The span ends before the added space, so text typed after that space leaves the mention
    // intact.
    out.written.spans.append({item.id, item.type, item.label, start, start + label.size()});
    std::stable_sort(out.written.spans.begin(), out.written.spans.end(),
                     [](const MentionSpan &a, const MentionSpan &b) { return a.start < b.start; });
    out.caret = start + inserted.size();
    return out;
}

} // namespace corvane::messaging
