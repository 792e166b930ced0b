/*
 * Drives a real HttpServer over loopback sockets and checks the bytes that come back: routing,
 * captures, limits, malformed requests, pipelining, WebSocket handover and a port already in use.
 * Each case starts with a fresh server from init, and the plain HTTP tests send literal request
 * text through exchange, which uses Content-Length to tell when the expected answers are in.
 * Client and server share one thread, so every wait has to keep the event loop turning.
 */
#include "service/http/HttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace corvane::service::http;

namespace {

// Sends raw bytes and reads until the server closes or a full answer with its body is in.
QByteArray exchange(quint16 port, const QByteArray &bytes, int answers = 1)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The server runs on this thread, so wait by spinning the event loop, never by blocking.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    socket.write(bytes);
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Walks the answers from the start on each call, since received may hold several back to back.
    // A head of 80 bytes with Content-Length 5 is complete at 80 + 4 + 5 = 89 bytes.
    auto complete = [&] {
        int found = 0;
        qsizetype position = 0;
        while (found < answers) {
            const qsizetype headEnd = received.indexOf("\r\n\r\n", position);
            if (headEnd < 0)
                return false;
            const QByteArray head = received.mid(position, headEnd - position).toLower();
            const qsizetype lengthAt = head.indexOf("content-length: ");
            qint64 length = 0;
            // 16 is the length of "content-length: ". When this is the last header, head has no
            // line break after it, so the count goes negative and mid returns the rest. Without
            // the header the body counts as empty.
            if (lengthAt >= 0)
                length = head.mid(lengthAt + 16, head.indexOf("\r\n", lengthAt) - lengthAt - 16)
                             .toLongLong();
            if (received.size() < headEnd + 4 + length)
                return false;
            position = headEnd + 4 + length;
            ++found;
        }
        return true;
    };
    while (timer.elapsed() < 10000 && !complete()) {
        // A closed connection may still have bytes to read, so stop early only when the socket is
        // both disconnected and drained.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        QTest::qWait(5);
        received += socket.readAll();
    }
    return received;
}

int statusOf(const QByteArray &answer)
{
    // The status follows the nine characters of "HTTP/1.1 ". An empty answer gives 0, which equals
    // none of the expected statuses.
    return answer.mid(9, 3).toInt();
}

} // namespace

