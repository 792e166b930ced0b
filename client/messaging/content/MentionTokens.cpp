/*
 * Finds the mention tokens in stored text and writes new ones. The scan jumps from one "<" to the
 * next and has tokenAt test the fixed form there. mentionToken is the reverse step, but it does
 * not check the id, so an id of another length or alphabet gives text that the scan will not
 * recognise.
 */
#include "messaging/content/MentionTokens.h"

namespace corvane::messaging {

namespace {

bool isIdCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') ||
           u == u'-';
}

// The token starting at `at`, when one does.
bool tokenAt(QStringView text, qsizetype at, MentionToken &token)
{
    if (text.size() - at < 2 || text[at] != u'<' || text[at + 1] != u'@')
        return false;
    qsizetype idStart = at + 2;
    const bool role = idStart < text.size() && text[idStart] == u'&';
    if (role)
        ++idStart;
    const qsizetype close = idStart + kMentionIdLength;
    // The id's length is fixed, so the closing position is computed, not searched for: a member
    // token takes 39 characters and a role token 40. The bound also keeps the loop below inside
    // the text.
    if (close >= text.size() || text[close] != u'>')
        return false;
    for (qsizetype i = idStart; i < close; ++i) {
        if (!isIdCharacter(text[i]))
            return false;
    }
    token = {at, close + 1 - at, role, text.mid(idStart, kMentionIdLength).toString()};
    return true;
}

} // namespace

QList<MentionToken> findMentionTokens(QStringView text)
{
    QList<MentionToken> tokens;
    for (qsizetype i = text.indexOf(u'<'); i >= 0 && i < text.size();) {
        MentionToken token;
        if (tokenAt(text, i, token)) {
            tokens.append(token);
            i = text.indexOf(u'<', token.start + token.length);
        } else {
            // Only one character is skipped, because a real token can start right after a stray
            // "<", as in "<<@".
            i = text.indexOf(u'<', i + 1);
        }
    }
    return tokens;
}

QString mentionToken(bool role, const QString &id)
{
    return (role ? QStringLiteral("<@&") : QStringLiteral("<@")) + id + u'>';
}

} // namespace corvane::messaging
