/*
 * Serves canned HTTP responses to tests and keeps the requests it got. A new socket goes through
 * accept() to onReadable(), which gathers bytes in the socket's "pending" property until head and
 * body are complete, then records the request and calls respond(). The handler's plan decides
 * whether the connection closes after the body or stays open half-way. Two free functions stand
 * beside the server: one makes a certificate for listenTls(), the other takes a recorded multipart
 * body apart.
 */
#include "tests/core/net/support/LoopbackHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

namespace corvane::testing {

// When a name occurs twice the first entry wins; the others can still be read from `headers`.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The default handler answers 200 with an empty body, so a server works without setHandler().
LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_handler([](const RecordedRequest &) { return PlannedResponse{}; })
{}

LoopbackHttpServer::~LoopbackHttpServer()
{
    dropConnections();
}

// No port is given, so the system picks a free one, which port() and url() report afterwards.
bool LoopbackHttpServer::listen(const QHostAddress &address)
{
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            ++m_attempts;
            accept(socket);
        }
    });
    return m_server->listen(address);
}

bool LoopbackHttpServer::listenTls(const TlsIdentity &identity, const QHostAddress &address)
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.key);
    // The server asks the client for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    // Counting at the start of the handshake includes clients that then reject the certificate and
    // never become pending.
    connect(server.get(), &QSslServer::startedEncryptionHandshake, this, [this] { ++m_attempts; });
    // A TLS connection becomes pending only once its handshake is done.
    connect(server.get(), &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    m_tls = true;
    // The lambda above reads m_server, so the pointer has to be in place before listen() lets
    // connections in.
    m_server = std::move(server);
    return m_server->listen(address);
}

quint16 LoopbackHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl LoopbackHttpServer::url(const QString &host, const QString &path) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port()).arg(path));
}

void LoopbackHttpServer::dropConnections()
{
    // Sockets delete themselves after disconnecting, which turns their QPointer null. Since
    // abort() leads just to deleteLater(), the list does not change during the loop.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_open)) {
        if (socket)
            socket->abort();
    }
    m_open.clear();
}

void LoopbackHttpServer::accept(QTcpSocket *socket)
{
    // A pending socket belongs to its QTcpServer; taking it over ties its life to this object
    // instead.
    socket->setParent(this);
    m_open.append(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Data that came in before the connect above may give no further readyRead, so it is handled
    // at once.
    if (socket->bytesAvailable() > 0)
        onReadable(socket);
}

void LoopbackHttpServer::onReadable(QTcpSocket *socket)
{
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    socket->setProperty("pending", buffer);
    // Without the blank line the head is incomplete; the bytes stay in "pending" for the next
    // call.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    RecordedRequest request;
    const QList<QByteArray> lines = buffer.first(headerEnd).split('\n');
    const QList<QByteArray> startLine = lines.value(0).trimmed().split(' ');
    request.method = startLine.value(0);
    request.target = startLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
    }
    // A missing Content-Length reads as 0, so such a request counts as having no body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    // With the head ending at 100 and a length of 7, at least 100 + 4 + 7 = 111 bytes are needed.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.sliced(headerEnd + 4, length);
    socket->setProperty("pending", QByteArray());
    // Stops further reads, so a socket yields one request at most.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Recorded before the handler runs, so requests() already holds it there.
    m_requests.append(request);
    respond(socket, request);
}

void LoopbackHttpServer::respond(QTcpSocket *socket, const RecordedRequest &request)
{
    const PlannedResponse plan = m_handler(request);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(plan.status) + " Status\r\n";
    for (const auto &[name, value] : plan.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(plan.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // For a 6-byte body and stallAfter 2, the head announces 6 and 2 bytes follow. A value of 0
    // sends the head alone, and one above the size sends the whole body but still leaves the
    // connection open.
    if (plan.stallAfter >= 0) {
        socket->write(plan.body.first(std::min<qsizetype>(plan.stallAfter, plan.body.size())));
        return;
    }
    socket->write(plan.body);
    // Closes only after the data already written has gone out.
    socket->disconnectFromHost();
}

TlsIdentity makeSelfSignedIdentity()
{
    // The directory and both files vanish on return, so the PEM data is read into memory first.
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
    // waitForFinished() also fails when the tool cannot start, and it has to come first because
    // the exit code means nothing before the process ends.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        qWarning("openssl could not make a test certificate: %s",
                 openssl.readAllStandardError().constData());
        return TlsIdentity{QSslCertificate(), QSslKey()};
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return TlsIdentity{QSslCertificate(), QSslKey()};
    return {QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
}

// Malformed input drops the parts already read too, so a caller never gets a partial list.
QList<FormPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return {};
    // Everything behind "boundary=" (9 characters) is used, so the boundary must be the last
    // parameter and unquoted.
    const QByteArray delimiter = "--" + contentType.sliced(at + 9);
    QList<FormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos != 0)
        return {};
    // At the top of each round pos stands on a delimiter. Behind it, "--" ends the body and a line
    // break starts a part.
    while (true) {
        pos += delimiter.size();
        if (body.sliced(pos).startsWith("--\r\n"))
            return parts;
        if (!body.sliced(pos).startsWith("\r\n"))
            return {};
        pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // part's body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            return {};
        const QByteArray part = body.sliced(pos, next - pos);
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split < 0)
            return {};
        FormPart parsed;
        for (const QByteArray &line : part.first(split).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:"))
                parsed.disposition = trimmed.sliced(20).trimmed();
            else if (trimmed.toLower().startsWith("content-type:"))
                parsed.contentType = trimmed.sliced(13).trimmed();
        }
        parsed.body = part.sliced(split + 4);
        parts.append(parsed);
        // Skips that line break, which puts pos on the next delimiter again.
        pos = next + 2;
    }
}

} // namespace corvane::testing
