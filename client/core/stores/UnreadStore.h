#pragma once

#include "records/PageRecords.h"
#include "stores/Store.h"

#include <QHash>

#include <optional>

namespace corvane {

// Maps are keyed by text channel id.
struct UnreadState
{
    QHash<QString, int> counts;
    QHash<QString, QString> firstUnreadAt;
    QHash<QString, QString> firstUnreadMessageId;
    QHash<QString, QString> lastReadAt;
    QHash<QString, QString> lastReadMessageId;
    std::optional<QString> viewportChannelId;
    bool viewportAtBottom = false;

    friend bool operator==(const UnreadState &, const UnreadState &) = default;
};

// Unread counts and read marks of text channels, and which timeline is on screen.
class UnreadStore : public Store<UnreadState>
{
public:
    UnreadStore() = default;

    void setServerSnapshots(const QStringList &channelIds,
                            const QList<ChannelReadState> &snapshots);
    void applySnapshot(const ChannelReadState &snapshot);
    void incrementFromMessage(const QString &channelId, const QString &messageId,
                              const QString &createdAt);
    void clearCount(const QString &channelId);
    void setViewportState(const std::optional<QString> &channelId, bool atBottom);

    void reset();
};

} // namespace corvane
