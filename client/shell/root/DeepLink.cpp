#include "shell/root/DeepLink.h"

#include <QUrl>
#include <QUrlQuery>

namespace corvane::shell {

namespace {

std::optional<QString> codeOf(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Links come from web pages, which encode a blank in a query as "+".
std::optional<QString> queryCode(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    QString value = query.queryItemValue(key, QUrl::FullyEncoded);
    value.replace(u'+', u' ');
    return codeOf(QUrl::fromPercentEncoding(value.toUtf8()));
}

} // namespace

LaunchCodes parseDeepLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"corvane", Qt::CaseInsensitive) != 0)
        return {};

    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (host == u"auth") {
        const QUrlQuery query(url);
        return {queryCode(query, QStringLiteral("code")),
                queryCode(query, QStringLiteral("invite"))};
    }
    if (host == u"invite") {
        // Decoded as the query's codes are: QUrl's own decoding turns some valid UTF-8 (the
        // noncharacters) into U+FFFD, and the same code must read the same in both link forms.
        const QString path = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
        qsizetype slashes = 0;
        while (slashes < path.size() && path.at(slashes) == u'/')
            ++slashes;
        return {std::nullopt, codeOf(path.mid(slashes))};
    }
    return {};
}

} // namespace corvane::shell
