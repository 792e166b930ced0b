/*
 * Gathers nine answers about one server and stores them only when all of them are good. load()
 * puts the request futures in one shared Parts, which two callbacks hold: one aborts the requests
 * when the returned future is cancelled, the other reads the answers once they have all finished.
 * Reader turns a missing or failed answer into a default value, so failure() and abandoned() have
 * to be asked after the last take() and before anything is stored.
 */
#include "shell/app/ServerSnapshotLoader.h"

#include "async/Async.h"
#include "shell/app/ServerSnapshotApi.h"
#include "stores/Stores.h"

#include <memory>
#include <optional>

namespace corvane::shell {

namespace {

template<typename T>
using Part = QFuture<api::ApiResult<T>>;

struct Parts
{
    Part<Server> server;
    Part<QList<ChannelCategory>> categories;
    Part<QList<Channel>> channels;
    Part<QList<ServerMember>> members;
    Part<MemberDirectoryPage> directory;
    Part<QList<ChannelReadState>> readStates;
    Part<QList<Role>> roles;
    Part<QList<SlashCommand>> commands;
    Part<QList<VoiceChannelState>> voiceState;

    // The combined future only tells load() when to go on; the answers themselves are read from
    // the separate parts afterwards.
    auto all() const
    {
        return async::allFinished(server, categories, channels, members, directory, readStates,
                                  roles, commands, voiceState);
    }

    void cancel()
    {
        server.cancel();
        categories.cancel();
        channels.cancel();
        members.cancel();
        directory.cancel();
        readStates.cancel();
        roles.cancel();
        commands.cancel();
        voiceState.cancel();
    }
};

// Reads the parts of a finished load in order, remembering the first failure and whether any
// part was abandoned.
class Reader
{
public:
    // Gives the value of a successful part, else a default-constructed T with the reason noted in
    // the reader. The default lets the caller read on through the remaining parts and judge them
    // together.
    template<typename T>
    T take(const Part<T> &part)
    {
        // A cancelled request may have finished without a result, and result() must not be called
        // on such a future.
        if (part.isCanceled() || part.resultCount() == 0) {
            m_abandoned = true;
            return T{};
        }
        api::ApiResult<T> result = part.result();
        if (result.ok())
            return std::move(result).value();
        // The first failure in reading order wins, not the first to arrive: if the members and the
        // roles both fail, the members' error is reported because they are taken earlier.
        if (!m_failure)
            m_failure = std::move(result).error();
        return T{};
    }

    const std::optional<ApiError> &failure() const { return m_failure; }
    bool abandoned() const { return m_abandoned; }

private:
    std::optional<ApiError> m_failure;
    bool m_abandoned = false;
};

// Hands over the ids of all text and voice channels along with the entries, so a channel without
// an entry is still named. With voice channels a and b and participants only for a, voiceChannels
// is [a, b] while byChannel holds just a.
void commitReadAndVoiceState(Stores &stores, const QList<Channel> &channels,
                             const QList<ChannelReadState> &readStates,
                             const QList<VoiceChannelState> &voiceState)
{
    QStringList textChannels;
    QStringList voiceChannels;
    for (const Channel &channel : channels) {
        if (channel.isText())
            textChannels.append(channel.id);
        else if (channel.isVoice())
            voiceChannels.append(channel.id);
    }
    stores.unread.setServerSnapshots(textChannels, readStates);
    QHash<QString, QList<VoiceParticipant>> byChannel;
    // Two entries for the same channel do not add up: the later one replaces the earlier.
    for (const VoiceChannelState &entry : voiceState)
        byChannel.insert(entry.channelId, entry.participants);
    stores.voice.setChannelParticipantsSnapshot(voiceChannels, byChannel);
}

} // namespace

// Both references are kept, so the API and the stores must outlive the loader.
ServerSnapshotLoader::ServerSnapshotLoader(ServerSnapshotApi &api, Stores &stores, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_stores(stores)
{}

QFuture<ServerSnapshotLoader::Answer> ServerSnapshotLoader::load(const QString &serverId)
{
    auto parts = std::make_shared<Parts>(Parts{
        m_api.getServer(serverId), m_api.getChannelCategories(serverId),
        m_api.getChannels(serverId), m_api.getMembers(serverId),
        m_api.getMemberDirectoryPage(serverId), m_api.getChannelReadStates(serverId),
        m_api.getRoles(serverId), m_api.getCommands(serverId), m_api.getVoiceState(serverId)});
    auto promise = async::startedPromise<Answer>();
    QFuture<Answer> answer = promise->future();
    // Nobody waits for the answer any more: the requests are aborted, and the load ends now
    // rather than when the last of them has noticed.
    async::whenCancelled(answer, this, [parts, promise] {
        parts->cancel();
        promise->finish();
    });

    async::whenFinished(parts->all(), this, [this, parts, promise](const auto &) {
        // Abandoned by whoever asked: its owner is gone, and so is the reason to store.
        if (promise->isCanceled())
            return;
        Reader read;
        // The braces matter: they guarantee evaluation from left to right, which fixes the reading
        // order and so which failure counts as the first.
        ServerSnapshot snapshot{read.take(parts->server),    read.take(parts->categories),
                                read.take(parts->channels),  read.take(parts->members),
                                read.take(parts->directory), read.take(parts->roles),
                                read.take(parts->commands)};
        const QList<ChannelReadState> readStates = read.take(parts->readStates);
        const QList<VoiceChannelState> voiceState = read.take(parts->voiceState);
        // A failure outranks an abandoned part: if one request failed and another was cancelled,
        // the caller gets the error rather than a cancelled future.
        if (read.failure()) {
            promise->addResult(Answer(*read.failure()));
        } else if (read.abandoned()) {
            promise->future().cancel();
        } else {
            // Reached only after nine successful reads, so an empty list stored here is the
            // service's answer and not a default from take().
            m_stores.server.applySnapshot(snapshot);
            commitReadAndVoiceState(m_stores, snapshot.channels, readStates, voiceState);
            promise->addResult(Answer(snapshot.channels));
        }
        promise->finish();
    });
    return answer;
}

} // namespace corvane::shell
