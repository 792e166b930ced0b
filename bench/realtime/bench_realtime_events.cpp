/*
 * Measures what one realtime text frame costs from raw bytes to updated stores, with no socket
 * involved. Frames are serialised before the timed loop, then pushed one per iteration through a
 * pipeline that splits records, parses them and dispatches invocations to the handlers, which work
 * on the pipeline's own stores. One benchmark adds messages and has to empty the stores now and
 * then; the other keeps changing the status of a fixed set of members and can cycle forever.
 */
#include "realtime/events/RealtimeEventHandlers.h"
#include "realtime/hub/HubProtocol.h"
#include "stores/Stores.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace corvane;
using namespace corvane::realtime;

namespace {

// The handlers hold a pointer to the stores beside them, so a Pipeline must stay where it was
// built. They are declared last and therefore destroyed first, while the stores still exist.
struct Pipeline
{
    Stores stores{nullptr, nullptr};
    RecordFramer framer;
    std::unique_ptr<RealtimeEventHandlers> handlers;

    Pipeline()
    {
        RealtimeEventHandlers::Options options;
        options.stores = &stores;
        // No frame below uses this id: authors and members are all "u" plus a number, so every
        // event comes from somebody else.
        options.ownUserId = [] {
            return std::optional<QString>(QStringLiteral("me"));
        };
        handlers = std::make_unique<RealtimeEventHandlers>(options);
    }

    // What the connection does with one text frame.
    void receive(const QByteArray &frame)
    {
        for (const QByteArray &record : framer.feed(frame)) {
            HubParseError error;
            const std::optional<HubMessage> message = hubProtocol::parseMessage(record, &error);
            // Records that do not parse, or are not invocations, are dropped silently. A mistake
            // in a test frame would therefore show up only as a faster result.
            if (message && message->type == HubMessage::Type::Invocation)
                handlers->dispatch(message->target, message->arguments);
        }
    }
};

// Builds one complete record: type 1 is the invocation that receive() dispatches, the payload is
// its single argument, and the 0x1e byte ends the record for the framer.
QByteArray frame(const QString &target, const QJsonObject &payload)
{
    QJsonObject invocation{{QStringLiteral("type"), 1},
                           {QStringLiteral("target"), target},
                           {QStringLiteral("arguments"), QJsonArray{payload}}};
    return QJsonDocument(invocation).toJson(QJsonDocument::Compact) + '\x1e';
}

void newMessage(benchmark::State &state)
{
    Pipeline pipeline;
    // Frames prepared up front; each round starts from empty timelines so the store does not
    // grow without bound across the run.
    constexpr int kFrames = 2000;
    QList<QByteArray> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.append(frame(
            QStringLiteral("NewMessage"),
            {{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
             {QStringLiteral("channelId"), QStringLiteral("c%1").arg(i % 8)},
             {QStringLiteral("authorId"), QStringLiteral("u%1").arg(i % 50)},
             {QStringLiteral("authorUsername"), QStringLiteral("user")},
             {QStringLiteral("authorDisplayName"), QStringLiteral("User")},
             {QStringLiteral("content"), QStringLiteral("a short chat message of ordinary length")},
             {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
             {QStringLiteral("attachments"), QJsonArray{}},
             {QStringLiteral("reactions"), QJsonArray{}}}));
    }
    int i = 0;
    for (auto _ : state) {
        pipeline.receive(frames.at(i));
        // Ids repeat after 2000 frames, so the stores are emptied before m0 returns. With eight
        // channels, each timeline reaches 250 messages at most. The clearing is kept out of the
        // measured time.
        if (++i == kFrames) {
            state.PauseTiming();
            pipeline.stores.message.reset();
            pipeline.stores.unread.reset();
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(newMessage);

void presenceChanged(benchmark::State &state)
{
    Pipeline pipeline;
    Server server;
    server.id = QStringLiteral("s1");
    server.name = QStringLiteral("s1");
    pipeline.stores.server.setServers({server});
    QList<ServerMember> members;
    for (int i = 0; i < 200; ++i)
        members.append(*ServerMember::fromJson(
            QJsonObject{{QStringLiteral("userId"), QStringLiteral("u%1").arg(i)}}));
    pipeline.stores.server.setMembers(QStringLiteral("s1"), members);
    const QStringList statuses{QStringLiteral("online"), QStringLiteral("idle"),
                               QStringLiteral("dnd"), QStringLiteral("offline")};
    QList<QByteArray> frames;
    // Adding i / 200 shifts the status on each pass over the 200 members: u0 gets online, idle,
    // dnd, offline from frames 0, 200, 400 and 600. With i alone it would get online every time,
    // and repeats would change nothing.
    for (int i = 0; i < 800; ++i)
        frames.append(frame(QStringLiteral("PresenceChanged"),
                            {{QStringLiteral("userId"), QStringLiteral("u%1").arg(i % 200)},
                             {QStringLiteral("status"), statuses.at((i / 200 + i) % 4)}}));
    qsizetype i = 0;
    for (auto _ : state) {
        pipeline.receive(frames.at(i));
        // Wrapping needs no reset: u0 goes from offline in frame 600 back to online in frame 0,
        // which is again a change.
        i = (i + 1) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(presenceChanged);

} // namespace

int main(int argc, char **argv)
{
    // The application object is created first and outlives the benchmarks, so Qt code in the
    // stores and handlers runs with one present.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
