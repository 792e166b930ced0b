// Costs of the store actions on the hot paths: a message arriving in a long timeline, and
// presence bursts over a large server.

#include "stores/MessageStore.h"
#include "stores/ServerStore.h"

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

Message makeMessage(int n)
{
    Message m;
    m.id = QStringLiteral("message-%1").arg(n);
    m.channelId = QStringLiteral("channel");
    m.authorId = QStringLiteral("author");
    m.authorDisplayName = QStringLiteral("Author");
    m.content = QStringLiteral("a message of ordinary length, with a few words in it");
    m.createdAt = QStringLiteral("2026-01-01T00:00:00.000Z");
    return m;
}

// One new message appended to a channel already holding `range(0)` messages, with a listener
// subscribed so the previous state is alive during every notification.
void appendMessage(benchmark::State &state)
{
    const int preloaded = int(state.range(0));
    QList<Message> history;
    history.reserve(preloaded);
    for (int i = 0; i < preloaded; ++i)
        history.append(makeMessage(i));
    MessageStore store;
    store.setMessages(QStringLiteral("channel"), history, true, QString());
    qsizetype seen = 0;
    Subscription sub = store.subscribe([&](const MessageState &next, const MessageState &) {
        seen = next.messages.value(QStringLiteral("channel")).size();
    });
    int n = preloaded;
    for (auto _ : state)
        store.appendMessage(makeMessage(n++));
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(appendMessage)->Arg(0)->Arg(50000);

// An edit of one message in the middle of a long timeline.
void updateMessage(benchmark::State &state)
{
    const int preloaded = int(state.range(0));
    QList<Message> history;
    for (int i = 0; i < preloaded; ++i)
        history.append(makeMessage(i));
    MessageStore store;
    store.setMessages(QStringLiteral("channel"), history, true, QString());
    Message edited = makeMessage(preloaded / 2);
    int n = 0;
    for (auto _ : state) {
        edited.content = QString::number(n++);
        store.updateMessage(edited);
    }
}
BENCHMARK(updateMessage)->Arg(50000);

// 10 000 presence changes over a server of 10 000 members (and its first directory page);
// one iteration is the whole burst.
void updateMemberStatusBurst(benchmark::State &state)
{
    constexpr int memberCount = 10000;
    constexpr int actions = 10000;
    QList<ServerMember> members;
    for (int i = 0; i < memberCount; ++i) {
        ServerMember m;
        m.userId = QStringLiteral("user-%1").arg(i);
        m.displayName = QStringLiteral("User %1").arg(i);
        m.roleIds = {QStringLiteral("role-a"), QStringLiteral("role-b")};
        members.append(m);
    }
    ServerStore store;
    store.setMembers(QStringLiteral("server"), members);
    store.setMemberDirectoryPage(QStringLiteral("server"),
                                 MemberDirectoryPage{members.mid(0, 120), QStringLiteral("c")});
    int notifications = 0;
    Subscription sub =
        store.subscribe([&](const ServerState &, const ServerState &) { ++notifications; });
    QStringList userIds;
    for (int i = 0; i < actions; ++i)
        userIds.append(QStringLiteral("user-%1").arg((i * 7919) % memberCount));
    const QString statuses[] = {QStringLiteral("online"), QStringLiteral("idle")};
    int round = 0;
    for (auto _ : state) {
        const QString &status = statuses[round++ % 2];
        for (const QString &userId : userIds)
            store.updateMemberStatus(userId, status);
    }
    benchmark::DoNotOptimize(notifications);
    state.SetItemsProcessed(state.iterations() * actions);
}
BENCHMARK(updateMemberStatusBurst)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
