#pragma once

#include "service/voice/LinkQuality.h"
#include "service/voice/VoiceMedia.h"
#include "service/voice/VoiceRoster.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>

#include <memory>
#include <unordered_map>
#include <variant>

class QWebSocket;

namespace corvane::service {

class ApiContext;
namespace http {
class HttpServer;
}

namespace voice {

struct RelayTimings
{
    int pingIntervalMs = 2000;      // round trip probes, and quality reports with them
    int speakingHoldMs = 300;       // speaking ends after this long without an active frame
    int permissionRecheckMs = 1000; // the right to speak is read again at most this often
};

// The media relay: a WebSocket per participant at {path}/channel/{id} or
// {path}/conversation/{id}, opened with the media token of that room. Audio frames go to the
// others in the room, never back; the relay itself decides who may speak and reports who joins,
// leaves, mutes, speaks, and how well each link carries (docs/voice-relay.md).
class VoiceRelay : public QObject, public VoiceMedia
{
    Q_OBJECT
public:
    explicit VoiceRelay(ApiContext &ctx, RelayTimings timings = {}, QObject *parent = nullptr);
    ~VoiceRelay() override;

    void mount(http::HttpServer &server, const QString &path = QStringLiteral("/media"));

    void participantLeft(const QString &room, const QString &userId) override;
    void speakPermissionChanged(const QString &serverId, const QString &userId) override;

    int participantCount(const QString &room) const;
    // Frames dropped because their sender may not speak, over the relay's life.
    quint64 refusedFrames() const { return m_refusedFrames; }

signals:
    void frameRefused(const QString &userId);

private:
    struct Peer;
    struct Refusal
    {
        int status;
        QString reason;
    };
    std::variant<MediaGrant, Refusal> check(const QString &path, const QByteArray &token) const;
    void holdUntilUpgraded(QTcpSocket *socket);
    void handOverSocketOf(QWebSocket *webSocket);
    void accept(QWebSocket *socket);
    void attach(QWebSocket *socket, const MediaGrant &grant);
    void onText(Peer &peer, const QString &text);
    void onBinary(Peer &peer, const QByteArray &message);
    void drop(QWebSocket *socket, bool leaveRoster);
    void refreshPermission(Peer &peer);
    void setSpeaking(Peer &peer, bool speaking);
    void announceMute(Peer &peer, bool wasMuted);
    void tick();
    void probe();
    void broadcast(const QString &room, const QJsonObject &event);
    QJsonObject describe(const Peer &peer) const;
    Peer *find(const QString &room, const QString &userId) const;
    qint64 now() const { return m_clock.elapsed(); }

    ApiContext &m_ctx;
    RelayTimings m_timings;
    QString m_path;
    QWebSocketServer m_upgrader;
    QList<QPointer<QTcpSocket>> m_upgrading;
    std::unordered_map<QWebSocket *, std::unique_ptr<Peer>> m_peers;
    QHash<QString, QList<Peer *>> m_rooms;
    quint16 m_nextSessionId = 1;
    quint64 m_refusedFrames = 0;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QTimer m_probe;
};

} // namespace voice
} // namespace corvane::service
