/*
 * Translates between raw bytes and hub messages, where each record is one JSON object followed by
 * a separator. Incoming chunks pass through RecordReader, which rebuilds whole records; the
 * handshake and message parsers then return either a value or the text of an error. Outgoing
 * messages are built as objects and finished by withSeparator, so encoded records can be joined
 * and sent as one text.
 */
#include "service/hub/HubCodec.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace corvane::service::hub {

// Keeps an unfinished tail in m_pending for the next call. With | as the separator, the chunks
// {"type" and :6}|{"ty give the record {"type":6} on the second call and leave {"ty waiting. False
// means a record, finished or not, has grown over the limit; records completed before it stay in
// the list.
bool RecordReader::append(QByteArrayView chunk, QList<QByteArray> &records)
{
    qsizetype start = 0;
    while (start < chunk.size()) {
        const qsizetype end = chunk.indexOf(recordSeparator, start);
        if (end < 0) {
            m_pending.append(chunk.sliced(start));
            break;
        }
        m_pending.append(chunk.sliced(start, end - start));
        // The separator is not counted, so a record of exactly m_maxRecordSize bytes passes. A
        // larger one stays in m_pending, so later calls fail as well and the reader cannot be used
        // further.
        if (m_pending.size() > m_maxRecordSize)
            return false;
        // Hands the record over and leaves an empty buffer for the next one.
        records.append(std::exchange(m_pending, {}));
        start = end + 1;
    }
    // Keeps a record whose separator never comes from growing without bound across calls.
    return m_pending.size() <= m_maxRecordSize;
}

namespace {

std::optional<QJsonObject> parseObject(const QByteArray &record)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(record, &error);
    // An array is valid JSON too, but it counts as a failure here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray withSeparator(const QJsonObject &object)
{
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    bytes.append(recordSeparator);
    return bytes;
}

// A JSON number that is a whole int, as hub message types must be.
std::optional<int> wholeNumber(const QJsonValue &value)
{
    // A number sent as a string, such as "1", is refused and not converted.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The cast drops the fraction: 1.0 stays equal and passes, while 1.5 becomes 1 and is refused.
    if (number != static_cast<double>(static_cast<int>(number)))
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

std::variant<HandshakeRequest, QString> parseHandshake(const QByteArray &record)
{
    const auto object = parseObject(record);
    if (!object)
        return QStringLiteral("The handshake request is not valid JSON.");
    const QJsonValue protocol = object->value(QLatin1String("protocol"));
    if (!protocol.isString())
        return QStringLiteral("Missing required property 'protocol'.");
    const auto version = wholeNumber(object->value(QLatin1String("version")));
    if (!version)
        return QStringLiteral("Missing required property 'version'.");
    return HandshakeRequest{protocol.toString(), *version};
}

std::optional<QString> checkHandshake(const HandshakeRequest &request)
{
    if (request.protocol != QLatin1String("json"))
        return QStringLiteral("The protocol '%1' is not supported.").arg(request.protocol);
    if (request.version != 1) {
        return QStringLiteral("The server does not support version %1 of the 'json' protocol.")
            .arg(request.version);
    }
    return std::nullopt;
}

std::variant<HubMessage, QString> parseHubMessage(const QByteArray &record)
{
    const auto object = parseObject(record);
    if (!object)
        return QStringLiteral("The message is not a valid JSON object.");
    HubMessage message;
    // The whole object is kept, so fields that are not copied out below can still be read.
    message.raw = *object;
    const auto type = wholeNumber(object->value(QLatin1String("type")));
    if (!type)
        return QStringLiteral("Missing required property 'type'.");
    // Unknown numbers are not an error here; the connection logs and skips them.
    message.type = *type;

    const QJsonValue invocationId = object->value(QLatin1String("invocationId"));
    // A missing id and a null id both leave the field unset, while a value of another type fails
    // the message.
    if (!invocationId.isUndefined() && !invocationId.isNull()) {
        if (!invocationId.isString())
            return QStringLiteral("Expected 'invocationId' to be of type String.");
        message.invocationId = invocationId.toString();
    }

    // Only the two kinds of call need a target and arguments; other types pass with both left
    // empty.
    if (message.type == int(MessageType::Invocation) ||
        message.type == int(MessageType::StreamInvocation)) {
        const QJsonValue target = object->value(QLatin1String("target"));
        if (!target.isString() || target.toString().isEmpty())
            return QStringLiteral("Missing required property 'target'.");
        message.target = target.toString();
        const QJsonValue arguments = object->value(QLatin1String("arguments"));
        // An empty array is accepted but a missing one is not, so a call without arguments still
        // has to send [].
        if (!arguments.isArray())
            return QStringLiteral("Missing required property 'arguments'.");
        message.arguments = arguments.toArray();
    }
    return message;
}

QByteArray encodeHandshakeResponse(const std::optional<QString> &error)
{
    QJsonObject object;
    // Without an error the object stays empty, and that bare {} tells the client the handshake was
    // accepted.
    if (error)
        object.insert(QLatin1String("error"), *error);
    return withSeparator(object);
}

QByteArray encodeInvocation(const QString &target, const QJsonArray &arguments)
{
    return withSeparator({{QLatin1String("type"), int(MessageType::Invocation)},
                          {QLatin1String("target"), target},
                          {QLatin1String("arguments"), arguments}});
}

QByteArray encodeCompletion(const QString &invocationId, const std::optional<QJsonValue> &result,
                            const std::optional<QString> &error)
{
    QJsonObject object{{QLatin1String("type"), int(MessageType::Completion)},
                       {QLatin1String("invocationId"), invocationId}};
    // An error takes precedence, so a record never carries both fields. With neither, the
    // completion only says that the call has finished.
    if (error)
        object.insert(QLatin1String("error"), *error);
    else if (result)
        object.insert(QLatin1String("result"), *result);
    return withSeparator(object);
}

QByteArray encodePing()
{
    return withSeparator({{QLatin1String("type"), int(MessageType::Ping)}});
}

QByteArray encodeClose(const std::optional<QString> &error, bool allowReconnect)
{
    QJsonObject object{{QLatin1String("type"), int(MessageType::Close)}};
    if (error)
        object.insert(QLatin1String("error"), *error);
    // Written only when true; leaving it out stands for false.
    if (allowReconnect)
        object.insert(QLatin1String("allowReconnect"), true);
    return withSeparator(object);
}

} // namespace corvane::service::hub
