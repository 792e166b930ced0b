#pragma once

#include "service/http/HttpServer.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace corvane::service::http {

// One client connection. Requests are handled one at a time in arrival order; reading pauses
// while an answer is pending, which keeps pipelined answers in order.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);
    ~HttpConnection() override;

    void respond(quint64 sequence, HttpResponse response);
    // A route's answer: it leaves when the server's answer gate lets it.
    void answer(quint64 sequence, HttpResponse response);
    bool isWaitingFor(quint64 sequence) const { return m_waiting && sequence == m_sequence; }

private:
    void processInput();
    bool tryStartRequest();
    void finishBody();
    void dispatch();
    void handle(const HttpServer::Route &route, const HttpRequest &request, quint64 sequence);
    void writeResponse(const HttpResponse &response, bool closeAfter);
    void failAndClose(int status, const QString &message);
    void lingerAndClose();

    QTcpSocket *m_socket;
    QPointer<HttpServer> m_server;
    QTimer m_idleTimer;
    HttpRequest m_request;
    const HttpServer::Route *m_route = nullptr;
    qint64 m_bodyLength = -1; // -1: no request in progress
    bool m_waiting = false;
    bool m_wrongMethod = false;
    bool m_keepAlive = true;
    bool m_closing = false;
    quint64 m_sequence = 0;
};

} // namespace corvane::service::http
