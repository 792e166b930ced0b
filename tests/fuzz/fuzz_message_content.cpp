// Message text comes from anyone in a channel: the content parser must take any input, and
// what it gives back must be drawable as text and only ever open web addresses.

#include "messaging/content/Links.h"
#include "messaging/content/MessageContent.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

bool hasDirectionalControl(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace corvane::messaging;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    MentionNames names;
    names.members.insert(QStringLiteral("0a0a0a0a-0000-4000-8000-00000000000a"),
                         {QStringLiteral("Ada"), QString()});
    names.ownUserId = QStringLiteral("0a0a0a0a-0000-4000-8000-00000000000a");

    const QList<ContentRun> runs = parseContent(text, names);
    for (const ContentRun &run : runs) {
        if (hasDirectionalControl(run.text))
            std::abort();
        if (run.kind == ContentRun::Kind::Link) {
            // What opens parses again as the same web address.
            const std::optional<QUrl> again = webAddress(run.url);
            if (!again || outgoingAddress(*again) != run.url)
                std::abort();
        }
        if (run.kind == ContentRun::Kind::Mention && !run.text.startsWith(u'@'))
            std::abort();
    }
    // Text runs never lose or invent plain text: without tokens and controls, the runs read
    // back as the input, links included.
    if (!text.contains(QStringLiteral("<@")) && !hasDirectionalControl(text)) {
        QString joined;
        for (const ContentRun &run : runs)
            joined += run.text;
        if (joined != text)
            std::abort();
    }
    const QString summary = contentSummary(text, names);
    if (summary.size() > 72 || summary.startsWith(u' '))
        std::abort();
    firstLink(text);
    return 0;
}