// Qt Test runs init before each test slot and before each row of a data-driven one, so no routes
// or connections carry over between cases.
class TestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<HttpServer>();
        m_server->setLimits({1024, 64, 60'000});
        m_server->route("GET", QStringLiteral("/items/{id}"), [](const HttpRequest &request) {
            return HttpResponse::json(
                QJsonObject{{QStringLiteral("id"), request.param(QStringLiteral("id"))},
                            {QStringLiteral("q"), request.queryValue(QStringLiteral("q"))}});
        });
        // /items/{id} matches this path too and is registered first, so the "literal wins" row
        // shows that a literal segment beats a capture even when it comes later.
        m_server->route("GET", QStringLiteral("/items/me"), [](const HttpRequest &) {
            return HttpResponse::json(QJsonObject{{QStringLiteral("me"), true}});
        });
        m_server->route("POST", QStringLiteral("/echo"), [](const HttpRequest &request) {
            return HttpResponse::bytes(200, request.body, "application/octet-stream");
        });
        m_server->route(
            "POST", QStringLiteral("/big"),
            [](const HttpRequest &request) {
                return HttpResponse::json(
                    QJsonObject{{QStringLiteral("size"), request.body.size()}});
            },
            RouteOptions{4096});
        m_server->route("GET", QStringLiteral("/files/{key...}"), [](const HttpRequest &request) {
            return HttpResponse::bytes(200, request.param(QStringLiteral("key")).toUtf8(),
                                       "text/plain");
        });
        // The handler returns with nothing sent; the timer's lambda keeps its own copy of the
        // responder and answers 50 ms later.
        m_server->routeAsync("GET", QStringLiteral("/slow"),
                             [](const HttpRequest &, HttpResponder responder) {
                                 QTimer::singleShot(50, [responder] {
                                     responder.send(HttpResponse::bytes(200, "slow", "text/plain"));
                                 });
                             });
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
        QVERIFY(m_server->serverPort() != 0);
    }

    void routesAndCaptures_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bodyContains");
        // The encoded slash must not split the path, so id is a/b, and the plus in the query
        // becomes a space. QJsonObject keeps its keys sorted, which puts id before q in the
        // expected text.
        QTest::newRow("capture") << QByteArray("GET /items/a%2Fb?q=x+y HTTP/1.1\r\nHost: h\r\n\r\n")
                                 << 200 << QByteArray(R"({"id":"a/b","q":"x y"})");
        QTest::newRow("literal wins")
            << QByteArray("GET /items/me HTTP/1.1\r\n\r\n") << 200 << QByteArray(R"("me":true)");
        QTest::newRow("rest of path") << QByteArray("GET /files/a/b/c.png HTTP/1.1\r\n\r\n") << 200
                                      << QByteArray("a/b/c.png");
        QTest::newRow("unknown route")
            << QByteArray("GET /nowhere HTTP/1.1\r\n\r\n") << 404 << QByteArray("message");
        // /echo exists for POST, hence 405 and not 404. An empty last column is contained in any
        // answer, so such rows check the status alone.
        QTest::newRow("wrong method")
            << QByteArray("DELETE /echo HTTP/1.1\r\n\r\n") << 405 << QByteArray();
        QTest::newRow("echo body")
            << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 200
            << QByteArray("hello");
        // Only the head is sent. The announced 65 bytes are one over the limit of 64, and the
        // refusal has to come without waiting for the body.
        QTest::newRow("body over limit")
            << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 65\r\n\r\n") << 413
            << QByteArray();
        // 100 bytes are past the server's 64 but within the 4096 given to /big, so the route's own
        // limit must be the one applied.
        QTest::newRow("route limit")
            << QByteArray("POST /big HTTP/1.1\r\nContent-Length: 100\r\n\r\n" +
                          QByteArray(100, 'x'))
            << 200 << QByteArray(R"({"size":100})");
        QTest::newRow("bad request line") << QByteArray("GARBAGE\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("bad version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("bad header")
            << QByteArray("GET /items/me HTTP/1.1\r\nNoColon\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("bad length")
            << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: -3\r\n\r\n") << 400
            << QByteArray();
        // Two different lengths leave it unclear where the body ends and the next request begins,
        // so neither is picked.
        QTest::newRow("conflicting lengths")
            << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
            << 400 << QByteArray();
        QTest::newRow("chunked refused")
            << QByteArray("POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << 411 << QByteArray();
        QTest::newRow("headers too large")
            << QByteArray("GET /items/me HTTP/1.1\r\nX: " + QByteArray(2000, 'a') + "\r\n\r\n")
            << 431 << QByteArray();
        QTest::newRow("async") << QByteArray("GET /slow HTTP/1.1\r\n\r\n") << 200
                               << QByteArray("slow");
    }

    void routesAndCaptures()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, bodyContains);
        const QByteArray answer = exchange(m_server->serverPort(), request);
        QCOMPARE(statusOf(answer), status);
        QVERIFY2(answer.contains(bodyContains), answer.constData());
    }

    void keepAliveAnswersPipelinedRequestsInOrder()
    {
        // All three requests go out in one write, and Content-Length: 3 is what separates abc from
        // the GET behind it. The first answer takes 50 ms while the other handlers answer at once,
        // so sending answers as they become ready would break the order.
        const QByteArray answer =
            exchange(m_server->serverPort(),
                     "GET /slow HTTP/1.1\r\n\r\nPOST /echo HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
                     "GET /items/me HTTP/1.1\r\nConnection: close\r\n\r\n",
                     3);
        const qsizetype slow = answer.indexOf("slow");
        const qsizetype echo = answer.indexOf("abc");
        const qsizetype me = answer.indexOf("\"me\"");
        // indexOf gives -1 for missing text, so this chain also fails when one of the answers is
        // absent.
        QVERIFY2(slow > 0 && echo > slow && me > echo, answer.constData());
        QVERIFY(answer.contains("Connection: close"));
    }

    void webSocketUpgradeIsHandedOverUnread()
    {
        QWebSocketServer sockets(QStringLiteral("test"), QWebSocketServer::NonSecureMode);
        QString capturedRoom;
        m_server->webSocketRoute(QStringLiteral("/hubs/{room}"),
                                 [&](QTcpSocket *socket, const HttpRequest &request) {
                                     capturedRoom = request.param(QStringLiteral("room"));
                                     // handleConnection does the handshake itself and reads the
                                     // upgrade request from the socket, so HttpServer must leave
                                     // those bytes there even though it has parsed them for the
                                     // route.
                                     sockets.handleConnection(socket);
                                 });
        QWebSocket *serverSide = nullptr;
        connect(&sockets, &QWebSocketServer::newConnection, this, [&] {
            serverSide = sockets.nextPendingConnection();
            connect(serverSide, &QWebSocket::textMessageReceived, serverSide,
                    [serverSide](const QString &text) {
                        serverSide->sendTextMessage(text + QStringLiteral("!"));
                    });
        });
        QWebSocket client;
        QSignalSpy echoed(&client, &QWebSocket::textMessageReceived);
        // Text can go out only after the handshake, so the message waits for connected.
        connect(&client, &QWebSocket::connected, &client,
                [&] { client.sendTextMessage(QStringLiteral("hi")); });
        client.open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/hubs/chat").arg(m_server->serverPort())));
        QVERIFY(echoed.wait(5000));
        QCOMPARE(echoed.first().first().toString(), QStringLiteral("hi!"));
        QCOMPARE(capturedRoom, QStringLiteral("chat"));
        client.close();
        // The connection is a child of sockets, which frees it if a check above returns early;
        // deleting it here first also removes it from its parent.
        delete serverSide;
    }

    void busyPortIsReported()
    {
        HttpServer other;
        // The server from init still holds this port.
        QVERIFY(!other.listen(QHostAddress::LocalHost, m_server->serverPort()));
        QVERIFY(!other.errorString().isEmpty());
    }

private:
    std::unique_ptr<HttpServer> m_server;
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
