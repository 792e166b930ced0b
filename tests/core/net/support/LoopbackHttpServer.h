#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

namespace corvane::testing {

// One request as it arrived on the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
};

// How the server answers one request.
struct PlannedResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // With a value, only this many body bytes are sent after a Content-Length that announces the
    // whole body; the connection then stays open until dropConnections() (a stalled, then cut
    // download).
    qint64 stallAfter = -1;
};

struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
};

// A small HTTP/1.1 server over real loopback sockets, plain or TLS, that records what it
// receives and answers from a handler. Each connection carries one request.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<PlannedResponse(const RecordedRequest &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    bool listenTls(const TlsIdentity &identity,
                   const QHostAddress &address = QHostAddress::LocalHost);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    quint16 port() const;
    // A URL to this server under the given host text (e.g. "LOCALHOST", "[::1]").
    QUrl url(const QString &host, const QString &path = QStringLiteral("/")) const;

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int connectionAttempts() const { return m_attempts; }
    // Closes every open connection now (ends a stalled response early).
    void dropConnections();

private:
    void accept(QTcpSocket *socket);
    void onReadable(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const RecordedRequest &request);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_open;
    int m_attempts = 0;
};

// A fresh self-signed certificate for localhost, 127.0.0.1 and ::1, made with the openssl tool.
// Returns a null identity (and says why through qWarning) when the tool is missing.
TlsIdentity makeSelfSignedIdentity();

// A multipart/form-data part as a test reads it back.
struct FormPart
{
    QByteArray disposition;
    QByteArray contentType; // empty when the part had no Content-Type header
    QByteArray body;
};

// Splits a multipart body by the boundary of `contentType`; empty on malformed input.
QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace corvane::testing
