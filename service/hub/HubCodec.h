#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace corvane::service::hub {

// The JSON hub protocol: records end with 0x1E; the first record of a connection is the
// handshake, every later one a hub message identified by its numeric "type".
inline constexpr char recordSeparator = '\x1e';

enum class MessageType
{
    Invocation = 1,
    StreamItem = 2,
    Completion = 3,
    StreamInvocation = 4,
    CancelInvocation = 5,
    Ping = 6,
    Close = 7,
};

// Splits a byte stream into records. A record may arrive in pieces and one chunk may carry
// several; the unfinished tail is kept for the next chunk, up to a size limit so that a peer
// cannot make the server buffer without end.
class RecordReader
{
public:
    explicit RecordReader(qsizetype maxRecordSize)
        : m_maxRecordSize(maxRecordSize)
    {}

    // Appends a chunk and moves every completed record to `records`. False when a record
    // grows past the limit; the reader is then unusable and the connection must end.
    bool append(QByteArrayView chunk, QList<QByteArray> &records);
    bool hasPartialRecord() const { return !m_pending.isEmpty(); }

private:
    qsizetype m_maxRecordSize;
    QByteArray m_pending;
};

struct HandshakeRequest
{
    QString protocol;
    int version = 0;
};

// The handshake record, or the error text sent back before closing.
std::variant<HandshakeRequest, QString> parseHandshake(const QByteArray &record);
// Nothing when the protocol and version are ones this server speaks, else the refusal text.
std::optional<QString> checkHandshake(const HandshakeRequest &request);

struct HubMessage
{
    int type = 0;
    std::optional<QString> invocationId;
    QString target;
    QJsonArray arguments;
    QJsonObject raw;
};

// One hub message, or a text describing why the record is not one. Unknown types parse
// (the caller ignores them); a known type with missing or mistyped fields does not.
std::variant<HubMessage, QString> parseHubMessage(const QByteArray &record);

// Encoders; every result already ends with the record separator.
QByteArray encodeHandshakeResponse(const std::optional<QString> &error);
QByteArray encodeInvocation(const QString &target, const QJsonArray &arguments);
QByteArray encodeCompletion(const QString &invocationId, const std::optional<QJsonValue> &result,
                            const std::optional<QString> &error);
QByteArray encodePing();
QByteArray encodeClose(const std::optional<QString> &error, bool allowReconnect);

} // namespace corvane::service::hub
