#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace corvane::test {

// One request as it arrived on the wire.
struct RecordedRequest
{
    int id = 0;
    QByteArray method;
    QString path; // percent-decoded
    QByteArray rawTarget;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
    QJsonValue json() const; // the body as JSON; Undefined when it is not JSON
};

// What the server answers. `raw`, when set, is written verbatim and the connection closed,
// for answers no well-behaved server would give (cut bodies, broken status lines).
struct ScriptedResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> raw;

    static ScriptedResponse json(int status, const QJsonValue &body);
    static ScriptedResponse text(int status, const QByteArray &body,
                                 const QByteArray &contentType = "application/json");
    static ScriptedResponse rawBytes(const QByteArray &bytes);
};

// A small HTTP/1.1 server on loopback that answers by script: a handler decides each answer,
// or holds the request (returns none) until the test answers it with respond(). Keeps every
// request it saw, and notices when a client drops a connection whose request is unanswered.
class ScriptedHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<std::optional<ScriptedResponse>(const RecordedRequest &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    bool listen(); // 127.0.0.1 on a free port
    QUrl origin() const;

    // Without a handler every request is answered 404.
    void setHandler(Handler handler);
    // Answers a request the handler held.
    void respond(int requestId, const ScriptedResponse &response);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    QList<int> heldRequests() const;
    bool wasAborted(int requestId) const { return m_aborted.contains(requestId); }

signals:
    void requestReceived(int requestId);
    void requestAborted(int requestId);

private:
    struct Connection
    {
        QByteArray buffer;
        int heldRequest = 0;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onDisconnected(QTcpSocket *socket);
    bool parseOne(QTcpSocket *socket, Connection &connection);
    void write(QTcpSocket *socket, const ScriptedResponse &response);

    QTcpServer *m_server;
    Handler m_handler;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<int, QTcpSocket *> m_held;
    QList<RecordedRequest> m_requests;
    QList<int> m_aborted;
    int m_nextId = 1;
};

} // namespace corvane::test
