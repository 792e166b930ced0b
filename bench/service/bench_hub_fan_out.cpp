// Fan-out of NewMessage from the hub to 200 connected clients over loopback WebSockets,
// through the service's HTTP server. Not a test: run it by hand and read the figures.
// The clients live in this process and on this thread, so the times include their receiving.

#include "service/http/HttpServer.h"
#include "service/hub/HubEndpoint.h"
#include "tests/service/hub/HubTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

using namespace corvane::service;
using namespace corvane::service::hub;
using namespace corvane::service::hub::test;
using namespace Qt::StringLiterals;

namespace {

// The expected totals below are multiples of this: joining takes 2 * 200 = 400 records, and one
// published message adds 200 more.
constexpr int clientCount = 200;

struct Counter
{
    qint64 received = 0;
};

// Drives this thread's event loop until done() holds, or returns false once timeoutMs has passed.
// The condition is tested before the clock, so one that already holds succeeds without processing
// any events.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Without the flag to wait for more events this returns as soon as none are pending, so
        // the loop polls instead of sleeping. The 5 ms cap brings control back to done() and the
        // timeout even under a steady stream of events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int burst = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    TestDirectory directory;
    // One entry per client, user0/c1 to user199/c1, all naming the channel that the clients join
    // and the messages go to.
    for (int i = 0; i < clientCount; ++i)
        directory.channels.insert(u"user%1/c1"_s.arg(i));
    HubSettings settings;
    settings.tickInterval = std::chrono::milliseconds(0);
    HubServer hub(&HubFixture::verify, directory, nullptr, settings);
    http::HttpServer server;
    HubEndpoint endpoint(hub);
    endpoint.mount(server);
    // Port 0 lets the system pick a free port; the client URLs read it back through serverPort().
    server.listen(QHostAddress::LocalHost, 0);

    std::vector<std::unique_ptr<QWebSocket>> clients;
    // One total over all clients, not a count for each. A plain integer is enough because the
    // socket callbacks run on this thread.
    qint64 received = 0;
    QElapsedTimer setup;
    setup.start();
    for (int i = 0; i < clientCount; ++i) {
        const QString user = u"user%1"_s.arg(i);
        // Negotiation is a direct call, not an HTTP request. The connectionToken it answers
        // becomes the socket's id, and the same token-userN text serves as bearer header here and
        // as access_token in the URL.
        const HubHttpReply reply = hub.negotiate({}, "Bearer token-" + user.toUtf8());
        const QString token =
            QJsonDocument::fromJson(reply.body).object().value(u"connectionToken"_s).toString();
        QUrlQuery query;
        query.addQueryItem(u"id"_s, token);
        query.addQueryItem(u"access_token"_s, u"token-"_s + user);
        QUrl url(u"ws://127.0.0.1:%1/hubs/chat"_s.arg(server.serverPort()));
        url.setQuery(query);
        auto socket = std::make_unique<QWebSocket>();
        // Counts record ends, not frames, since one text frame may carry several records: a frame
        // holding two adds 2.
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [&received](const QString &text) { received += text.count(u'\x1e'); });
        QWebSocket *raw = socket.get();
        // The raw pointer stays valid when the unique_ptr moves into the vector below; a reference
        // to the local `socket` would not. The handshake and the join leave in one frame, without
        // waiting for the handshake's answer.
        QObject::connect(raw, &QWebSocket::connected, raw, [raw] {
            raw->sendTextMessage(QString::fromLatin1(
                R"({"protocol":"json","version":1})"
                "\x1e"
                R"({"type":1,"invocationId":"1","target":"JoinChannel","arguments":["c1"]})"
                "\x1e"));
        });
        // Opening only starts the connection. The handshakes proceed together once waitUntil runs
        // the event loop, so the setup time covers them all.
        socket->open(url);
        clients.push_back(std::move(socket));
    }
    // Each client gets the handshake answer and one completion.
    if (!waitUntil([&] { return received == 2 * clientCount; }, 60000)) {
        std::fprintf(stderr, "clients did not all join (%lld records)\n", received);
        return 1;
    }
    std::printf("connected and joined %d clients in %lld ms\n", clientCount, setup.elapsed());

    const QJsonObject message{{u"id"_s, u"00000000-0000-0000-0000-000000000001"_s},
                              {u"channelId"_s, u"c1"_s},
                              {u"authorId"_s, u"00000000-0000-0000-0000-000000000002"_s},
                              {u"authorDisplayName"_s, u"Someone"_s},
                              {u"content"_s, QString(300, u'x')},
                              {u"createdAt"_s, u"2026-01-01T00:00:00Z"_s},
                              {u"attachments"_s, QJsonArray()},
                              {u"reactions"_s, QJsonArray()}};
    RealtimeEvents &events = hub;

    // One message at a time: publish, then wait until every client has it.
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        // Relative to the running total, so earlier records don't count towards this round: after
        // 400 join records, round 0 waits for 600 and round 1 for 800.
        const qint64 target = received + clientCount;
        QElapsedTimer timer;
        timer.start();
        events.publish({groups::channel(u"c1"_s)}, u"NewMessage"_s, QJsonArray{message});
        if (!waitUntil([&] { return received >= target; }, 30000)) {
            std::fprintf(stderr, "round %d lost messages\n", round);
            return 1;
        }
        // The time of the slowest client, as the wait ends only when the total is complete.
        latencies.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    // Picks an element by rank and relies on the sort above. With 200 rounds, 0.5 reads index 100
    // and 0.95 index 190; the min keeps p = 1 on the last element.
    const auto percentile = [&](double p) {
        return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    std::printf("single fan-out to %d clients over %d rounds: median %.2f ms, p95 %.2f ms, "
                "max %.2f ms\n",
                clientCount, rounds, percentile(0.5), percentile(0.95), latencies.back());

    // A burst: the cost of publish itself, then the time until every delivery has arrived.
    const qint64 target = received + qint64(burst) * clientCount;
    QElapsedTimer timer;
    timer.start();
    // The loop processes no events itself, so the clients' receiving falls into the wait after it
    // and stays out of publishMs.
    for (int i = 0; i < burst; ++i)
        events.publish({groups::channel(u"c1"_s)}, u"NewMessage"_s, QJsonArray{message});
    const double publishMs = double(timer.nsecsElapsed()) / 1e6;
    if (!waitUntil([&] { return received >= target; }, 120000)) {
        std::fprintf(stderr, "burst lost messages\n");
        return 1;
    }
    // The timer was not restarted, so this total includes the publish calls.
    const double totalMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("burst of %d messages to %d clients: publish calls %.1f ms (%.1f us each), "
                "all %lld deliveries in %.1f ms (%.0f deliveries/s)\n",
                burst, clientCount, publishMs, publishMs * 1000.0 / burst,
                qint64(burst) * clientCount, totalMs,
                double(burst) * clientCount / (totalMs / 1000.0));
    return 0;
}
