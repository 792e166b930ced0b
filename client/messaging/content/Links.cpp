/*
 * Finds web addresses in free text and decides which of them count as links. A scan marks each
 * stretch that begins with a scheme, cleaning takes sentence punctuation off its end, and
 * webAddress then accepts or refuses the rest. splitLinks and firstLink both follow this path, so
 * the link chosen for a preview is also the first one that splitting the same text yields.
 */
#include "messaging/content/Links.h"

namespace corvane::messaging {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool startsWithScheme(QStringView text, qsizetype at, qsizetype &schemeLength)
{
    for (const QLatin1StringView scheme :
         {QLatin1StringView("https://"), QLatin1StringView("http://")}) {
        if (text.sliced(at).startsWith(scheme, Qt::CaseInsensitive)) {
            schemeLength = scheme.size();
            return true;
        }
    }
    return false;
}

bool isTrailingPunctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u'!' || c == u'?' || c == u';' || c == u':';
}

} // namespace

QList<LinkCandidate> findLinkCandidates(QStringView text)
{
    QList<LinkCandidate> candidates;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype h = text.indexOf(u'h', i, Qt::CaseInsensitive);
        if (h < 0)
            break;
        qsizetype schemeLength = 0;
        if ((h > 0 && isWordCharacter(text[h - 1])) || !startsWithScheme(text, h, schemeLength)) {
            i = h + 1;
            continue;
        }
        qsizetype end = h + schemeLength;
        while (end < text.size() && !text[end].isSpace() && text[end] != u'<')
            ++end;
        candidates.append({h, end - h});
        i = end;
    }
    return candidates;
}

CleanedLink cleanLinkCandidate(const QString &candidate)
{
    QString link = candidate.trimmed();
    qsizetype keep = link.size();
    while (keep > 0 && isTrailingPunctuation(link[keep - 1]))
        --keep;
    qsizetype open = 0;
    qsizetype close = 0;
    for (qsizetype i = 0; i < keep; ++i) {
        open += link[i] == u'(';
        close += link[i] == u')';
    }
    while (keep > 0 && link[keep - 1] == u')' && close > open) {
        --keep;
        --close;
    }
    CleanedLink cleaned;
    cleaned.tail = link.sliced(keep);
    link.truncate(keep);
    cleaned.url = webAddress(link);
    cleaned.link = std::move(link);
    return cleaned;
}

std::optional<QUrl> webAddress(const QString &text)
{
    // Strict mode refuses malformed input instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QList<TextSegment> splitLinks(QStringView text)
{
    QList<TextSegment> segments;
    const auto appendText = [&segments](QStringView piece) {
        if (piece.isEmpty())
            return;
        // Joins neighbouring plain pieces, so a link's tail and the words after it form one
        // segment and two text segments never stand side by side.
        if (!segments.isEmpty() && !segments.last().url)
            segments.last().text += piece;
        else
            segments.append({piece.toString(), std::nullopt});
    };
    qsizetype done = 0;
    for (const LinkCandidate &candidate : findLinkCandidates(text)) {
        appendText(text.sliced(done, candidate.start - done));
        const QString raw = text.sliced(candidate.start, candidate.length).toString();
        CleanedLink cleaned = cleanLinkCandidate(raw);
        if (cleaned.url) {
            segments.append({cleaned.link, cleaned.url});
            appendText(cleaned.tail);
        } else {
            // The untouched stretch goes back as text, so the segments joined together still give
            // the input.
            appendText(raw);
        }
        done = candidate.start + candidate.length;
    }
    appendText(text.sliced(done));
    return segments;
}

std::optional<QUrl> firstLink(QStringView text)
{
    for (const LinkCandidate &candidate : findLinkCandidates(text)) {
        CleanedLink cleaned =
            cleanLinkCandidate(text.sliced(candidate.start, candidate.length).toString());
        // A candidate that fails the check is passed over, so a later valid address can still be
        // the first link.
        if (cleaned.url)
            return cleaned.url;
    }
    return std::nullopt;
}

QString displayHost(const QUrl &url)
{
    QString host = url.host();
    if (host.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        host.remove(0, 4);
    return host;
}

QString outgoingAddress(const QUrl &url)
{
    // The fully encoded form is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

} // namespace corvane::messaging
