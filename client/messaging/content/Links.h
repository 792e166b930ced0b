#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace corvane::messaging {

// Where a typed web address was found: "http://" or "https://" at a word boundary, up to the
// first whitespace or "<".
struct LinkCandidate
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// A candidate with the punctuation that ends a sentence taken off: `link` is what is shown and
// opened, `tail` the characters removed from its end (plain text again). `url` is set only
// when the link is a web address that may leave the app.
struct CleanedLink
{
    QString link;
    QString tail;
    std::optional<QUrl> url;
};

QList<LinkCandidate> findLinkCandidates(QStringView text);
CleanedLink cleanLinkCandidate(const QString &candidate);

// The address when `text` parses as an absolute http or https address with a host; nothing
// else may be opened outside the app.
std::optional<QUrl> webAddress(const QString &text);

// A piece of plain text, or a link with the address that opens it.
struct TextSegment
{
    QString text;
    std::optional<QUrl> url;

    friend bool operator==(const TextSegment &, const TextSegment &) = default;
};
QList<TextSegment> splitLinks(QStringView text);

// The first link of a text (for its preview); none without one.
std::optional<QUrl> firstLink(QStringView text);

// The host name without a leading "www." in any case; empty when the address does not parse.
QString displayHost(const QUrl &url);

// The text of the address that leaves the app: the parsed address written out again, every
// character outside the address grammar percent-encoded, so what opens is what was shown.
QString outgoingAddress(const QUrl &url);

} // namespace corvane::messaging
