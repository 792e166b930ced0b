/*
 * Converts links to and from the one-line JSON message passed between two instances. Encoding ends
 * with a line break that marks the end of the message; decoding accepts the whole array or
 * nothing.
 */
#include "host/links/HandOffMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::host {

QByteArray encodeHandOff(const QStringList &links)
{
    QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact);
    // Compact JSON contains no raw line breaks, as those inside texts are escaped, so this one can
    // only be the end.
    message.append('\n');
    return message;
}

std::optional<QStringList> decodeHandOff(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList links;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        links.append(value.toString());
    }
    return links;
}

} // namespace corvane::host
