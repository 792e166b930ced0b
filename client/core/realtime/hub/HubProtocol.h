#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::realtime {

inline constexpr char recordSeparator = '\x1e';

// One message of the JSON hub protocol. Only the fields of its type are meaningful.
struct HubMessage
{
    enum class Type
    {
        Invocation = 1,
        StreamItem = 2,
        Completion = 3,
        StreamInvocation = 4,
        CancelInvocation = 5,
        Ping = 6,
        Close = 7,
    };

    Type type = Type::Ping;
    QString invocationId; // Invocation (when a completion is wanted), Completion
    QString target;       // Invocation
    QJsonArray arguments; // Invocation
    QJsonValue result;    // Completion with a result
    bool hasResult = false;
    QString error; // Completion or Close with an error
    bool hasError = false;
    bool allowReconnect = false; // Close
};

// Why a record could not be read as a hub message.
struct HubParseError
{
    QString reason;
};

namespace hubProtocol {

QByteArray handshakeRequest();
QByteArray encodeInvocation(const QString &invocationId, const QString &target,
                            const QJsonArray &arguments);
QByteArray encodePing();
QByteArray encodeClose();

// Reads one record (without its separator). A message of a type this client does not know
// yields std::nullopt and no error: such messages are to be ignored.
std::optional<HubMessage> parseMessage(const QByteArray &record, HubParseError *error);

// Reads the handshake answer: an empty string on success, else the server's (or our) reason.
QString parseHandshakeResponse(const QByteArray &record);

} // namespace hubProtocol

// Splits a stream of text frames into records: one frame may hold several records and one
// record may span frames. Keeps the unfinished tail until its separator arrives.
class RecordFramer
{
public:
    QList<QByteArray> feed(const QByteArray &data);
    void clear() { m_pending.clear(); }
    qsizetype pendingSize() const { return m_pending.size(); }

private:
    QByteArray m_pending;
};

} // namespace corvane::realtime
