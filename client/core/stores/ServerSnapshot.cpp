/*
 * Sends nine requests for one server in parallel and gathers the answers in one shared Gathering.
 * Each answer fills its own slot or records a failure, then lowers the pending count; the one that
 * brings it to zero runs finish. That either fails the returned future or writes the server,
 * unread and voice stores and then answers the channel list. The stores are captured by reference,
 * so they must live as long as the context does.
 */
#include "ServerSnapshot.h"

#include "ServerStore.h"
#include "UnreadStore.h"
#include "VoiceStore.h"

#include <QFutureWatcher>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>

namespace corvane {

namespace {

struct Gathering
{
    // Must equal the number of collect() calls in loadServerSnapshot(). With a larger number
    // pending never reaches zero and finish never runs; with a smaller one finish runs while slots
    // are still empty.
    static constexpr int requestCount = 9;

    QPromise<QList<Channel>> promise;
    int pending = requestCount;
    // Holds the first failure delivered; later ones are dropped but still count down pending.
    std::exception_ptr failure;

    std::optional<Server> server;
    std::optional<QList<ChannelCategory>> categories;
    std::optional<QList<Channel>> channels;
    std::optional<QList<ServerMember>> members;
    std::optional<MemberDirectoryPage> directory;
    std::optional<QList<ChannelReadState>> readStates;
    std::optional<QList<Role>> roles;
    std::optional<QList<SlashCommand>> commands;
    std::optional<QList<VoiceChannelState>> voiceState;
};

template<class T>
void collect(const std::shared_ptr<Gathering> &g, QFuture<T> future, std::optional<T> &slot,
             QObject *context, const std::function<void()> &finish)
{
    // A watcher owned by the context: once the context is gone (the interface was dropped
    // while loading), nothing of this load runs, and the stores it would write are never
    // touched.
    auto *watcher = new QFutureWatcher<T>(context);
    // Connected before setFuture(), so the end of an already finished future is not missed. The
    // slot is a member of g, and the captured g keeps it alive until the answer arrives.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, g, &slot, finish] {
        watcher->deleteLater();
        QFuture<T> done = watcher->future();
        try {
            done.waitForFinished(); // rethrows the failure of the request
            if (done.resultCount() == 0)
                throw QUnhandledException(); // cancelled
            slot = done.result();
        } catch (...) {
            if (!g->failure)
                g->failure = std::current_exception();
        }
        if (--g->pending == 0)
            finish();
    });
    watcher->setFuture(future);
}

} // namespace

QFuture<QList<Channel>> loadServerSnapshot(const QString &serverId, ServerSnapshotApi &api,
                                           ServerStore &servers, UnreadStore &unread,
                                           VoiceStore &voice, QObject *context)
{
    auto g = std::make_shared<Gathering>();
    QFuture<QList<Channel>> result = g->promise.future();
    g->promise.start();

    const std::function<void()> finish = [g, serverId, &servers, &unread, &voice] {
        if (g->failure) {
            g->promise.setException(g->failure);
            g->promise.finish();
            return;
        }
        // With no failure recorded every slot is filled, because a handler either sets its slot or
        // stores an exception; the dereferences below rely on that.
        servers.updateServer(*g->server);
        servers.setCategories(serverId, *g->categories);
        servers.setChannels(serverId, *g->channels);
        servers.setMembers(serverId, *g->members);
        servers.setMemberDirectoryPage(serverId, *g->directory);
        servers.setRoles(serverId, *g->roles);
        servers.setCommands(serverId, *g->commands);

        QStringList textChannels;
        QStringList voiceChannels;
        for (const Channel &channel : *g->channels) {
            if (channel.isText())
                textChannels.append(channel.id);
            else if (channel.isVoice())
                voiceChannels.append(channel.id);
        }
        unread.setServerSnapshots(textChannels, *g->readStates);
        // A voice channel without an entry in the answer has no key here, but its id is still
        // passed along in voiceChannels.
        QHash<QString, QList<VoiceParticipant>> byChannel;
        for (const VoiceChannelState &entry : *g->voiceState)
            byChannel.insert(entry.channelId, entry.participants);
        voice.setChannelParticipantsSnapshot(voiceChannels, byChannel);

        // Answered after the store writes, so whoever waits on the future finds the stores already
        // filled.
        g->promise.addResult(*g->channels);
        g->promise.finish();
    };

    collect(g, api.getServer(serverId), g->server, context, finish);
    collect(g, api.getChannelCategories(serverId), g->categories, context, finish);
    collect(g, api.getChannels(serverId), g->channels, context, finish);
    collect(g, api.getMembers(serverId), g->members, context, finish);
    collect(g, api.getMemberDirectoryPage(serverId), g->directory, context, finish);
    collect(g, api.getChannelReadStates(serverId), g->readStates, context, finish);
    collect(g, api.getRoles(serverId), g->roles, context, finish);
    collect(g, api.getCommands(serverId), g->commands, context, finish);
    collect(g, api.getVoiceState(serverId), g->voiceState, context, finish);
    return result;
}

} // namespace corvane
