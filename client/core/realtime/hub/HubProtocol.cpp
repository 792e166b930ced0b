/*
 * Builds the outgoing records of the JSON hub protocol and cuts and decodes the incoming ones.
 * Received bytes go through RecordFramer::feed, which hands back complete records without their
 * separator; the handshake answer is then read by parseHandshakeResponse and hub messages by
 * parseMessage, each taking exactly one JSON text. The encoders all end in one helper, so outgoing
 * framing is decided in a single place. Only the framer keeps state between calls.
 */
#include "realtime/hub/HubProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace corvane::realtime {
namespace {

// JSON escapes control characters inside strings, so the separator byte cannot occur within the
// serialized text and marks the end of the record without ambiguity.
QByteArray record(const QJsonObject &object)
{
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    bytes.append(recordSeparator);
    return bytes;
}

} // namespace

namespace hubProtocol {

QByteArray handshakeRequest()
{
    return record(QJsonObject{{QStringLiteral("protocol"), QStringLiteral("json")},
                              {QStringLiteral("version"), 1}});
}

QByteArray encodeInvocation(const QString &invocationId, const QString &target,
                            const QJsonArray &arguments)
{
    QJsonObject object{{QStringLiteral("type"), int(HubMessage::Type::Invocation)},
                       {QStringLiteral("target"), target},
                       {QStringLiteral("arguments"), arguments}};
    // Without an id the key is left out entirely, which tells the server that no completion is
    // wanted.
    if (!invocationId.isEmpty())
        object.insert(QStringLiteral("invocationId"), invocationId);
    return record(object);
}

QByteArray encodePing()
{
    return record(QJsonObject{{QStringLiteral("type"), int(HubMessage::Type::Ping)}});
}

QByteArray encodeClose()
{
    return record(QJsonObject{{QStringLiteral("type"), int(HubMessage::Type::Close)}});
}

// Malformed records and ignorable ones both give std::nullopt; the caller tells them apart by the
// reason, which is filled for the first and cleared for the second. Success leaves the error
// untouched, so an old reason may still be in it. A null error pointer is accepted.
std::optional<HubMessage> parseMessage(const QByteArray &record, HubParseError *error)
{
    auto fail = [error](QString reason) -> std::optional<HubMessage> {
        if (error)
            error->reason = std::move(reason);
        return std::nullopt;
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(record, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("invalid JSON: ") + parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("message is not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue typeValue = object.value(QStringLiteral("type"));
    if (!typeValue.isDouble())
        return fail(QStringLiteral("message has no numeric type"));

    HubMessage message;
    // toInt() yields 0 for a number that is not whole, so a type of 1.5 lands in the default
    // branch and is ignored rather than read as an invocation.
    switch (typeValue.toInt()) {
    case int(HubMessage::Type::Invocation): {
        const QJsonValue target = object.value(QStringLiteral("target"));
        if (!target.isString())
            return fail(QStringLiteral("invocation without a target"));
        const QJsonValue arguments = object.value(QStringLiteral("arguments"));
        // Absent arguments pass and become an empty list through toArray(), while an explicit null
        // is rejected.
        if (!arguments.isUndefined() && !arguments.isArray())
            return fail(QStringLiteral("invocation arguments are not a list"));
        message.type = HubMessage::Type::Invocation;
        message.target = target.toString();
        message.arguments = arguments.toArray();
        message.invocationId = object.value(QStringLiteral("invocationId")).toString();
        return message;
    }
    case int(HubMessage::Type::Completion): {
        const QJsonValue id = object.value(QStringLiteral("invocationId"));
        if (!id.isString())
            return fail(QStringLiteral("completion without an invocation id"));
        message.type = HubMessage::Type::Completion;
        message.invocationId = id.toString();
        const QJsonValue errorValue = object.value(QStringLiteral("error"));
        // A null error counts as none. Any other value that is not text, such as an object, still
        // marks the call as failed, with a generic text, so the failure is not lost.
        if (!errorValue.isUndefined() && !errorValue.isNull()) {
            message.hasError = true;
            message.error = errorValue.isString() ? errorValue.toString()
                                                  : QStringLiteral("Invocation failed.");
        }
        // Tests for the key, not the value: a result of null is still a result and differs from a
        // completion that carries none.
        if (object.contains(QStringLiteral("result"))) {
            message.hasResult = true;
            message.result = object.value(QStringLiteral("result"));
        }
        return message;
    }
    case int(HubMessage::Type::Ping):
        message.type = HubMessage::Type::Ping;
        return message;
    case int(HubMessage::Type::Close): {
        message.type = HubMessage::Type::Close;
        const QJsonValue errorValue = object.value(QStringLiteral("error"));
        if (errorValue.isString()) {
            message.hasError = true;
            message.error = errorValue.toString();
        }
        // Reconnecting needs an explicit true; an absent or non-boolean value reads as false.
        message.allowReconnect = object.value(QStringLiteral("allowReconnect")).toBool(false);
        return message;
    }
    default:
        // Stream items, acks and types from newer protocol versions: ignored by design.
        if (error)
            error->reason.clear();
        return std::nullopt;
    }
}

QString parseHandshakeResponse(const QByteArray &record)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(record, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("The handshake answer is not a JSON object.");
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    if (error.isString())
        return QStringLiteral("Server returned handshake error: ") + error.toString();
    return {};
}

} // namespace hubProtocol

// With "ab" pending, feeding "c", a separator and "d" returns the one record "abc" and leaves "d"
// pending for the next call.
QList<QByteArray> RecordFramer::feed(const QByteArray &data)
{
    m_pending.append(data);
    QList<QByteArray> records;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_pending.indexOf(recordSeparator, start);
        if (end < 0)
            break;
        // Two separators in a row produce an empty record, which is returned like the others.
        records.append(m_pending.mid(start, end - start));
        start = end + 1;
    }
    // start is one past the last separator found, or 0 if there was none, in which case the whole
    // buffer stays.
    m_pending.remove(0, start);
    return records;
}

} // namespace corvane::realtime
