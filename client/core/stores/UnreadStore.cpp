#include "stores/UnreadStore.h"

namespace corvane {

namespace {

bool setOrRemove(QHash<QString, QString> &map, const QString &key,
                 const std::optional<QString> &value)
{
    if (!value)
        return map.remove(key) > 0;
    const auto found = map.constFind(key);
    if (found != map.cend() && *found == *value)
        return false;
    map.insert(key, *value);
    return true;
}

bool applyTo(UnreadState &s, const QString &channelId, const ChannelReadState *snapshot)
{
    const int count = snapshot ? std::max(0, snapshot->unreadCount) : 0;
    bool changed = !s.counts.contains(channelId) || s.counts.value(channelId) != count;
    s.counts.insert(channelId, count);
    const auto field = [&](std::optional<QString> ChannelReadState::*member) {
        return snapshot ? snapshot->*member : std::nullopt;
    };
    changed =
        setOrRemove(s.firstUnreadAt, channelId, field(&ChannelReadState::firstUnreadAt)) || changed;
    changed = setOrRemove(s.firstUnreadMessageId, channelId,
                          field(&ChannelReadState::firstUnreadMessageId)) ||
              changed;
    changed = setOrRemove(s.lastReadAt, channelId, field(&ChannelReadState::lastReadAt)) || changed;
    changed =
        setOrRemove(s.lastReadMessageId, channelId, field(&ChannelReadState::lastReadMessageId)) ||
        changed;
    return changed;
}

} // namespace

void UnreadStore::setServerSnapshots(const QStringList &channelIds,
                                     const QList<ChannelReadState> &snapshots)
{
    QHash<QString, const ChannelReadState *> byChannel;
    for (const ChannelReadState &snapshot : snapshots)
        byChannel.insert(snapshot.channelId, &snapshot);
    update([&](UnreadState &s) {
        bool changed = false;
        for (const QString &channelId : channelIds)
            changed = applyTo(s, channelId, byChannel.value(channelId, nullptr)) || changed;
        return changed;
    });
}

void UnreadStore::applySnapshot(const ChannelReadState &snapshot)
{
    update([&](UnreadState &s) { return applyTo(s, snapshot.channelId, &snapshot); });
}

void UnreadStore::incrementFromMessage(const QString &channelId, const QString &messageId,
                                       const QString &createdAt)
{
    update([&](UnreadState &s) {
        s.counts.insert(channelId, s.counts.value(channelId, 0) + 1);
        if (!s.firstUnreadAt.contains(channelId))
            s.firstUnreadAt.insert(channelId, createdAt);
        if (!s.firstUnreadMessageId.contains(channelId))
            s.firstUnreadMessageId.insert(channelId, messageId);
        return true;
    });
}

void UnreadStore::clearCount(const QString &channelId)
{
    update([&](UnreadState &s) {
        if (s.counts.contains(channelId) && s.counts.value(channelId) == 0)
            return false;
        s.counts.insert(channelId, 0);
        return true;
    });
}

void UnreadStore::setViewportState(const std::optional<QString> &channelId, bool atBottom)
{
    update([&](UnreadState &s) {
        const bool a = assign(s.viewportChannelId, channelId);
        const bool b = assign(s.viewportAtBottom, atBottom);
        return a || b;
    });
}

void UnreadStore::reset()
{
    update([](UnreadState &s) { return assign(s, UnreadState{}); });
}

} // namespace corvane
