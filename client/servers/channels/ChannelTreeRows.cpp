/*
 * Flattens a server's channel layout into one list of rows and turns a pointer position over that
 * list back into a drop position. buildTreeRows walks the ordered top level, writes a header for a
 * category and hands channels to appendChannel, which adds the channel's row and then those of its
 * voice participants. The indexes stored in the rows are what dropTargetAt reads later, so it has
 * to be given a list as buildTreeRows made it. No state is kept between calls.
 */
#include "servers/channels/ChannelTreeRows.h"

#include <algorithm>

namespace corvane::servers {

namespace {

constexpr int kBadgeCap = 99;

// The prefix keeps a category and a channel with equal ids apart. A participant's key also holds
// the channel, so a user listed in two channels gets two different keys: user 7 in channel 3 gives
// "participant:3:7".
QString keyOf(TreeRow::Kind kind, const QString &id, const QString &channelId = {})
{
    switch (kind) {
    case TreeRow::Kind::Category:
        return QStringLiteral("category:") + id;
    case TreeRow::Kind::Channel:
        return QStringLiteral("channel:") + id;
    case TreeRow::Kind::Participant:
        return QStringLiteral("participant:") + channelId + u':' + id;
    }
    return {};
}

TreeRow participantRow(const TreeInputs &inputs, const Channel &channel,
                       const VoiceParticipant &participant, int depth, bool connected)
{
    // Null when the participant is not in the member list, so each use below checks it first.
    const ServerMember *member = inputs.members.find(participant.userId);
    TreeRow row;
    row.kind = TreeRow::Kind::Participant;
    row.key = keyOf(row.kind, participant.userId, channel.id);
    row.id = participant.userId;
    row.channelId = channel.id;
    row.categoryId = channel.categoryId.value_or(QString());
    row.name = participant.displayName;
    row.depth = depth;
    // The same three conditions as in speakersFirst. Change both together, or rows marked as
    // speaking will no longer be the ones sorted to the front.
    row.speaking = participant.isSpeaking && !participant.isMuted &&
                   !inputs.locallyMuted.contains(participant.userId);
    row.isBot = member && member->isBot;
    row.draggable = inputs.movableUsers.contains(participant.userId);
    // Outside the connected channel these marks keep their defaults, whatever the inputs say about
    // the user.
    if (connected) {
        if (inputs.screenSharers.contains(participant.userId))
            row.liveKey = inputs.activeScreenShareUserId == participant.userId
                              ? QStringLiteral("channelSidebar.voice.streamClose")
                              : QStringLiteral("channelSidebar.voice.streamOpen");
        row.serverMuted = member && member->isMuted;
        // A mute by the server hides the participant's own: when both hold, the key is the
        // server's.
        if (row.serverMuted)
            row.micKey = QStringLiteral("channelSidebar.voice.serverMuted");
        else if (participant.isMuted)
            row.micKey = QStringLiteral("channelSidebar.voice.micOff");
        row.deafened = inputs.me == participant.userId && inputs.deafened;
        row.locallyMuted = inputs.locallyMuted.contains(participant.userId);
    }
    row.initial = participant.displayName.left(1).toUpper();
    // The first picture found wins: the voice record's, then the member's, then, for the user's
    // own row, the one in the inputs. Otherwise it stays empty.
    if (participant.avatarUrl)
        row.avatarUrl = *participant.avatarUrl;
    else if (member && member->avatarUrl)
        row.avatarUrl = *member->avatarUrl;
    else if (inputs.me == participant.userId && inputs.myAvatarUrl)
        row.avatarUrl = *inputs.myAvatarUrl;
    return row;
}

// Callers pass a real position for one of topIndex and listIndex and -1 for the other. That choice
// tells dropTargetAt which of the two lists the channel stands in.
void appendChannel(QList<TreeRow> &rows, const TreeInputs &inputs, const Channel &channel,
                   int depth, int topIndex, int listIndex)
{
    TreeRow row;
    row.kind = TreeRow::Kind::Channel;
    row.key = keyOf(row.kind, channel.id);
    row.id = channel.id;
    row.channelId = channel.id;
    row.categoryId = listIndex >= 0 ? channel.categoryId.value_or(QString()) : QString();
    row.name = channel.name;
    row.isVoice = channel.isVoice();
    row.depth = depth;
    row.topIndex = topIndex;
    row.listIndex = listIndex;
    row.active = inputs.activeChannelId == channel.id;
    QList<VoiceParticipant> participants;
    const bool connected = channel.isVoice() && inputs.connectedChannelId == channel.id;
    if (channel.isVoice()) {
        // The connected channel takes its people from the live room list, the other voice channels
        // from channelParticipants, where a missing entry gives an empty list and so no
        // participant rows.
        participants = speakersFirst(connected ? inputs.roomParticipants
                                               : inputs.channelParticipants.value(channel.id),
                                     inputs.locallyMuted);
        // The active channel's row shows neither this mark nor the unread one. Its participants
        // still get their marks, because they are passed the plain `connected` value.
        row.connected = connected && !row.active;
        row.badge = countBadge(int(participants.size()));
    } else {
        row.unread = inputs.unreadCounts.value(channel.id) > 0 && !row.active;
        row.badge = countBadge(inputs.mentionCounts.value(channel.id));
    }
    rows.append(row);
    for (const VoiceParticipant &participant : participants)
        rows.append(participantRow(inputs, channel, participant, depth + 1, connected));
}

} // namespace

QString countBadge(int count)
{
    if (count <= 0)
        return {};
    // 99 gives "99" and 100 gives "99+".
    return count > kBadgeCap ? QString::number(kBadgeCap) + u'+' : QString::number(count);
}

QList<VoiceParticipant> speakersFirst(QList<VoiceParticipant> participants,
                                      const QStringList &locallyMuted)
{
    // The partition has to be stable, or rows would swap places without cause. With B and D
    // speaking, A B C D becomes B D A C. The list came by value, so the caller's own order is
    // untouched.
    std::stable_partition(participants.begin(), participants.end(),
                          [&](const VoiceParticipant &participant) {
                              return participant.isSpeaking && !participant.isMuted &&
                                     !locallyMuted.contains(participant.userId);
                          });
    return participants;
}

QList<TreeRow> buildTreeRows(const TreeInputs &inputs)
{
    // Holds pointers into `inputs.layout`, valid as long as the inputs are left alone.
    QHash<QString, const ChannelCategory *> categories;
    for (const ChannelCategory &category : inputs.layout.categories)
        categories.insert(category.id, &category);

    QList<TreeRow> rows;
    const QList<LayoutItem> top = orderedTopLevel(inputs.layout, inputs.locale);
    const QList<Channel> loose = orderedChannelsIn(inputs.layout, std::nullopt, inputs.locale);
    QHash<QString, const Channel *> looseById;
    // These pointers lead into `loose`, which must stay alive and unchanged until the loop below
    // is done.
    for (const Channel &channel : loose)
        looseById.insert(channel.id, &channel);

    // Categories and uncategorised channels share this one numbering, so `t` is a place in the
    // whole top level.
    for (int t = 0; t < int(top.size()); ++t) {
        const LayoutItem &item = top.at(t);
        if (item.kind == LayoutItem::Kind::Channel) {
            if (const Channel *channel = looseById.value(item.id))
                appendChannel(rows, inputs, *channel, 0, t, -1);
            continue;
        }
        const ChannelCategory *category = categories.value(item.id);
        const QList<Channel> channels = orderedChannelsIn(inputs.layout, item.id, inputs.locale);
        TreeRow header;
        header.kind = TreeRow::Kind::Category;
        header.key = keyOf(header.kind, item.id);
        header.id = item.id;
        header.categoryId = item.id;
        header.name = category->name;
        header.topIndex = t;
        // Counted before the collapsed check, since a drop on a collapsed header still needs the
        // full count to land after the last channel.
        header.childCount = int(channels.size());
        header.collapsed = inputs.collapsed.contains(item.id);
        rows.append(header);
        if (header.collapsed)
            continue;
        for (int i = 0; i < int(channels.size()); ++i)
            appendChannel(rows, inputs, channels.at(i), 1, -1, i);
    }
    return rows;
}

std::optional<DropTarget> dropTargetAt(const QList<TreeRow> &rows, int row, double fraction,
                                       LayoutItem::Kind dragged)
{
    const bool draggingCategory = dragged == LayoutItem::Kind::Category;
    // A row equal to the count is let through: it stands for the space below the list.
    if (row < 0 || row > int(rows.size()))
        return std::nullopt;
    if (row == int(rows.size())) {
        int topCount = 0;
        // Channels inside categories and participants carry -1 and are passed over. Two categories
        // with five channels between them and one uncategorised channel give 3, the slot after the
        // last top-level entry.
        for (const TreeRow &each : rows)
            topCount += each.topIndex >= 0 ? 1 : 0;
        return DropTarget{std::nullopt, topCount};
    }
    const TreeRow &over = rows.at(row);
    const bool lower = fraction >= 0.5;
    switch (over.kind) {
    case TreeRow::Kind::Category:
        if (!draggingCategory) {
            // For a header at topIndex 2 with four channels, a channel dragged at 0.2 goes to
            // top-level slot 2, and at 0.6 into the category at slot 4, its end.
            if (fraction < 1.0 / 3.0)
                return DropTarget{std::nullopt, over.topIndex};
            return DropTarget{over.id, over.childCount};
        }
        // A dragged category cannot go into another, so the header is split in halves here, not at
        // a third.
        if (!lower)
            return DropTarget{std::nullopt, over.topIndex};
        // Below an open category's header lie its channels, where no category goes.
        if (over.collapsed || over.childCount == 0)
            return DropTarget{std::nullopt, over.topIndex + 1};
        return std::nullopt;
    case TreeRow::Kind::Channel:
        // At topIndex 2, a fraction of 0.3 gives slot 2 and 0.7 gives slot 3.
        if (over.topIndex >= 0)
            return DropTarget{std::nullopt, over.topIndex + (lower ? 1 : 0)};
        if (draggingCategory)
            return std::nullopt;
        return DropTarget{over.categoryId, over.listIndex + (lower ? 1 : 0)};
    case TreeRow::Kind::Participant:
        // A participant belongs to the slot after its channel.
        for (int r = row - 1; r >= 0; --r) {
            // Participants follow their channel directly, so the first channel row found upwards
            // is theirs. The fraction 1.0 picks its lower half, and the call recurses only once
            // because that row is a channel.
            if (rows.at(r).kind == TreeRow::Kind::Channel)
                return dropTargetAt(rows, r, 1.0, dragged);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvane::servers
