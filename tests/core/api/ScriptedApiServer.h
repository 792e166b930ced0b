#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class QTcpSocket;

namespace corvane::test {

// A small HTTP/1.1 server on loopback that records every request and answers from a script,
// one reply per request in order. It stands in for the service where the test needs exact
// control of the bytes on the wire (malformed answers, requests that never get an answer).
class ScriptedApiServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent on the request line: path plus "?" query, still encoded
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        QByteArray path() const;
        QByteArray query() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body = {};
        QByteArray contentType = "application/json";
        bool hold = false; // never answer; the connection stays open until the client drops it
    };

    explicit ScriptedApiServer(QObject *parent = nullptr);
    ~ScriptedApiServer() override;

    bool start();
    QUrl origin() const;

    void enqueue(Reply reply);
    void enqueueJson(int status, const QByteArray &json);

    // Answers the index-th request that was held (in the order they arrived).
    void answerHeld(int index, const Reply &reply);
    int heldCount() const { return int(m_heldSockets.size()); }

    const QList<Request> &requests() const { return m_requests; }
    int droppedByClient() const { return m_droppedByClient; }

signals:
    void requestReceived();
    void clientDropped();

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    QList<Reply> m_script;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QMap<QTcpSocket *, bool> m_held;
    QList<QTcpSocket *> m_heldSockets;
    int m_droppedByClient = 0;
};

} // namespace corvane::test
